#pragma once

#include "tasks/model/DialogueDraft.h"
#include "tasks/model/InteractionRecording.h"

#include <QGroupBox>

class QKeyEvent;
class QPlainTextEdit;
class QPushButton;
class TDefParaForm;
class TaskModel;

// "Interaction Control": the field IntCtl works as a small console that asks
// for the expect and send strings of the dialogue being defined, line by line,
// until the user answers yes; "I" starts a recording, "C" starts a running one
// again, "D" builds a dialogue from default parameters instead. The field is
// empty and disabled until "I" is pressed.
class InteractionControl : public QGroupBox {
    Q_OBJECT
public:
    // `tasks` says whether the table has room for a new task's dialogue.
    explicit InteractionControl(const TaskModel &tasks, QWidget *parent = nullptr);

    // The dialogue being recorded or built here, which Confirm takes.
    DialogueDraft &Draft() { return draft_; }

    // "I": a new recording, with the focus in the field.
    void IBtnClick();
    // "C": a new recording, only while one is under way.
    void CBtnClick();
    // "D": shows "Default Parameters" modally; the dialogue built there is
    // shown as ShowDialogue shows it.
    void DBtnClick();
    // A dialogue shown as a recording of it that has ended, read-only, its
    // passwords masked; "I" records anew.
    void ShowDialogue(const ATCommand &dialogue);

    QPlainTextEdit *IntCtl;
    QPushButton *IBtn;
    QPushButton *CBtn;
    QPushButton *DBtn;
    TDefParaForm *DefParaForm;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // False when a recording is not running, so the field handles the key itself.
    bool IntCtlKeyPress(const QKeyEvent &event);
    bool BeginRecording();
    void IntCtlEnter();
    void IntCtlBackspace();
    void TypeAtEnd(const QString &text);
    QString PromptLineText() const;
    void MoveCaretToEnd();

    DialogueDraft draft_;
    InteractionRecording recording_;
};
