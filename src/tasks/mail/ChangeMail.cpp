/*
 * Turns a finished ConfigDiff into the subject and plain text of a mail, without sending it. The
 * text is put together with bare line feeds: the rendered diff is cut first, then joined to the
 * lines above it, and the line ends are converted last, over the whole body.
 */
#include "tasks/mail/ChangeMail.h"

#include "changes/UnifiedDiff.h"

namespace {

const QByteArray CutLine = "[The difference is longer than 1 MB and is cut here: compare the two records in "
                           "Tessaly to see all of it.]\n";

QByteArray DiffLabel(const QByteArray &databaseName, const QByteArray &record)
{
    return databaseName + '/' + record;
}

// Whole lines up to the limit, so no line (nor a character in it) is split.
QByteArray CutAtLimit(QByteArray diff)
{
    if (diff.size() <= ChangeMailDiffLimit)
        return diff;
    // The search runs backwards from the last byte that may stay, so a line feed found at index n
    // keeps n + 1 bytes, at most the limit. Without one the cut falls at the limit itself, and the
    // line feed added below puts CutLine on a line of its own.
    const qsizetype lastLineEnd = diff.lastIndexOf('\n', ChangeMailDiffLimit - 1);
    diff.truncate(lastLineEnd >= 0 ? lastLineEnd + 1 : ChangeMailDiffLimit);
    if (!diff.endsWith('\n'))
        diff += '\n';
    return diff + CutLine;
}

// Text parts travel with CR LF line ends.
QByteArray WithCrLf(QByteArray text)
{
    // Runs once, on the finished body: a second pass would turn CR LF into CR CR LF.
    return text.replace("\n", "\r\n");
}

}  // namespace

QByteArray ChangeCountsText(int added, int removed)
{
    // The escaped bytes are the minus sign U+2212 in UTF-8, which the mail's charset has to match.
    return '+' + QByteArray::number(added) + " \xE2\x88\x92" + QByteArray::number(removed);
}

TaskMailContent ChangeMailContent(const ATTask &task, const QByteArray &databaseName,
                                  const QByteArray &previousRecord, const QByteArray &storedRecord,
                                  const ConfigDiff &diff)
{
    const QByteArray body =
        "The configuration of " + task.TargetIp + " differs from its previous backup.\n\n"
        "Database:        " + databaseName + "\n"
        "Previous backup: " + previousRecord + "\n"
        "This backup:     " + storedRecord + "\n"
        "Changed lines:   " + ChangeCountsText(diff.added, diff.removed) + "\n\n"
        "Lines that DiffIgnore.txt names as volatile are not compared.\n\n"
        + CutAtLimit(RenderUnifiedDiff(diff, DiffLabel(databaseName, previousRecord),
                                       DiffLabel(databaseName, storedRecord)));
    return {"Configuration of " + task.TargetIp + " changed", "text/plain; charset=UTF-8", WithCrLf(body)};
}
