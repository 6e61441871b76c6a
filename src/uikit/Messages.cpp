/*
 * Shows messages and questions in modal boxes, or hands them to a sink when one is set. Messages
 * and questions have separate sinks, each held in a function's static variable until it is
 * replaced. A sink that is set takes the place of the box completely, and for a question its
 * return value is the answer.
 */
#include "uikit/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace {

MessageSink &Sink()
{
    static MessageSink sink;
    return sink;
}

QuestionSink &Questions()
{
    static QuestionSink sink;
    return sink;
}

void Show(MessageKind kind, const QString &text)
{
    if (Sink()) {
        Sink()(kind, text);
        return;
    }
    QMessageBox box(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QApplication::applicationDisplayName(), text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace

void ShowMessage(const QString &text)
{
    Show(MessageKind::Plain, text);
}

void ShowErrorMessage(const QString &text)
{
    Show(MessageKind::Error, text);
}

void SetMessageSink(MessageSink sink)
{
    Sink() = std::move(sink);
}

int AskQuestion(const QString &text, const QStringList &answers)
{
    if (Questions())
        return Questions()(text, answers);
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    // Kept in the order of the answers, because the position of the clicked button in this list is
    // the result.
    std::vector<QPushButton *> buttons;
    for (const QString &answer : answers)
        buttons.push_back(box.addButton(answer, QMessageBox::AcceptRole));
    if (!buttons.empty()) {
        box.setDefaultButton(buttons.front());
        box.setEscapeButton(buttons.front());
    }
    box.exec();
    const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    // With the answers No and Yes, a click on Yes gives 1. Without answers no button can match,
    // and the result is 0.
    return chosen == buttons.end() ? 0 : static_cast<int>(chosen - buttons.begin());
}

void SetQuestionSink(QuestionSink sink)
{
    Questions() = std::move(sink);
}
