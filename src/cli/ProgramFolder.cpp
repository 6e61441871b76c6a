/*
 * Makes sure a program folder has its default database and prints what went wrong to standard
 * error. Nothing is returned, so the calling command carries on after a failed creation or a
 * warning and meets the consequences itself.
 */
#include "cli/ProgramFolder.h"

#include "cli/CliOutput.h"
#include "confdb/DefaultDatabase.h"
#include "confdb/PrivateFiles.h"

#include <QFileInfo>

#include <cstdio>

void PrepareProgramFolder(const QString &folder)
{
    const DefaultDatabaseResult database = EnsureDefaultDatabase(folder);
    // A folder that is not there is the command's own error to tell.
    if (database.state == DefaultDatabaseState::CreationFailed && QFileInfo(folder).isDir())
        std::fprintf(stderr, "%sThe configuration database ConfDB.db could not be created: %s\n", MessagePrefix,
                     database.detail.toUtf8().constData());
    if (const auto warning = LooseAccessWarning(folder))
        std::fprintf(stderr, "%s%s\n", MessagePrefix, warning->toUtf8().constData());
}
