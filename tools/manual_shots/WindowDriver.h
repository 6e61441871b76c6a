#pragma once

#include "UiCapture.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <stdexcept>
#include <string>

// Plays the user at the program's modal windows: each window the program
// shows modally is shown for real, handed to the next queued step, and closed
// with the result the step leaves. Messages are collected, never shown.
class WindowDriver {
public:
    // The next modal window must be a `Window`; `step` works it like a user.
    template <typename Window>
    void onNextWindow(std::function<void(Window &)> step)
    {
        answers_.answers.push_back([step = std::move(step)](QDialog &dialog) {
            auto *window = dynamic_cast<Window *>(&dialog);
            if (!window)
                throw std::runtime_error("unexpected window " + std::string(dialog.metaObject()->className()));
            ShowAndWait(dialog);
            step(*window);
            const int result = dialog.result();
            dialog.hide();
            return result;
        });
    }

    // Messages shown since the last call; throws when there are any, naming
    // `step`, because the walk expects none there.
    void expectNoMessages(const char *step);
    // The messages shown since the last call, now forgotten.
    QStringList takeMessages();
    // Throws naming `what` when the queued windows were not all shown.
    void expectAllWindowsShown(const char *what) const;

    // Waits with the event loop running until `condition` holds; throws naming
    // `what` after `seconds`.
    static void WaitUntil(const std::function<bool()> &condition, int seconds, const char *what);
    static void ShowAndWait(QWidget &window);

private:
    ModalAnswers answers_;
    MessageCapture messages_;
};
