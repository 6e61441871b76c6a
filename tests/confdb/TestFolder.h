#pragma once

#include "confdb/DatabaseFolder.h"
#include "confdb/DefaultDatabase.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

// Raw SQLite on a file, independent of the code under test. A file it makes
// is its owner's alone, as the program makes its databases.
class RawDb {
public:
    explicit RawDb(const QString &path)
    {
        if (!QFileInfo::exists(path)) {
            QFile made(path);
            if (made.open(QIODevice::WriteOnly))
                made.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        sqlite3_open(path.toUtf8().constData(), &db_);
        sqlite3_busy_timeout(db_, 10000);
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;

    void exec(const char *sql)
    {
        char *error = nullptr;
        const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
        ASSERT_EQ(code, SQLITE_OK) << sql << ": " << (error ? error : "");
    }

    // The insert of a backup task.
    void insertBackup(const QByteArray &name, const QByteArray &text)
    {
        sqlite3_stmt *statement = nullptr;
        ASSERT_EQ(sqlite3_prepare(db_, "insert into BackupData values (NULL,?1,?2,NULL);", -1, &statement, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db_);
        sqlite3_bind_text(statement, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        const int code = sqlite3_step(statement);
        sqlite3_finalize(statement);
        ASSERT_EQ(code, SQLITE_DONE) << sqlite3_errmsg(db_);
    }

    // The first column of the first row of a query, as text ("" when there is none).
    QByteArray scalar(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        QByteArray value;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            value = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return value;
    }

private:
    sqlite3 *db_ = nullptr;
};

// A program folder in a temporary directory; with its default database unless told otherwise.
class TestFolder {
public:
    enum Start { WithDefaultDatabase, Bare };

    explicit TestFolder(Start start = WithDefaultDatabase)
    {
        if (start == WithDefaultDatabase)
            EnsureDefaultDatabase(path());
    }

    QString path() const { return dir_.path(); }
    QString dbPath(const QString &name) const { return ConfigDbPath(path(), name); }
    QString filePath(const QString &relative) const { return dir_.filePath(relative); }

    QString write(const QString &relative, const QByteArray &bytes) const
    {
        QDir(path()).mkpath(QFileInfo(filePath(relative)).path());
        QFile file(filePath(relative));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // As private as the program's own files, so no test meets a warning it did not ask for.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return file.fileName();
    }

    QByteArray read(const QString &relative) const
    {
        QFile file(filePath(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool exists(const QString &relative) const { return QFileInfo::exists(filePath(relative)); }

    // A backup database as the task wizard makes it.
    void createBackupDb(const QString &name) const
    {
        RawDb(dbPath(name))
            .exec("CREATE TABLE BackupData(id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, RecordName TEXT(40) NOT NULL, "
                  "ConfText text NOT NULL, TpMap BLOB);");
    }

    void addBackup(const QString &database, const QByteArray &name, const QByteArray &text) const
    {
        RawDb(dbPath(database)).insertBackup(name, text);
    }

private:
    QTemporaryDir dir_;
};
