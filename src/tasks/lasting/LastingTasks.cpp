/*
 * Keeps scheduled tasks as files between program runs: lists, names, saves and removes them, and
 * loads them into the TaskModel. For each path LoadTaskFiles reads the file, tests schedule, room
 * and database in that order, moves a missed loop on through Resume, and confirms the task. A file
 * that fails one of these tests is returned with its reason while the others go on loading.
 */
#include "tasks/lasting/LastingTasks.h"

#include "confdb/BackupDatabase.h"
#include "confdb/DatabaseFolder.h"
#include "confdb/PrivateFiles.h"
#include "tasks/files/TaskFile.h"
#include "tasks/files/TaskFolder.h"
#include "tasks/files/TaskFileWriter.h"
#include "tasks/model/DateTimeText.h"
#include "tasks/model/StartMoments.h"
#include "tasks/model/TaskModel.h"
#include "tasks/runs/TaskRunLog.h"

#include <QDir>
#include <QFile>
#include <QDebug>
#include <QFileInfo>


namespace {

QString TableFullText()
{
    return QStringLiteral("Not scheduled: %1 tasks are scheduled already.").arg(TaskModel::Capacity);
}

QString NoScheduleText()
{
    return QStringLiteral("Not scheduled: the file has no [Schedule] group, so it is a task for the command line "
                          "(tessaly-cli run-task).");
}

void Log(const QString &programFolder, const QByteArray &lines)
{
    // A run log that cannot be written only gives a warning; the work being logged goes on.
    if (const std::optional<QString> failure = AppendToTaskRunLog(programFolder, lines))
        qWarning().noquote() << *failure;
}

TaskRunReport AsReport(const ATTask &task, const QString &path)
{
    TaskRunReport report;
    report.taskFile = path.toUtf8();
    report.telnet = task.UseTelnet;
    report.target = task.TargetIp;
    return report;
}

// Moves a looping task whose start passed while the program was closed on to
// its next start, and says so in the run log and in its file.
void Resume(ATTask &task, const ATCommand &dialogue, const QString &path, const QString &programFolder,
            const QDateTime &now)
{
    const std::optional<qint64> interval = LoopIntervalSeconds(task);
    const WallClockStart start = FirstStart(task, now);
    // Leaves alone a task that runs once, one without a usable interval or start, and one whose
    // start has not passed.
    if (!task.LoopEnabled || !interval || !start.moment.isValid() || !StartHasPassed(start.moment, now))
        return;
    const ResumedLoop resumed = ResumeLoop(start, *interval, now);
    // The caller's task is changed in place, so it is confirmed with the new start.
    task.StartDate = DateText(resumed.next.date);
    task.StartTime = TimeText(resumed.next.time);
    Log(programFolder, MissedStartsLogLine(now, AsReport(task, path), resumed.missed, resumed.next.moment));
    // Counted once: the next program start counts from here.
    if (const std::optional<QString> failure = SaveTaskFile(path, task, dialogue))
        Log(programFolder, NotLoadedLogLine(now, path, *failure));
}

// A task that stores needs its database, as Confirm makes it: an imported or
// hand-written file may name one that is not there yet.
QString DatabaseProblem(const ATTask &task, const QString &programFolder)
{
    if (task.RunOnly)
        return {};
    // chopped(3) turns "core.db" into "core"; DbFileName must carry the suffix, or the name itself
    // would be cut.
    return EnsureBackupDatabase(programFolder, QString::fromUtf8(task.DbFileName).chopped(3)).value_or(QString());
}

}  // namespace

QStringList TaskFolderFiles(const QString &programFolder)
{
    const QDir folder(TasksFolder(programFolder));
    QStringList paths;
    // QDir::System lists broken links as well, so such an entry reaches the caller too. Sorting by
    // name gives the paths a fixed order, which decides who gets in when the table has too little
    // room.
    for (const QFileInfo &file : folder.entryInfoList({QLatin1Char('*') + QString(TaskFileSuffix)},
                                                      QDir::Files | QDir::System, QDir::Name))
        paths << file.absoluteFilePath();
    return paths;
}

QString NewTaskFilePath(const QString &programFolder, const ATTask &task)
{
    QString name = QString::fromUtf8(task.TargetIp) + QLatin1Char(' ') +
                   (task.RunOnly ? QStringLiteral("run only") : QString::fromUtf8(task.DbFileName.chopped(3)));
    // A target may carry a port; no character of a name may leave the folder.
    for (QChar &c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char(':') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    const QDir folder(TasksFolder(programFolder));
    QString path = folder.filePath(name + TaskFileSuffix);
    // The first try has no number; if that name is taken, " 2" is tried, then " 3", until one is
    // free. The path is only chosen here, and no file is made.
    for (int number = 2; QFileInfo::exists(path); ++number)
        path = folder.filePath(name + QLatin1Char(' ') + QString::number(number) + TaskFileSuffix);
    return path;
}

std::optional<QString> SaveTaskFile(const QString &path, const ATTask &task, const ATCommand &dialogue)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!MakePrivateFolder(folder))
        return QStringLiteral("The folder %1 can not be made, so the task file %2 is not written.").arg(folder, path);
    // The true marks the task as scheduled, so [Schedule] is written; without that group
    // LoadTaskFiles would turn the file away.
    if (const std::optional<QString> failure = WriteTaskFile(path, TaskFileTask{task, dialogue, true}))
        return QStringLiteral("The task file %1 can not be written: %2").arg(path, *failure);
    return std::nullopt;
}

std::optional<QString> RemoveTaskFile(const QString &path)
{
    QFile file(path);
    // A file that is already gone counts as removed.
    if (!file.exists() || file.remove())
        return std::nullopt;
    return QStringLiteral("The task file %1 can not be removed: %2").arg(path, file.errorString());
}

std::vector<UnloadedTaskFile> LoadTaskFiles(TaskModel &model, const QStringList &paths, const QString &programFolder,
                                            const QDateTime &now)
{
    std::vector<UnloadedTaskFile> unloaded;
    for (const QString &path : paths) {
        TaskFileResult read = ReadTaskFile(path);
        QString why = read.problem;
        // A file without a schedule can still serve the command line, so it is reported to the
        // caller but not entered in the run log.
        if (read.task && !read.task->scheduled) {
            unloaded.push_back({path, NoScheduleText()});
            continue;
        }
        // Room is tested before the database, so that a task the full table refuses does not get a
        // database made for it.
        if (read.task && model.HeldCount() == TaskModel::Capacity)
            why = TableFullText();
        if (read.task && why.isEmpty())
            why = DatabaseProblem(read.task->task, programFolder);
        if (!read.task || !why.isEmpty()) {
            Log(programFolder, NotLoadedLogLine(now, path, why));
            unloaded.push_back({path, why});
            continue;
        }
        ATTask &task = read.task->task;
        // Must precede ConfirmTask, which is given the start that Resume may have moved.
        Resume(task, read.task->dialogue, path, programFolder, now);
        int index = 0;
        // The path is tied to the index ConfirmTask gave, and only when it confirmed the task.
        if (model.ConfirmTask(task, read.task->dialogue, &index) == ConfirmOutcome::Confirmed)
            model.SetTaskFile(index, path);
    }
    return unloaded;
}
