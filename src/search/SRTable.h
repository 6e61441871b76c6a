#pragma once

#include <QByteArray>
#include <QString>

// One search hit: a line of a record that holds the keyword.
struct SRTable {
    QString Database;  // the database's file name, "ConfDB.db" or "R1.db"
    QByteArray Record; // the record's name
    QByteArray Brief;  // the whole matching line, unchanged
    int Line = 0;      // the line's number within the record's text, from 1
    qint64 Id = 0;     // the record's id: names need not be unique, ids are
    qint64 Bytes = 0;  // the size of the record's text
};
