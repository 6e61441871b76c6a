/*
 * Keeps the walk in step with the program: collected messages, still unanswered windows and
 * conditions that do not come true in time all become exceptions naming the step.
 */
#include "WindowDriver.h"

#include <QDeadlineTimer>
#include <QTest>

void WindowDriver::expectNoMessages(const char *step)
{
    const QStringList shown = takeMessages();
    if (!shown.isEmpty())
        throw std::runtime_error(std::string(step) + ": the program said " + shown.join(" | ").toStdString());
}

QStringList WindowDriver::takeMessages()
{
    // Messages come before errors whatever order they appeared in, and both lists are emptied so
    // that the next step sees only its own.
    QStringList shown = messages_.messages + messages_.errors;
    messages_.messages.clear();
    messages_.errors.clear();
    return shown;
}

void WindowDriver::expectAllWindowsShown(const char *what) const
{
    if (!answers_.answers.empty())
        throw std::runtime_error(std::string(what) + ": a window the walk waited for was not shown (shown: "
                                 + answers_.shown.join(", ").toStdString() + ")");
}

void WindowDriver::WaitUntil(const std::function<bool()> &condition, int seconds, const char *what)
{
    QDeadlineTimer deadline(seconds * 1000);
    // The condition is tested before the deadline, so one that already holds returns at once, and
    // one that comes true during the last pause still counts.
    while (!condition()) {
        if (deadline.hasExpired())
            throw std::runtime_error(std::string("gave up waiting for ") + what);
        QTest::qWait(100);
    }
}

void WindowDriver::ShowAndWait(QWidget &window)
{
    window.show();
    window.raise();
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window))
        throw std::runtime_error("window not shown: " + window.windowTitle().toStdString());
}
