#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <exception>
#include <memory>
#include <optional>

// Runs `work` on a thread of its own, then `done` with its result, or `failed`
// with the message of what it threw, on `context`'s thread through a queued
// call; neither runs once `context` is gone. The thread owns what `work`
// captured and deletes itself at its end.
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
