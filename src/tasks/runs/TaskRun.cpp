#include "tasks/runs/TaskRun.h"

#include "tasks/mail/AlarmMail.h"
#include "tasks/mail/ChangeMail.h"
#include "tasks/runs/TaskFileLock.h"
#include "tasks/runs/TaskRunLog.h"

#include <QDebug>
#include <QScopeGuard>

#include <exception>

namespace {

const QString SshInitFailedText = QStringLiteral("SSH initialization failed!");

// The report of a start that ran no dialogue.
TaskRunReport NotRun(const ATTask &task, int index, const QString &why)
{
    TaskRunReport report;
    report.started = QDateTime::currentDateTime();
    report.taskNumber = index + 1;
    report.telnet = task.UseTelnet;
    report.target = task.TargetIp;
    report.database = task.DbFileName;
    report.failure = why;
    return report;
}

// A runner that throws still leaves a report, and a line in the log, behind
// instead of ending the program from a run thread.
template <typename Runner>
TaskRunReport Reported(const ATTask &task, int index, Runner run)
{
    try {
        return run();
    } catch (const std::exception &error) {
        return NotRun(task, index, QStringLiteral("the run ended with an error: ") + QString::fromUtf8(error.what()));
    }
}

TaskRunReport RunSsh(TaskModel &model, int index, const TaskRunEnvironment &env, const SshRunLimits &limits)
{
    if (!PrepareSshLibraryForRun()) {
        if (env.showMessage)
            env.showMessage(SshInitFailedText);
        model.RequestStopTaskTimer(index);
        return NotRun(model.Task(index), index, SshInitFailedText);
    }
    return Reported(model.Task(index), index, [&] { return RunSshTask(model, index, env, limits); });
}

void WriteLog(const TaskRunEnvironment &env, const QByteArray &lines)
{
    const std::optional<QString> failure = AppendToTaskRunLog(env.programFolder, lines);
    if (!failure)
        return;
    qWarning().noquote() << *failure;
    if (env.showMessage)
        env.showMessage(*failure);
}

TaskRunReport Refused(const TaskModel &model, int index, const TaskRunEnvironment &env, const QString &why)
{
    TaskRunReport refused = NotRun(model.Task(index), index, why);
    refused.refused = true;
    refused.taskFile = env.taskFile.toUtf8();
    WriteLog(env, StartRefusedLogLine(refused));
    return refused;
}

}  // namespace

TaskRunReport RunTaskFileTask(TaskModel &model, int index, const TaskRunEnvironment &env)
{
    const TaskFileLock lock(env.taskFile);
    if (!lock.held())
        return Refused(model, index, env, lock.failure());
    return RunTask(model, index, env);
}

TaskRunReport RunTask(TaskModel &model, int index, const TaskRunEnvironment &env)
{
    return RunTask(model, index, env, TaskRunLimits{});
}

TaskRunReport RunTask(TaskModel &model, int index, const TaskRunEnvironment &env, const TaskRunLimits &limits)
{
    const ATTask &task = model.Task(index);
    const bool started = task.UseTelnet ? model.StartTelnetRun(index) != nullptr : model.BeginSshRun(index);
    if (!started)
        return Refused(model, index, env, QStringLiteral("the previous run of the task is still under way"));
    // The run slot claimed above is given back however the run ends.
    const auto release = qScopeGuard([&model, index, telnet = task.UseTelnet] {
        if (telnet)
            model.EndTelnetRun(index);
        else
            model.EndSshRun(index);
    });
    TaskRunReport report =
        task.UseTelnet ? Reported(task, index, [&] { return RunTelnetTask(model, index, env, limits.telnet); })
                       : RunSsh(model, index, env, limits.ssh);
    report.taskFile = env.taskFile.toUtf8();
    // Mails go only once the device is done with: none can hold up or cut its reading.
    if (!env.stop.stop_requested()) {
        if (task.SendAlarm && !task.AlarmKeyword.isEmpty() && report.capture.contains(task.AlarmKeyword))
            report.alarm = MailAttempt{QDateTime::currentDateTime(), SendAlarmMail(task, env.smtpLimits)};
        if (task.MailChanges && report.stored && report.stored->status.done())
            report.changes = MailBackupChanges(task, report, env);
    }
    WriteLog(env, TaskRunLogLines(report));
    return report;
}
