/*
 * Maps a database name to its record table, and a table to the fixed SQL for reading or deleting
 * its records. The key stays a parameter, ?1, which the caller binds.
 */
#include "confdb/RecordTable.h"

#include "confdb/DatabaseFolder.h"

RecordTable RecordTableFor(const QString &databaseName)
{
    return databaseName == DefaultDatabaseName ? RecordTable::ConfigRecord : RecordTable::BackupData;
}

const char *SelectAllRecordsSql(RecordTable table)
{
    return table == RecordTable::ConfigRecord ? "select * from ConfigRecord" : "select * from BackupData";
}

const char *SelectRecordSql(RecordTable table)
{
    return table == RecordTable::ConfigRecord ? "select * from ConfigRecord where RecordName = ?1"
                                              : "select * from BackupData where RecordName = ?1";
}

const char *DeleteRecordsSql(RecordTable table)
{
    // RecordName has no unique constraint, so this removes all records of that name, not just one.
    return table == RecordTable::ConfigRecord ? "delete from ConfigRecord where RecordName = ?1"
                                              : "delete from BackupData where RecordName = ?1";
}
