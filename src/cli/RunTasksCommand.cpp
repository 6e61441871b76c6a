/*
 * Runs many task files in parallel and prints one line for each as it ends. The command gathers
 * the paths and hands them to Fleet, which prepares each file on the calling thread and gives the
 * run itself a thread of its own. Finished runs come back through a locked queue; the calling
 * thread takes them out, prints them and counts them. Those counts give the exit status and the
 * closing summary.
 */
#include "cli/RunTasksCommand.h"

#include "cli/CommandHelp.h"
#include "cli/ProgramFolder.h"
#include "cli/RecordArguments.h"
#include "cli/TaskFileRun.h"
#include "tasks/files/TaskFolder.h"

#include <QDir>
#include <QFileInfo>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace {

constexpr int DefaultJobs = 16;
// Each run holds a socket and a database connection; far below the usual
// limit of open files.
constexpr int MostJobs = 256;

// The runs at once --jobs asks for; nothing when it names no count in range.
std::optional<int> JobCount(const QString &given)
{
    // Null means that --jobs was not given. An empty or unreadable value, 0 or 257 yields nothing,
    // and the caller makes a usage error of it.
    if (given.isNull())
        return DefaultJobs;
    bool isNumber = false;
    const int jobs = given.toInt(&isNumber);
    return isNumber && jobs >= 1 && jobs <= MostJobs ? std::optional(jobs) : std::nullopt;
}

QStringList TaskFilesIn(const QString &folder)
{
    QStringList files;
    const QDir dir(folder);
    // Subfolders are not searched. Sorting by name fixes the order in which the runs start.
    for (const QString &name : dir.entryList({QStringLiteral("*.task")}, QDir::Files, QDir::Name))
        files += dir.filePath(name);
    return files;
}

// What one task file came to: its line of output, and why when not complete.
struct Ended {
    QString outcome;
    QString line;
    int status = 0;
    QString message;
};

QString Line(const QStringList &fields)
{
    QStringList escaped;
    for (const QString &field : fields)
        escaped += ListField(field);
    return escaped.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

// The capture is left behind with the report: only the line outlives the run.
Ended FromReport(const QString &path, const TaskRunReport &report)
{
    const CliResult result = RunResult(report);
    // A refused run leaves the size column empty, which keeps it apart from a run that captured 0
    // bytes. The row has seven columns, and FromProblem has to fill the same number.
    const bool ran = !report.refused;
    return {OutcomeWord(report),
            Line({path, QString::fromUtf8(report.target), OutcomeWord(report), DatabaseName(report.database),
                  report.stored && report.stored->status.done() ? QString::fromUtf8(report.recordName) : QString(),
                  ran ? QString::number(report.capture.size()) : QString(), ChangeWord(report)}),
            result.status, result.error.isEmpty() ? QString() : path + QStringLiteral(": ") + result.error};
}

// A wrong file's message names it already; a database's does not.
Ended FromProblem(const QString &path, const TaskFileProblem &problem)
{
    // Status 2 only picks the wording here. Both kinds end with status 1, so one bad file among
    // many counts as a failed task and not as wrong usage of the command.
    const bool badFile = problem.status == 2;
    const QString outcome = badFile ? QStringLiteral("bad task file") : QStringLiteral("not started");
    return {outcome, Line({path, QString(), outcome, QString(), QString(), QString(), QString()}), 1,
            badFile ? problem.error : path + QStringLiteral(": ") + problem.error};
}

// Runs on threads of their own, at most `jobs` at once. Models are made and
// ended on this thread, which owns their timers; run threads only run.
class Fleet {
public:
    Fleet(QString folder, QString fallbackFolder, int jobs, int total)
        : folder_(std::move(folder)), fallbackFolder_(std::move(fallbackFolder)), jobs_(jobs), total_(total),
          showProgress_(::isatty(STDERR_FILENO) == 1)
    {
    }

    // With two jobs and three paths, the third starts once either of the first two has been
    // collected. Lines therefore come out in the order of ending, not of the paths.
    void run(const QStringList &paths)
    {
        for (const QString &path : paths) {
            // Counts only runs that have a thread. A file that start() reports as a problem takes
            // no place, so the loop goes straight on to the next path.
            while (static_cast<int>(running_.size()) >= jobs_)
                collect();
            start(path);
        }
        while (!running_.empty())
            collect();
        if (showProgress_)
            std::fputs("\r\033[K", stderr);
    }

    // A failed task (1) outranks a run with trouble beside it (3), and 0 needs both to be absent.
    int status() const
    {
        if (counts_.contains(1))
            return 1;
        return counts_.contains(3) ? 3 : 0;
    }

    QString summary() const
    {
        QStringList parts;
        // The map is sorted by outcome, which gives a steady order, for example "run-tasks: 3 task
        // files: 1 bad task file, 2 not started".
        for (const auto &[outcome, count] : outcomes_)
            parts += QStringLiteral("%1 %2").arg(count).arg(outcome);
        // These runs are already in the outcome counts above, so the numbers can add up to more
        // than the total.
        if (const auto trouble = counts_.find(3); trouble != counts_.end())
            parts += QStringLiteral("%1 with a mail or comparison that failed").arg(trouble->second);
        return QStringLiteral("run-tasks: %1 task files: %2").arg(total_).arg(parts.isEmpty() ? QStringLiteral("none")
                                                                                             : parts.join(", "));
    }

private:
    // The order of the members matters: the thread is destroyed first, and its destructor joins,
    // so `ready` outlives the run that uses it.
    struct Run {
        ReadyTaskFile ready;
        std::jthread thread;
    };

    void start(const QString &path)
    {
        const TaskFileResult read = ReadTaskFile(path);
        if (!read.task)
            return report(FromProblem(path, BadTaskFile(path, read.problem)));
        auto ready = ReadyTaskFileRun(path, *read.task, folder_, prepared_);
        if (const auto *problem = std::get_if<TaskFileProblem>(&ready))
            return report(FromProblem(path, *problem));
        const int id = nextId_++;
        // The thread keeps a reference to this entry's `ready`. A std::map leaves its entries in
        // place when others are added or erased, which a vector would not. The entry is filled
        // before the thread starts.
        Run &run = running_[id];
        run.ready = std::move(std::get<ReadyTaskFile>(ready));
        run.thread = std::jthread([this, id, path, &ready = run.ready] {
            // The run is done without the lock, which is held only to queue the result, so runs do
            // not wait for each other.
            Ended ended = FromReport(path, RunReadyTaskFile(ready, folder_, fallbackFolder_));
            const std::lock_guard lock(endedLock_);
            ended_.emplace_back(id, std::move(ended));
            endedSignal_.notify_one();
        });
        showProgress();
    }

    // Waits for a run to end, reports it and ends its thread.
    void collect()
    {
        // To be called only while a run is still open: with none left, nothing would ever fill the
        // queue and this would wait forever.
        std::unique_lock lock(endedLock_);
        endedSignal_.wait(lock, [this] { return !ended_.empty(); });
        auto [id, ended] = std::move(ended_.front());
        ended_.pop_front();
        // Released before the join and the printing, so that other runs can hand in their results
        // meanwhile.
        lock.unlock();
        running_.erase(id);  // joins the thread
        report(ended);
    }

    // Called on the thread that owns the Fleet only, so the counters and both output streams need
    // no lock.
    void report(const Ended &ended)
    {
        // Clears the progress line first, because on a terminal the message and the row would
        // otherwise be written onto it.
        if (showProgress_)
            std::fputs("\r\033[K", stderr);
        if (!ended.message.isEmpty())
            std::fputs((ended.message + QLatin1Char('\n')).toUtf8().constData(), stderr);
        std::fputs(ended.line.toUtf8().constData(), stdout);
        // Flushed for each row, so that a reader on a pipe sees it at once and the progress line
        // is drawn after it.
        std::fflush(stdout);
        ++done_;
        ++outcomes_[ended.outcome];
        ++counts_[ended.status];
        showProgress();
    }

    void showProgress()
    {
        if (!showProgress_)
            return;
        std::fprintf(stderr, "\r\033[Krun-tasks: %d of %d ended, %d running, %d failed", done_, total_,
                     static_cast<int>(running_.size()), counts_.contains(1) ? counts_.at(1) : 0);
        std::fflush(stderr);
    }

    const QString folder_;
    const QString fallbackFolder_;
    const int jobs_;
    const int total_;
    const bool showProgress_;
    PreparedDatabases prepared_;
    // run() empties this map before it returns. The queue and its lock are declared later and so
    // destroyed earlier, which would leave a thread still running without them.
    std::map<int, Run> running_;
    int nextId_ = 0;
    int done_ = 0;
    std::map<QString, int> outcomes_;
    std::map<int, int> counts_;  // by status
    std::mutex endedLock_;
    std::condition_variable endedSignal_;
    // The only data that run threads change; endedLock_ guards it.
    std::deque<std::pair<int, Ended>> ended_;
};

}  // namespace

CliResult RunRunTasksCommand(const QStringList &arguments, const QString &programFolder)
{
    const auto parsed = ParseRecordArguments(arguments, programFolder, {QStringLiteral("--jobs")});
    if (!parsed)
        return CliResult::usage(UsageError(QStringLiteral("run-tasks"), parsed.problem()));
    const std::optional<int> jobs = JobCount(parsed->jobs);
    if (!jobs)
        return CliResult::usage(UsageError(
            QStringLiteral("run-tasks"),
            QStringLiteral("--jobs needs a number from 1 to %1, not \"%2\"").arg(MostJobs).arg(parsed->jobs)));
    if (!QFileInfo(parsed->folder).isDir())
        return CliResult::usage(QStringLiteral("%1: no such program folder").arg(parsed->folder));
    QStringList paths;
    // Without names the folder's own task folder is used, and it has to exist. An existing one
    // without task files is fine: the summary then says "none".
    if (parsed->positionals.isEmpty()) {
        const QString tasks = TasksFolder(parsed->folder);
        if (!QFileInfo(tasks).isDir())
            return CliResult::usage(QStringLiteral("%1: no such folder").arg(tasks));
        paths = TaskFilesIn(tasks);
    }
    // A folder stands for the task files in it. Anything else is kept as given, so a wrong path
    // becomes a row of its own instead of stopping the rest.
    for (const QString &path : parsed->positionals)
        paths += QFileInfo(path).isDir() ? TaskFilesIn(path) : QStringList{path};

    PrepareProgramFolder(parsed->folder);
    Fleet fleet(parsed->folder, programFolder, *jobs, static_cast<int>(paths.size()));
    fleet.run(paths);
    // The rows have been printed already, so the output stays empty and the summary goes out as
    // the message, also when the status is 0.
    return {fleet.status(), {}, fleet.summary()};
}
