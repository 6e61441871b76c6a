#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <exception>
#include <memory>
#include <optional>

// The threads that windows start for work off the GUI thread (a search, a
// comparison, an audit). They delete themselves when done; the program joins
// those still running before its windows go, so none outlives what it works for.
namespace OffGuiThreads {
// Counts `thread` among them until it finishes. Call before it starts.
void Track(QThread *thread);
// Waits for every counted thread to finish; called on the GUI thread at exit.
void JoinAll();
// Counted threads not finished yet.
int Running();
}  // namespace OffGuiThreads

// Runs `work` on a counted thread of its own, then `done` with its result, or
// `failed` with the message of what it threw, on `context`'s thread through a
// queued call; neither runs once `context` is gone. The thread owns what
// `work` captured and deletes itself at its end.
template <typename Work, typename Done, typename Failed>
void RunOffGuiThread(QObject *context, Work work, Done done, Failed failed)
{
    struct Outcome {
        std::optional<decltype(work())> result;
        QString failure;
    };
    auto outcome = std::make_shared<Outcome>();
    QThread *worker = QThread::create([outcome, work = std::move(work)] {
        try {
            outcome->result.emplace(work());
        } catch (const std::exception &error) {
            outcome->failure = QString::fromUtf8(error.what());
        }
    });
    OffGuiThreads::Track(worker);
    // `finished` comes from the worker; with `context` as the receiver it arrives queued.
    QObject::connect(worker, &QThread::finished, context,
                     [outcome, done = std::move(done), failed = std::move(failed)]() mutable {
                         if (outcome->result)
                             done(std::move(*outcome->result));
                         else
                             failed(outcome->failure);
                     });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}
