#include "confdb/DatabaseCreation.h"

#include "confdb/SqliteHandles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <unistd.h>

namespace {

constexpr char FindTableSql[] = "select 1 from sqlite_master where type = 'table' and name = ?";

// Whether the database holds the table; nothing when it cannot be read.
std::optional<bool> HoldsTable(DbConnection &connection, const char *table)
{
    DbStatement find(connection, FindTableSql);
    if (!find.isPrepared() || !find.bindText(1, QByteArray(table)))
        return std::nullopt;
    const int step = find.step();
    if (step != SQLITE_ROW && step != SQLITE_DONE)
        return std::nullopt;
    return step == SQLITE_ROW;
}

QString SystemError(const QString &what)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

enum class Placed { Linked, AlreadyThere };

struct BuildOutcome {
    std::optional<Placed> placed;
    QString failure;
};

// Builds the database under a unique name beside `path`, then links it into
// place, which fails rather than replace a file another process put there.
BuildOutcome BuildAndLink(const QString &path, const char *createSql)
{
    QTemporaryFile partial(path + QStringLiteral(".new-XXXXXX"));
    // Made with mode 0600, so the database is its owner's alone.
    if (!partial.open())
        return {std::nullopt, QStringLiteral("cannot create %1: %2").arg(partial.fileTemplate(), partial.errorString())};
    partial.close();
    {
        DbConnection connection(partial.fileName());
        if (!connection.isOpen() || !connection.execute(createSql))
            return {std::nullopt, connection.errorText()};
    }
    if (::link(QFile::encodeName(partial.fileName()).constData(), QFile::encodeName(path).constData()) == 0)
        return {Placed::Linked, {}};
    if (errno == EEXIST)
        return {Placed::AlreadyThere, {}};
    return {std::nullopt, SystemError(QStringLiteral("cannot link %1 to %2").arg(partial.fileName(), path))};
}

// The file is there: a database without the table gets it, once.
TableCreationResult Complete(const QString &path, const char *table, const char *createSql)
{
    DbConnection connection(path);
    if (!connection.isOpen())
        return {TableCreation::OpenFailed, connection.errorText()};
    std::optional<bool> holds = HoldsTable(connection, table);
    if (!holds)
        return {TableCreation::OpenFailed, connection.errorText()};
    if (*holds)
        return {TableCreation::Present, {}};
    DbTransaction transaction(connection);
    if (!transaction.isBegun())
        return {TableCreation::TableFailed, connection.errorText()};
    // Another maker may have added it while this one waited for the lock.
    holds = HoldsTable(connection, table);
    if (!holds)
        return {TableCreation::TableFailed, connection.errorText()};
    if (*holds)
        return {TableCreation::Present, {}};
    if (!connection.execute(createSql) || !transaction.commit())
        return {TableCreation::TableFailed, connection.errorText()};
    return {TableCreation::Completed, {}};
}

}  // namespace

TableCreationResult EnsureDatabaseTable(const QString &path, const char *table, const char *createSql)
{
    const QFileInfo existing(path);
    if (!existing.exists() && !existing.isSymLink()) {
        const BuildOutcome built = BuildAndLink(path, createSql);
        if (!built.placed)
            return {TableCreation::OpenFailed, built.failure};
        if (*built.placed == Placed::Linked)
            return {TableCreation::Created, {}};
    }
    return Complete(path, table, createSql);
}
