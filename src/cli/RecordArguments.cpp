#include "cli/RecordArguments.h"

std::optional<RecordArguments> ParseRecordArguments(const QStringList &arguments, const QString &programFolder,
                                                    const QStringList &acceptedOptions)
{
    RecordArguments parsed;
    parsed.folder = programFolder;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (optionsEnded || !argument.startsWith(QLatin1String("--"))) {
            parsed.positionals.append(argument);
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--folder") && i + 1 < arguments.size()) {
            parsed.folder = arguments[++i];
        } else if (!acceptedOptions.contains(argument)) {
            return std::nullopt;
        } else if (argument == QLatin1String("--case-sensitive")) {
            parsed.caseSensitive = true;
        } else if (argument == QLatin1String("--picture") && i + 1 < arguments.size()) {
            parsed.picture = arguments[++i];
        } else {
            return std::nullopt;
        }
    }
    return parsed;
}
