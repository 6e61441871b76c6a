#pragma once

#include <QString>
#include <QStringList>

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

// A question with one button per answer, the first being the default and what
// closing the box answers; returns the index of the answer chosen. Tests
// replace it as they replace the messages.
int AskQuestion(const QString &text, const QStringList &answers);
using QuestionSink = std::function<int(const QString &text, const QStringList &answers)>;
// Replaces the question boxes; an empty sink restores them.
void SetQuestionSink(QuestionSink sink);
