#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// One connection, open for one operation, to a database file that exists:
// opening never makes one, so a mistyped name read or searched leaves no empty
// file behind, and a database is made only whole (DatabaseCreation). Every
// connection waits for a locked database up to the busy timeout rather than
// failing at once.
class DbConnection {
public:
    static constexpr int BusyTimeoutMs = 5000;

    explicit DbConnection(const QString &path);
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    bool isOpen() const { return opened_; }
    sqlite3 *handle() const { return db_; }
    QString errorText() const;
    int changes() const;
    // The id of the row the last insert made.
    qint64 lastInsertId() const;
    // Runs a statement without results (sqlite3_exec); false when it fails.
    bool execute(const char *sql);

private:
    sqlite3 *db_ = nullptr;
    bool opened_ = false;
};

// One statement of a connection; finalized before the connection closes because
// it is declared after it.
class DbStatement {
public:
    DbStatement(DbConnection &connection, const char *sql);
    ~DbStatement();
    DbStatement(const DbStatement &) = delete;
    DbStatement &operator=(const DbStatement &) = delete;

    bool isPrepared() const { return statement_ != nullptr; }

    // Narrow text is stored up to its first NUL byte.
    bool bindText(int index, const QByteArray &text);
    // No bytes bind NULL.
    bool bindBlob(int index, const QByteArray &bytes);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();

    // Valid until the next step; empty for NULL.
    QByteArrayView textView(int column) const;
    // Tells NULL from an empty text.
    bool isNull(int column) const;
    QByteArray text(int column) const { return textView(column).toByteArray(); }
    QByteArray blob(int column) const;

    // Finalizes at once and returns SQLite's message for the failure that ended the statement.
    QString failureText();

private:
    DbConnection &connection_;
    sqlite3_stmt *statement_ = nullptr;
    QList<QByteArray> boundBuffers_;  // bound without a copy, so they live as long as the statement
};

// A write transaction of one connection. It takes the write lock as it begins
// (BEGIN IMMEDIATE), so the busy timeout covers the wait for it and no other
// writer comes between its statements; rolled back unless committed. Declare
// it before the statements it holds, so they are finalized first.
class DbTransaction {
public:
    explicit DbTransaction(DbConnection &connection);
    ~DbTransaction();
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;

    bool isBegun() const { return open_; }
    // False when the commit failed: the transaction is then rolled back.
    bool commit();

private:
    DbConnection &connection_;
    bool open_ = false;
};
