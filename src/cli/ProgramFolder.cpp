#include "cli/ProgramFolder.h"

#include "cli/CliOutput.h"
#include "confdb/DefaultDatabase.h"
#include "confdb/PrivateFiles.h"

#include <cstdio>

void PrepareProgramFolder(const QString &folder)
{
    EnsureDefaultDatabase(folder);
    if (const auto warning = LooseAccessWarning(folder))
        std::fprintf(stderr, "%s%s\n", MessagePrefix, warning->toUtf8().constData());
}
