#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct RecordSummary;

// Names need not be unique, so a list of records shows, for a name that other
// entries of the same list share, what tells the records apart.

// The name alone, or with a shared name "core (id 7, 1234 bytes)": the id and
// the size of the stored configuration text.
QString RecordEntryText(const QByteArray &name, qint64 id, qint64 bytes, bool nameShared);

// For each entry, how many entries of the list bear its name, itself included.
QList<int> NameSharing(const QList<QByteArray> &names);

// A list's entry for each record: its text, and how many records of the list
// bear its name, itself included.
struct RecordListEntry {
    QString text;
    int sharing = 1;
};
QList<RecordListEntry> RecordListEntries(const QList<RecordSummary> &records);
