#pragma once

#include <QString>

// The two record tables. Statements are chosen from fixed texts by table, so no
// name ever becomes part of SQL.
enum class RecordTable { ConfigRecord, BackupData };

// ConfigRecord for exactly "ConfDB" (byte for byte, case-sensitive), BackupData for every other name.
RecordTable RecordTableFor(const QString &databaseName);

// "select * from <table>"
const char *SelectAllRecordsSql(RecordTable table);
// "select * from <table> where RecordName = ?1"
const char *SelectRecordSql(RecordTable table);
// "delete from <table> where RecordName = ?1"
const char *DeleteRecordsSql(RecordTable table);

inline constexpr char InsertConfigRecordSql[] = "insert into ConfigRecord values (NULL,?1,?2,?3);";
inline constexpr char CreateBackupTableSql[] =
    "CREATE TABLE BackupData(id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, RecordName TEXT(40) NOT NULL, "
    "ConfText text NOT NULL, TpMap BLOB);";
// The default database made at start-up has BackupData's column definitions.
inline constexpr char CreateConfigRecordTableSql[] =
    "CREATE TABLE ConfigRecord(id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, RecordName TEXT(40) NOT NULL, "
    "ConfText text NOT NULL, TpMap BLOB);";

// Column positions of a row read by the select statements.
inline constexpr int RecordIdColumn = 0;
inline constexpr int RecordNameColumn = 1;
inline constexpr int ConfigTextColumn = 2;
inline constexpr int PictureColumn = 3;
