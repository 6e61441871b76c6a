/*
 * Loads two records of one database, the backup just stored and the one found before it, and diffs
 * their texts. Each step that can fail gives its reason in words, and the first failure ends the
 * work as a NotCompared result. Having no previous backup is not a failure, but it counts as a
 * first backup only after the search itself has succeeded.
 */
#include "tasks/runs/BackupChanges.h"

#include "changes/CompareConfigurations.h"
#include "changes/VolatileLines.h"
#include "confdb/BackupTargets.h"
#include "confdb/RecordSummaries.h"

#include <exception>
#include <optional>

namespace {

constexpr char BackupNamePrefix[] = "Backup_";
constexpr int ContextLines = 3;

// The outcome needs no setting, as a new BackupChanges starts out as NotCompared.
BackupChanges NotCompared(const QString &why)
{
    BackupChanges changes;
    changes.failure = why;
    return changes;
}

QString DatabaseFailure(const QString &databaseName, const DbStatus &status)
{
    return QStringLiteral("the database %1 can not be read: %2").arg(databaseName, status.detail);
}

// The text of the record with that id; the failure in words otherwise.
struct RecordText {
    std::optional<QByteArray> text;
    QString failure;
};

RecordText LoadText(const QString &programFolder, const QString &databaseName, qint64 id, const QString &which)
{
    const LoadResult loaded = LoadRecordById(programFolder, databaseName, RecordTable::BackupData, id);
    // The status comes before the record: after a failed read, an absent record would not show
    // that it is gone from the database.
    if (!loaded.status.done())
        return {std::nullopt, DatabaseFailure(databaseName, loaded.status)};
    if (!loaded.record)
        return {std::nullopt, QStringLiteral("%1 is no longer in the database %2").arg(which, databaseName)};
    return {loaded.record->text, {}};
}

BackupChanges Compare(const QString &programFolder, const QString &databaseName, qint64 storedId,
                      const QString &diffIgnoreFallbackFolder)
{
    // Read first, so a bad file shows in the log from the very first backup on.
    const VolatileLines volatileLines =
        VolatileLines::FromFile(DiffIgnoreFilePath(programFolder, diffIgnoreFallbackFolder));

    const PreviousBackupResult previous = FindPreviousBackup(programFolder, databaseName, storedId, BackupNamePrefix);
    if (!previous.status.done())
        return NotCompared(DatabaseFailure(databaseName, previous.status));
    BackupChanges changes;
    if (!previous.id) {
        changes.outcome = BackupChanges::Outcome::FirstBackup;
        return changes;
    }
    const RecordText before = LoadText(programFolder, databaseName, *previous.id,
                                       QStringLiteral("the previous backup ") + QString::fromUtf8(previous.name));
    if (!before.text)
        return NotCompared(before.failure);
    // Read back by its id, so the comparison uses the text the database holds.
    const RecordText after = LoadText(programFolder, databaseName, storedId, QStringLiteral("the stored backup"));
    if (!after.text)
        return NotCompared(after.failure);

    // Filled in only once both texts are at hand; a failure above returns a fresh result with
    // neither record name nor diff.
    changes.previousRecord = previous.name;
    changes.diff = CompareConfigurations(*before.text, *after.text, volatileLines, ContextLines);
    changes.outcome =
        changes.diff.identical() ? BackupChanges::Outcome::Unchanged : BackupChanges::Outcome::Changed;
    return changes;
}

}  // namespace

BackupChanges CompareWithPreviousBackup(const QString &programFolder, const QString &databaseName, qint64 storedId,
                                        const QString &diffIgnoreFallbackFolder)
{
    // The backup is stored already: whatever goes wrong here must only be told.
    try {
        return Compare(programFolder, databaseName, storedId, diffIgnoreFallbackFolder);
    } catch (const std::exception &error) {
        // An exception ends up as the same kind of result as a failed read, so the caller has one
        // path for both.
        return NotCompared(QString::fromUtf8(error.what()));
    }
}
