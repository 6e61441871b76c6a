#include "cli/ProgramFolder.h"

#include "confdb/DefaultDatabase.h"
#include "confdb/PrivateFiles.h"

#include <cstdio>

void PrepareProgramFolder(const QString &folder)
{
    EnsureDefaultDatabase(folder);
    if (const auto warning = LooseAccessWarning(folder))
        std::fprintf(stderr, "%s\n", warning->toUtf8().constData());
}
