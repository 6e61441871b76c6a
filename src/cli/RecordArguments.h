#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The arguments of a database subcommand. Every one takes --folder DIR, the
// program folder whose ConfDB it uses; "--" ends the options, so names that
// begin with "--" can be given. "--option=value" is "--option value".
struct RecordArguments {
    QString folder;
    QString picture;             // --picture FILE
    QString context;             // --context N, as given
    QString format;              // --format FORMAT, as given
    QString max;                 // --max N, as given
    QString jobs;                // --jobs N, as given
    QString templatePath;        // --template FILE
    QString html;                // --html FILE
    QStringList ids;             // every --id N, as given
    bool caseSensitive = false;  // --case-sensitive
    bool longListing = false;    // --long
    bool allLines = false;       // --all-lines
    bool printId = false;        // --print-id
    bool quiet = false;          // -q, --quiet
    bool stat = false;           // --stat
    bool ranges = false;         // --ranges
    bool replace = false;        // --replace
    bool allRecords = false;     // --all-records
    bool csv = false;            // --csv
    QStringList positionals;
};

// The parsed arguments, or what could not be used (an option the subcommand
// does not take, or one without its value), naming the argument.
class ParsedArguments {
public:
    explicit ParsedArguments(RecordArguments arguments) : arguments_(std::move(arguments)) {}
    static ParsedArguments refused(const QString &problem)
    {
        ParsedArguments refused({});
        refused.problem_ = problem;
        return refused;
    }

    explicit operator bool() const { return problem_.isEmpty(); }
    const RecordArguments *operator->() const { return &arguments_; }
    const RecordArguments &operator*() const { return arguments_; }
    const QString &problem() const { return problem_; }

private:
    RecordArguments arguments_;
    QString problem_;
};

ParsedArguments ParseRecordArguments(const QStringList &arguments, const QString &programFolder,
                                     const QStringList &acceptedOptions);

// A record id as --id gives it: a positive number, or none.
std::optional<qint64> ParseRecordId(const QString &given);

// What is wrong with the count of names and files given, naming the first one
// too many; empty when there are from `least` to `most` of them.
QString PositionalProblem(const QStringList &positionals, qsizetype least, qsizetype most);
