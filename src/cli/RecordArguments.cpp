#include "cli/RecordArguments.h"

#include <algorithm>
#include <array>

namespace {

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
};

const std::array FlagOptions{
    FlagOption{QLatin1String("--case-sensitive"), &RecordArguments::caseSensitive},
    FlagOption{QLatin1String("--long"), &RecordArguments::longListing},
    FlagOption{QLatin1String("--all-lines"), &RecordArguments::allLines},
};

} // namespace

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
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--folder") && hasValue) {
            parsed.folder = arguments[++i];
            continue;
        }
        if (!acceptedOptions.contains(argument))
            return std::nullopt;
        const auto value = std::find_if(ValueOptions.begin(), ValueOptions.end(),
                                        [&](const ValueOption &option) { return option.name == argument; });
        const auto flag = std::find_if(FlagOptions.begin(), FlagOptions.end(),
                                       [&](const FlagOption &option) { return option.name == argument; });
        if (value != ValueOptions.end() && hasValue)
            parsed.*value->value = arguments[++i];
        else if (flag != FlagOptions.end())
            parsed.*flag->flag = true;
        else
            return std::nullopt;
    }
    return parsed;
}
