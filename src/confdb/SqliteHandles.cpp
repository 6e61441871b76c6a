/*
 * Wraps SQLite's connection, statement and transaction so that their destructors close, finalize
 * and roll back. A statement is prepared on construction, then bound, stepped and read column by
 * column. Failures come back as return values, and the message is read from the connection, so it
 * must be fetched before another call on that connection replaces it.
 */
#include "confdb/SqliteHandles.h"

#include <sqlite3.h>

#include <limits>

namespace {

// The calls take an int length; a longer one would wrap to a negative value, which SQLite reads as "up to the NUL".
bool FitsLength(qsizetype length)
{
    return length <= std::numeric_limits<int>::max();
}

} // namespace

DbConnection::DbConnection(const QString &path)
{
    // Without the create flag a missing file fails to open. SQLite takes the path as UTF-8.
    opened_ = sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (opened_)
        sqlite3_busy_timeout(db_, BusyTimeoutMs);
}

DbConnection::~DbConnection()
{
    // Runs after a failed open too, since SQLite usually hands out a handle even then, the one
    // errorText() reads. Closing null does nothing.
    sqlite3_close(db_);
}

QString DbConnection::errorText() const
{
    return QString::fromUtf8(sqlite3_errmsg(db_));
}

int DbConnection::changes() const
{
    return sqlite3_changes(db_);
}

qint64 DbConnection::lastInsertId() const
{
    return sqlite3_last_insert_rowid(db_);
}

bool DbConnection::execute(const char *sql)
{
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

DbStatement::DbStatement(DbConnection &connection, const char *sql) : connection_(connection)
{
    if (sqlite3_prepare(connection.handle(), sql, -1, &statement_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }
}

DbStatement::~DbStatement()
{
    sqlite3_finalize(statement_);
}

bool DbStatement::bindText(int index, const QByteArray &text)
{
    // "ab\0cd" is bound with length 2, as "ab"; text without a NUL keeps its full size.
    const qsizetype nul = text.indexOf('\0');
    const qsizetype length = nul < 0 ? text.size() : nul;
    if (!FitsLength(length))
        return false;
    // The list shares the caller's bytes and holds them for SQLITE_STATIC, under which SQLite
    // makes no copy. Growing the list moves the QByteArray objects, not the bytes they point to.
    boundBuffers_.append(text);
    return sqlite3_bind_text(statement_, index, boundBuffers_.last().constData(), static_cast<int>(length),
                             SQLITE_STATIC) == SQLITE_OK;
}

bool DbStatement::bindBlob(int index, const QByteArray &bytes)
{
    if (!FitsLength(bytes.size()))
        return false;
    boundBuffers_.append(bytes);
    // SQLite binds NULL for a null pointer, whatever the length.
    const void *data = bytes.isEmpty() ? nullptr : boundBuffers_.last().constData();
    return sqlite3_bind_blob(statement_, index, data, static_cast<int>(bytes.size()), SQLITE_STATIC) == SQLITE_OK;
}

int DbStatement::step()
{
    return sqlite3_step(statement_);
}

QByteArrayView DbStatement::textView(int column) const
{
    // The text is asked for before its size, because fetching it may convert the value and change
    // the byte count.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement_, column));
    if (!text)
        return {};
    return QByteArrayView(text, sqlite3_column_bytes(statement_, column));
}

bool DbStatement::isNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

QByteArray DbStatement::blob(int column) const
{
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement_, column));
    const int count = sqlite3_column_bytes(statement_, column);
    return bytes && count > 0 ? QByteArray(bytes, count) : QByteArray();
}

QString DbStatement::failureText()
{
    // The legacy prepare reports a generic error from the step; finalizing gives the real one.
    sqlite3_finalize(statement_);
    // Cleared so that the destructor does not finalize the same statement twice.
    statement_ = nullptr;
    return connection_.errorText();
}

DbTransaction::DbTransaction(DbConnection &connection) : connection_(connection)
{
    // When the begin fails, open_ stays false and the destructor sends no rollback.
    open_ = connection_.execute("BEGIN IMMEDIATE;");
}

DbTransaction::~DbTransaction()
{
    // SQLite may have rolled back already after a failed statement; then this finds nothing to undo.
    if (open_)
        connection_.execute("ROLLBACK;");
}

bool DbTransaction::commit()
{
    // A failed commit leaves open_ true, which makes the destructor roll back.
    open_ = !connection_.execute("COMMIT;");
    return !open_;
}
