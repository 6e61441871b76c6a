#pragma once

#include <QString>

#include <functional>

// Every message the user reads goes through these two, so tests can capture them.
// A plain message box with an OK button.
void ShowMessage(const QString &text);
// The application's error display: an error's own message.
void ShowErrorMessage(const QString &text);

enum class MessageKind { Plain, Error };
using MessageSink = std::function<void(MessageKind, const QString &)>;
// Replaces the message boxes; an empty sink restores them.
void SetMessageSink(MessageSink sink);
