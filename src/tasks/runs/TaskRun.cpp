#include "tasks/runs/TaskRun.h"

#include "tasks/mail/AlarmMail.h"
#include "tasks/runs/MailBackupChanges.h"
#include "tasks/runs/TaskFileLock.h"
#include "tasks/runs/TaskRunLog.h"

#include <QDebug>

#include <exception>
#include <optional>

namespace {

const QString SshInitFailedText = QStringLiteral("SSH initialization failed!");

// The report of a start that ran no dialogue.
TaskRunReport NotRun(const TaskSpec &spec, const QString &why)
{
    TaskRunReport report;
    report.started = QDateTime::currentDateTime();
    report.taskNumber = spec.taskNumber;
    report.telnet = spec.task.UseTelnet;
    report.target = spec.task.TargetIp;
    report.database = spec.task.DbFileName;
    report.failure = why;
    return report;
}

// A runner that throws still leaves a report, and a line in the log, behind
// instead of ending the program from a run thread.
template <typename Runner>
TaskRunReport Reported(const TaskSpec &spec, Runner run)
{
    try {
        return run();
    } catch (const std::exception &error) {
        return NotRun(spec, QStringLiteral("the run ended with an error: ") + QString::fromUtf8(error.what()));
    }
}

TaskRunReport RunSsh(const TaskSpec &spec, const TaskRunEnvironment &env, const SshRunLimits &limits)
{
    if (!PrepareSshLibraryForRun()) {
        if (env.showMessage)
            env.showMessage(SshInitFailedText);
        TaskRunReport report = NotRun(spec, SshInitFailedText);
        report.endsSchedule = true;
        return report;
    }
    return Reported(spec, [&] { return RunSshTask(spec, env, limits); });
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

TaskRunReport Refused(const TaskSpec &spec, const TaskRunEnvironment &env, const QString &why)
{
    TaskRunReport refused = NotRun(spec, why);
    refused.refused = true;
    refused.taskFile = spec.taskFile.toUtf8();
    WriteLog(env, StartRefusedLogLine(refused));
    return refused;
}

}  // namespace

TaskRunReport RunTask(const TaskSpec &spec, TaskRunSlot slot, const TaskRunEnvironment &env,
                      const TaskRunLimits &limits)
{
    if (!slot.held())
        return Refused(spec, env, QStringLiteral("the previous run of the task is still under way"));
    // A task kept in a task file may be run by cron's run-tasks at the same
    // moment as by the window's scheduler: the file's lock keeps the two apart.
    std::optional<TaskFileLock> fileLock;
    if (!spec.taskFile.isEmpty()) {
        fileLock.emplace(spec.taskFile);
        if (!fileLock->held())
            return Refused(spec, env, fileLock->failure());
    }
    const ATTask &task = spec.task;
    TaskRunReport report = task.UseTelnet
                               ? Reported(spec, [&] { return RunTelnetTask(spec, env, limits.telnet); })
                               : RunSsh(spec, env, limits.ssh);
    report.taskFile = spec.taskFile.toUtf8();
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
