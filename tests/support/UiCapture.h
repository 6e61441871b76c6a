#pragma once

#include "uikit/Choosers.h"
#include "uikit/Messages.h"
#include "uikit/Modal.h"

#include <QDialog>
#include <QStringList>

#include <deque>
#include <functional>

// Captures every user message while alive.
class MessageCapture {
public:
    MessageCapture()
    {
        SetMessageSink([this](MessageKind kind, const QString &text) {
            (kind == MessageKind::Error ? errors : messages) << text;
        });
    }
    ~MessageCapture() { SetMessageSink({}); }

    QStringList messages;
    QStringList errors;
};

// Answers modal dialogs while alive: each showing calls the next queued answer,
// or returns Rejected when none is queued. Records the class names shown.
class ModalAnswers {
public:
    using Answer = std::function<int(QDialog &)>;

    ModalAnswers()
    {
        SetModalHandler([this](QDialog &dialog) {
            shown << QString::fromLatin1(dialog.metaObject()->className());
            if (answers.empty())
                return static_cast<int>(QDialog::Rejected);
            Answer answer = std::move(answers.front());
            answers.pop_front();
            return answer(dialog);
        });
    }
    ~ModalAnswers() { SetModalHandler({}); }

    std::deque<Answer> answers;
    QStringList shown;
};

// Answers questions while alive: each asking calls the next queued answer, or
// gives the first answer offered when none is queued. Records what was asked.
class QuestionAnswers {
public:
    using Answer = std::function<int(const QStringList &offered)>;

    QuestionAnswers()
    {
        SetQuestionSink([this](const QString &text, const QStringList &offered) {
            asked << text;
            this->offered << offered;
            if (answers.empty())
                return 0;
            Answer answer = std::move(answers.front());
            answers.pop_front();
            return answer(offered);
        });
    }
    ~QuestionAnswers() { SetQuestionSink({}); }

    std::deque<Answer> answers;
    QStringList asked;
    QList<QStringList> offered;
};

// File and colour choosers that give queued answers (empty: cancelled).
class ScriptedChoosers : public Choosers {
public:
    ScriptedChoosers() { SetChoosers(this); }
    ~ScriptedChoosers() override { SetChoosers(nullptr); }

    QString openFileName(QWidget *, const QString &title, const QString &filter) override
    {
        titles << title;
        filters << filter;
        return files.empty() ? QString() : takeFront(files);
    }
    QString saveFileName(QWidget *, const QString &title, const QString &filter) override
    {
        return openFileName(nullptr, title, filter);
    }
    std::optional<QColor> color(QWidget *, const QColor &initial) override
    {
        initialColors.push_back(initial);
        if (colors.empty())
            return std::nullopt;
        auto chosen = colors.front();
        colors.pop_front();
        return chosen;
    }

    std::deque<QString> files;
    std::deque<std::optional<QColor>> colors;
    QStringList titles;
    QStringList filters;
    std::vector<QColor> initialColors;

private:
    static QString takeFront(std::deque<QString> &queue)
    {
        QString front = queue.front();
        queue.pop_front();
        return front;
    }
};
