#include "app/ProgramTasks.h"

#include "uikit/Messages.h"

#include <memory>
#include <vector>

namespace {

TaskRunEnvironment ProgramEnvironment(const QString &programFolder)
{
    TaskRunEnvironment env;
    env.programFolder = programFolder;
    env.showMessage = ShowMessage;
    return env;
}

}  // namespace

ProgramTasks::ProgramTasks(const QString &programFolder) : Scheduler(Model, ProgramEnvironment(programFolder)) {}

ProgramTasks &ProgramTasks::MakeForProcessLifetime(const QString &programFolder)
{
    // Reachable until the process ends, and deliberately never freed.
    static auto *kept = new std::vector<std::unique_ptr<ProgramTasks>>;
    kept->push_back(std::unique_ptr<ProgramTasks>(new ProgramTasks(programFolder)));
    return *kept->back();
}
