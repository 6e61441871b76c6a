/*
 * Turns a subcommand's argument list into a RecordArguments, driven by two tables that tie each
 * option name to the field it sets. The loop sorts each argument into positional, flag or valued
 * option, and stops at the first one it cannot use. The caller's accepted list decides which table
 * entries count for its command. Values stay text here; the number of positionals and the form of
 * an id are checked by the two small functions that callers use afterwards.
 */
#include "cli/RecordArguments.h"

#include <algorithm>
#include <array>

namespace {

// The pointer to member lets the one loop store into whichever field the option belongs to, so a
// new valued option needs a field and a table row but no new branch.
struct ValueOption {
    QLatin1String name;
    QString RecordArguments::*value;
};

struct FlagOption {
    QLatin1String name;
    bool RecordArguments::*flag;
};

const std::array ValueOptions{
    ValueOption{QLatin1String("--picture"), &RecordArguments::picture},
    ValueOption{QLatin1String("--context"), &RecordArguments::context},
    ValueOption{QLatin1String("--format"), &RecordArguments::format},
    ValueOption{QLatin1String("--max"), &RecordArguments::max},
    ValueOption{QLatin1String("--jobs"), &RecordArguments::jobs},
    ValueOption{QLatin1String("--template"), &RecordArguments::templatePath},
    ValueOption{QLatin1String("--html"), &RecordArguments::html},
};

const std::array FlagOptions{
    FlagOption{QLatin1String("--case-sensitive"), &RecordArguments::caseSensitive},
    FlagOption{QLatin1String("--long"), &RecordArguments::longListing},
    FlagOption{QLatin1String("--all-lines"), &RecordArguments::allLines},
    FlagOption{QLatin1String("--print-id"), &RecordArguments::printId},
    FlagOption{QLatin1String("--quiet"), &RecordArguments::quiet},
    FlagOption{QLatin1String("-q"), &RecordArguments::quiet},
    FlagOption{QLatin1String("--stat"), &RecordArguments::stat},
    FlagOption{QLatin1String("--ranges"), &RecordArguments::ranges},
    FlagOption{QLatin1String("--replace"), &RecordArguments::replace},
    FlagOption{QLatin1String("--all-records"), &RecordArguments::allRecords},
    FlagOption{QLatin1String("--csv"), &RecordArguments::csv},
};

const QLatin1String FolderOption("--folder");
const QLatin1String IdOption("--id");

// A lone "-" is not an option, so it reaches the commands as a file name. Other words with one
// dash, such as "-x", are positionals too.
bool IsOption(const QString &argument)
{
    return argument.startsWith(QLatin1String("--")) || argument == QLatin1String("-q");
}

} // namespace

ParsedArguments ParseRecordArguments(const QStringList &arguments, const QString &programFolder,
                                     const QStringList &acceptedOptions)
{
    RecordArguments parsed;
    parsed.folder = programFolder;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (optionsEnded || !IsOption(argument)) {
            parsed.positionals.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Only the first '=' splits, so "--picture=a=b.png" gives the name "--picture" and the
        // value "a=b.png".
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? argument : argument.left(equals);
        // --folder needs no entry in the accepted list, while --id does. Both are handled apart
        // from the tables, --id because it may be repeated and each value is kept.
        const bool folder = name == FolderOption;
        const bool id = name == IdOption && acceptedOptions.contains(IdOption);
        const auto value = std::find_if(ValueOptions.begin(), ValueOptions.end(),
                                        [&](const ValueOption &option) { return option.name == name; });
        const auto flag = std::find_if(FlagOptions.begin(), FlagOptions.end(),
                                       [&](const FlagOption &option) { return option.name == name; });
        // Comparing the field instead of the name lets a command that lists "-q" take "--quiet" as
        // well.
        const bool quietAccepted = flag != FlagOptions.end() && flag->flag == &RecordArguments::quiet
                                   && acceptedOptions.contains(QLatin1String("-q"));
        if (!folder && !id && !acceptedOptions.contains(name) && !quietAccepted)
            return ParsedArguments::refused(QStringLiteral("unknown option \"%1\"").arg(name));
        if (flag != FlagOptions.end()) {
            if (equals >= 0)
                return ParsedArguments::refused(QStringLiteral("option \"%1\" takes no value").arg(name));
            parsed.*flag->flag = true;
            continue;
        }
        if (folder || id || value != ValueOptions.end()) {
            if (equals < 0 && i + 1 == arguments.size())
                return ParsedArguments::refused(QStringLiteral("option \"%1\" needs a value").arg(name));
            // The next argument is taken as the value whatever it looks like, even "--", and the
            // index moves past it so that it is not parsed again.
            const QString given = equals >= 0 ? argument.mid(equals + 1) : arguments[++i];
            if (folder)
                parsed.folder = given;
            else if (id)
                parsed.ids.append(given);
            else
                parsed.*value->value = given;
            continue;
        }
        // Reached when a command accepts a name that has no row in either table.
        return ParsedArguments::refused(QStringLiteral("unknown option \"%1\"").arg(name));
    }
    return ParsedArguments(std::move(parsed));
}

QString PositionalProblem(const QStringList &positionals, qsizetype least, qsizetype most)
{
    if (positionals.size() < least)
        return QStringLiteral("missing argument");
    // The index `most` is that of the first surplus argument: with most = 2 and three given,
    // positionals[2] is named.
    if (positionals.size() > most)
        return QStringLiteral("unexpected argument \"%1\"").arg(positionals[most]);
    return {};
}

std::optional<qint64> ParseRecordId(const QString &given)
{
    // Text that is no number or does not fit 64 bits clears the flag; zero and negative numbers
    // are refused by the test after it.
    bool isNumber = false;
    const qint64 id = given.toLongLong(&isNumber);
    return isNumber && id > 0 ? std::optional(id) : std::nullopt;
}
