/*
 * Builds the paths of the task folder and its files, and judges which names may become file names.
 * TaskNameProblem adds the rules for task files to the character check, which also stands alone.
 * The reasons have no subject, so they read on after a name.
 */
#include "tasks/files/TaskFolder.h"

#include <string_view>

namespace {

// The separators, and the characters other systems forbid.
constexpr char16_t UnsafeNameCharacters[] = u"/\\:*?\"<>|";
// Most file systems stop a file name at 255 bytes.
constexpr qsizetype LongestFileName = 255;

}  // namespace

QString TasksFolder(const QString &programFolder)
{
    return programFolder + QStringLiteral("/Tasks");
}

QString TaskFilePath(const QString &tasksFolder, const QString &name)
{
    return tasksFolder + QLatin1Char('/') + name + TaskFileSuffix;
}

std::optional<QString> FileNameCharacterProblem(const QString &name)
{
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("holds a control character, which no file name of ours may hold");
        if (std::u16string_view(UnsafeNameCharacters).find(c.unicode()) != std::u16string_view::npos)
            return QStringLiteral("holds \"%1\", which no file name of ours may hold").arg(c);
    }
    return std::nullopt;
}

std::optional<QString> TaskNameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("is empty");
    if (const auto problem = FileNameCharacterProblem(name))
        return problem;
    if (name.startsWith(QLatin1Char('.')))
        return QStringLiteral("starts with \".\", which would hide its file");
    // front and back need at least one character, which the empty check above ensures.
    if (name.front().isSpace() || name.back().isSpace())
        return QStringLiteral("has a blank at its start or end");
    // Counted in UTF-8 bytes, suffix included: 255 - 5 leaves 250 bytes, or 125 characters of two
    // bytes each.
    if (name.toUtf8().size() > LongestFileName - TaskFileSuffix.size())
        return QStringLiteral("is too long for a file name");
    return std::nullopt;
}
