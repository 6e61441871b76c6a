/*
 * Builds the lines of a record list. NameSharing counts the names first, and RecordListEntries
 * then uses the counts by row to decide which lines need id and size added.
 */
#include "confdb/RecordEntries.h"

#include "confdb/RecordSummaries.h"

#include <QHash>

QString RecordEntryText(const QByteArray &name, qint64 id, qint64 bytes, bool nameShared)
{
    const QString shown = QString::fromUtf8(name);
    if (!nameShared)
        return shown;
    // The three values go in with a single arg call, so a "%2" inside a record name stays as it is
    // instead of being filled in.
    return QStringLiteral("%1 (id %2, %3 bytes)").arg(shown, QString::number(id), QString::number(bytes));
}

QList<int> NameSharing(const QList<QByteArray> &names)
{
    QHash<QByteArray, int> counts;
    for (const QByteArray &name : names)
        ++counts[name];
    QList<int> sharing;
    sharing.reserve(names.size());
    // The second pass keeps the list's order: core, edge, core gives 2, 1, 2.
    for (const QByteArray &name : names)
        sharing.append(counts.value(name));
    return sharing;
}

QList<RecordListEntry> RecordListEntries(const QList<RecordSummary> &records)
{
    QList<QByteArray> names;
    for (const RecordSummary &record : records)
        names.append(record.name);
    const QList<int> sharing = NameSharing(names);
    QList<RecordListEntry> listed;
    listed.reserve(records.size());
    for (qsizetype row = 0; row < records.size(); ++row) {
        const RecordSummary &record = records[row];
        listed.append({RecordEntryText(record.name, record.id, record.textBytes, sharing[row] > 1), sharing[row]});
    }
    return listed;
}
