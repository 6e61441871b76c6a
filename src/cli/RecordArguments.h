#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The arguments of a database subcommand. Every one takes --folder DIR, the
// program folder whose ConfDB it uses; "--" ends the options, so names that
// begin with "--" can be given.
struct RecordArguments {
    QString folder;
    QString picture;             // --picture FILE
    QString context;             // --context N, as given
    bool caseSensitive = false;  // --case-sensitive
    bool longListing = false;    // --long
    bool allLines = false;       // --all-lines
    QStringList positionals;
};

// None for an option the subcommand does not take, or one without its value.
std::optional<RecordArguments> ParseRecordArguments(const QStringList &arguments, const QString &programFolder,
                                                    const QStringList &acceptedOptions);
