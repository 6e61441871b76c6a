/*
 * Ties the task model, its scheduler and the task files together. Construction loads the files of
 * the task folder, and whenever the scheduler reports a moved next start, the task is written back
 * to its file. Closing stops the timers, then waits for the runs under way or stops them, as the
 * user answers.
 */
#include "app/ProgramTasks.h"

#include "uikit/Messages.h"

#include <QApplication>
#include <QStringList>

#include <utility>

namespace {

TaskRunEnvironment ProgramEnvironment(const QString &programFolder)
{
    TaskRunEnvironment env;
    env.programFolder = programFolder;
    env.showMessage = ShowMessage;
    return env;
}

// The values are positions in the answer list that Close gives to AskQuestion, so both must keep
// the same order.
enum CloseAnswer { Wait, Stop };

}  // namespace

QString RunsUnderWayQuestion(int count)
{
    const QString runs = count == 1 ? QStringLiteral("1 automatic task run is")
                                    : QStringLiteral("%1 automatic task runs are").arg(count);
    return runs + QStringLiteral(" still under way. Wait for %1 to end, or stop %1 now? A stopped run stores nothing.")
                      .arg(count == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}

// Scheduler is declared before clock_, so it is given the clock before clock_ moves from it.
ProgramTasks::ProgramTasks(const QString &programFolder, TaskScheduler::Runner runner, TaskScheduler::Clock clock)
    : Scheduler(Model, ProgramEnvironment(programFolder), clock, std::move(runner)),
      programFolder_(programFolder),
      clock_(std::move(clock))
{
    // Connected before the files are loaded, so a start that moves during loading is saved too.
    QObject::connect(&Scheduler, &TaskScheduler::NextStartMoved, &Model, [this](int index) { keepNextStart(index); });
    Load(TaskFolderFiles(programFolder));
}

std::vector<UnloadedTaskFile> ProgramTasks::Load(const QStringList &paths)
{
    std::vector<UnloadedTaskFile> unloaded = LoadTaskFiles(Model, paths, programFolder_, clock_());
    Unloaded.insert(Unloaded.end(), unloaded.begin(), unloaded.end());
    return unloaded;
}

void ProgramTasks::keepNextStart(int index)
{
    const QString file = Model.TaskFile(index);
    // A task without a file has nowhere to keep its start.
    if (file.isEmpty())
        return;
    if (const std::optional<QString> failure = SaveTaskFile(file, Model.Task(index), Model.Dialogue(index)))
        ShowMessage(*failure + QStringLiteral("\nAt the next start of the program the task counts the starts "
                                             "since the one its file names as missed."));
}

void ProgramTasks::Close()
{
    // The timers stop before the count, so that no timer adds a run after it.
    Scheduler.StopAllTaskTimers();
    const int runs = Scheduler.RunsUnderWay();
    if (runs == 0)
        return;
    const QStringList answers{QStringLiteral("&Wait"), QStringLiteral("&Stop")};
    if (AskQuestion(RunsUnderWayQuestion(runs), answers) == Stop) {
        Scheduler.StopRuns();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Scheduler.WaitForRuns();
    QApplication::restoreOverrideCursor();
}
