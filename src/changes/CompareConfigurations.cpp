/*
 * Compares two configuration texts with libgit2's patience diff and returns the hunks with counts
 * of added and removed lines. Both texts are first turned into a ComparedText under the same
 * volatile-line rules; libgit2 sees only those texts, and ReadHunk turns its line numbers back
 * into those of the texts given. libgit2 must be initialised before the diff, and the compared
 * texts must outlive the patch read from them. A libgit2 failure is thrown as std::runtime_error.
 */
#include "changes/CompareConfigurations.h"

#include "changes/ComparedText.h"

#include <git2/diff.h>
#include <git2/errors.h>
#include <git2/global.h>
#include <git2/patch.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

void InitialiseLibgit2()
{
    // libgit2 wants one init before use; a static's initialisation runs once even when threads race to it.
    static const int initialised = git_libgit2_init();
    Q_UNUSED(initialised);
}

struct PatchDeleter {
    void operator()(git_patch *patch) const { git_patch_free(patch); }
};
using PatchHandle = std::unique_ptr<git_patch, PatchDeleter>;

[[noreturn]] void ThrowLibgit2Failure()
{
    // Read at once, since a later libgit2 call may replace the last error; it can also be null.
    const git_error *error = git_error_last();
    throw std::runtime_error(std::string("Comparing the configurations failed: ")
                             + (error && error->message ? error->message : "unknown error"));
}

PatchHandle Diff(const ComparedText &before, const ComparedText &after, int contextLines)
{
    git_diff_options options;
    git_diff_options_init(&options, GIT_DIFF_OPTIONS_VERSION);
    // A NUL byte would otherwise make the texts "binary", with no lines to show.
    options.flags = GIT_DIFF_PATIENCE | GIT_DIFF_FORCE_TEXT;
    // As many context lines as a side has lines merges every change into one hunk spanning the whole text.
    const int allLines = std::max(before.lineCount(), after.lineCount()) + 1;
    // With texts of 10 and 12 lines, AllContextLines asks for 13 lines of context. Other negative
    // values become 0, as the cast to unsigned would make them huge.
    options.context_lines = static_cast<uint32_t>(contextLines == AllContextLines ? allLines
                                                                                  : std::max(contextLines, 0));
    git_patch *patch = nullptr;
    // The null arguments are the file names, which a comparison of buffers does not need. Sizes
    // are passed along, so a NUL byte does not end a text early.
    if (git_patch_from_buffers(&patch, before.text().constData(), static_cast<size_t>(before.text().size()),
                               nullptr, after.text().constData(), static_cast<size_t>(after.text().size()),
                               nullptr, &options)
        < 0)
        ThrowLibgit2Failure();
    return PatchHandle(patch);
}

QByteArray LineText(const git_diff_line &line)
{
    // The content is not NUL-terminated, so its length rules. Only the line feed is cut: "a\r\n"
    // becomes "a\r", and an empty line becomes an empty text.
    size_t length = line.content_len;
    if (length > 0 && line.content[length - 1] == '\n')
        --length;
    return QByteArray(line.content, static_cast<qsizetype>(length));
}

// The hunk with its lines numbered as in the texts given.
DiffHunk ReadHunk(git_patch *patch, size_t index, const ComparedText &oldSide, const ComparedText &newSide)
{
    const git_diff_hunk *header = nullptr;
    size_t lineCount = 0;
    if (git_patch_get_hunk(&header, &lineCount, patch, index) < 0)
        ThrowLibgit2Failure();
    DiffHunk hunk;
    // Only the starts are translated; the counts stay those of the compared texts, so start plus
    // count need not give an original line number.
    hunk.oldStart = oldSide.originalStart(header->old_start);
    hunk.oldCount = header->old_lines;
    hunk.newStart = newSide.originalStart(header->new_start);
    hunk.newCount = header->new_lines;
    hunk.lines.reserve(lineCount);
    for (size_t l = 0; l < lineCount; ++l) {
        const git_diff_line *line = nullptr;
        if (git_patch_get_line_in_hunk(&line, patch, index, l) < 0)
            ThrowLibgit2Failure();
        DiffLine shown;
        switch (line->origin) {
        case GIT_DIFF_LINE_CONTEXT:
            shown.kind = DiffLineKind::Kept;
            break;
        case GIT_DIFF_LINE_DELETION:
            shown.kind = DiffLineKind::Removed;
            break;
        case GIT_DIFF_LINE_ADDITION:
            shown.kind = DiffLineKind::Added;
            break;
        default:
            continue;  // end-of-file markers: every compared line ends in "\n", so none come
        }
        // libgit2 gives -1 for the side a line is not on, which becomes 0 here: an added line has
        // oldLine 0 and a removed one newLine 0.
        shown.oldLine = line->old_lineno > 0 ? oldSide.originalNumber(line->old_lineno) : 0;
        shown.newLine = line->new_lineno > 0 ? newSide.originalNumber(line->new_lineno) : 0;
        // Copied, because the content belongs to the patch, which is freed when the comparison
        // returns.
        shown.text = LineText(*line);
        hunk.lines.push_back(std::move(shown));
    }
    return hunk;
}

} // namespace

ConfigDiff CompareConfigurations(const QByteArray &before, const QByteArray &after,
                                 const VolatileLines &volatileLines, int contextLines,
                                 std::chrono::milliseconds timeLimit)
{
    InitialiseLibgit2();
    // Both sides share one memo, and with it the time limit.
    VolatileLineMemo memo(volatileLines, timeLimit);
    const ComparedText oldSide(before, memo);
    const ComparedText newSide(after, memo);
    const PatchHandle patch = Diff(oldSide, newSide, contextLines);

    ConfigDiff diff;
    // Texts that compare equal give no hunks, so the result is empty with both counts at 0.
    const size_t hunkCount = git_patch_num_hunks(patch.get());
    diff.hunks.reserve(hunkCount);
    for (size_t h = 0; h < hunkCount; ++h) {
        diff.hunks.push_back(ReadHunk(patch.get(), h, oldSide, newSide));
        for (const DiffLine &line : diff.hunks.back().lines) {
            // Each comparison adds 1 or 0; kept lines add to neither count.
            diff.added += line.kind == DiffLineKind::Added;
            diff.removed += line.kind == DiffLineKind::Removed;
        }
    }
    return diff;
}
