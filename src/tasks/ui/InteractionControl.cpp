/*
 * Records a dialogue in a text field that is read-only to the user: an event filter takes the key
 * presses and changes the text in code, at its end. Enter hands the prompt line to the recording,
 * which stores into the draft and says what to show next. The same draft and recording are shared
 * with the default parameters form, which can build the dialogue instead. Keys are taken while the
 * field is enabled and the recording has not ended; a finished recording needs "I" or "D" to go
 * on.
 */
#include "tasks/ui/InteractionControl.h"

#include "tasks/model/TaskModel.h"
#include "tasks/ui/DefParaForm.h"
#include "uikit/Messages.h"
#include "uikit/Modal.h"
#include "uikit/NamedWidget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The caption is a single letter in a fixed square, so the tooltip has to tell what the button
// does.
QPushButton *SmallButton(const char *objectName, const QString &caption, const QString &hint)
{
    auto *button = NamedWidget<QPushButton>(objectName, caption);
    button->setFixedSize(25, 25);
    button->setToolTip(hint);
    return button;
}

// Text that a key types, as opposed to control characters such as Escape.
bool IsPrintable(const QString &text)
{
    // Split into code points so that a character outside the basic plane is tested whole, not as
    // two surrogates. The empty check is needed because all_of is true for no characters, and keys
    // such as Shift or the arrows carry no text.
    const QList<uint> characters = text.toUcs4();
    return !characters.isEmpty() &&
           std::all_of(characters.begin(), characters.end(), [](uint character) { return QChar::isPrint(character); });
}

QString DialogueFullText()
{
    return QStringLiteral("A dialogue holds at most %1 expect strings: this one is not stored. "
                          "Press \"C\" or \"I\" to record again.")
        .arg(ATCommand::Capacity);
}

QString NoDialogueText()
{
    return QStringLiteral("No dialogue of this task is being recorded: "
                          "press \"I\" to record one or \"D\" to build one.");
}

}  // namespace

InteractionControl::InteractionControl(const TaskModel &tasks, QWidget *parent)
    : QGroupBox(QStringLiteral("Interaction Control"), parent),
      IntCtl(NamedWidget<QPlainTextEdit>("IntCtl")),
      IBtn(SmallButton("IBtn", QStringLiteral("I"), QStringLiteral("Record the dialogue"))),
      CBtn(SmallButton("CBtn", QStringLiteral("C"), QStringLiteral("Clear the recording and start again"))),
      DBtn(SmallButton("DBtn", QStringLiteral("D"), QStringLiteral("Build the dialogue from default parameters"))),
      DefParaForm(new TDefParaForm(draft_, recording_, this)),
      draft_(tasks)
{
    setObjectName(QStringLiteral("InteractionControl"));
    // A disabled field stands for "not recording": CBtnClick and IntCtlKeyPress both test it.
    IntCtl->setEnabled(false);
    // The filter sees a key before the field does, which would ignore typing while read-only.
    IntCtl->installEventFilter(this);

    connect(IBtn, &QPushButton::clicked, this, &InteractionControl::IBtnClick);
    connect(CBtn, &QPushButton::clicked, this, &InteractionControl::CBtnClick);
    connect(DBtn, &QPushButton::clicked, this, &InteractionControl::DBtnClick);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(IBtn);
    buttons->addWidget(CBtn);
    buttons->addWidget(DBtn);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(IntCtl, 1);
    layout->addLayout(buttons);
}

void InteractionControl::IBtnClick()
{
    if (BeginRecording())
        IntCtl->setFocus();
}

// Restarts a recording under way and does nothing before the first one or after its end, where "I"
// starts anew.
void InteractionControl::CBtnClick()
{
    if (IntCtl->isEnabled() && !recording_.InteractionEnded)
        BeginRecording();
}

void InteractionControl::DBtnClick()
{
    // The form is accepted only after it has built at least one line, so a cancelled form leaves
    // the field as it was.
    if (ExecModal(*DefParaForm) != QDialog::Accepted)
        return;
    // A dialogue built there ends the recording; the field shows what the task will expect and send.
    if (const ATCommand *dialogue = draft_.DialogueBeingDefined())
        ShowDialogue(*dialogue);
}

void InteractionControl::ShowDialogue(const ATCommand &dialogue)
{
    IntCtl->setPlainText(recording_.Replay(dialogue));
    // Enabled so that a long dialogue scrolls, read-only so that it stays as it will be sent.
    IntCtl->setEnabled(true);
    // setReadOnly resets the interaction flags, so the flags must be set after it; they add
    // selecting by keyboard.
    IntCtl->setReadOnly(true);
    IntCtl->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

bool InteractionControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == IntCtl && event->type() == QEvent::KeyPress)
        return IntCtlKeyPress(static_cast<const QKeyEvent &>(*event));
    return QGroupBox::eventFilter(watched, event);
}

// True means the key is used up and the field never gets it; false leaves it to the field.
bool InteractionControl::IntCtlKeyPress(const QKeyEvent &event)
{
    if (!IntCtl->isEnabled() || recording_.InteractionEnded)
        return false;
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    const bool backspace = event.key() == Qt::Key_Backspace;
    // Shift+A counts as typing, Ctrl+C does not and reaches the field as a copy. Enter and
    // Backspace carry control characters, so they are told apart by key code above.
    const bool typing = !(event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && IsPrintable(event.text());
    // Moving the caret, selecting and copying stay the field's own; it is
    // read-only, so nothing else can change the prompts.
    if (!enter && !backspace && !typing)
        return false;
    // The user may have clicked or selected elsewhere. Moving the caret also drops the selection,
    // which Backspace would otherwise delete in place of the last character.
    MoveCaretToEnd();
    if (enter)
        IntCtlEnter();
    else if (backspace)
        IntCtlBackspace();
    else
        TypeAtEnd(event.text());
    return true;
}

// Starts over with a new dialogue in the draft, also when a recording is under way. When the draft
// refuses, the field and the recording stay untouched.
bool InteractionControl::BeginRecording()
{
    if (!draft_.NewDialogue()) {
        ShowMessage(TaskTableFullText());
        return false;
    }
    IntCtl->setEnabled(true);
    IntCtl->setPlainText(recording_.Begin());
    // Only the recording writes into the field; the caret stays visible for the user's place.
    IntCtl->setReadOnly(true);
    IntCtl->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // setPlainText leaves the caret at the start of the text.
    MoveCaretToEnd();
    return true;
}

void InteractionControl::IntCtlEnter()
{
    // The dialogue may be null, which the step reports as NoDialogue. In the two refused outcomes
    // the typed answer stays in the field.
    const InteractionRecording::EnterStep step = recording_.Enter(PromptLineText(), draft_.DialogueBeingDefined());
    switch (step.outcome) {
    case InteractionRecording::EnterOutcome::LineAdded:
        TypeAtEnd(QLatin1Char('\n') + step.line);
        break;
    case InteractionRecording::EnterOutcome::Ended:
        TypeAtEnd(QLatin1Char('\n') + step.line);
        // Disabling the field stops further keys and makes "C" idle.
        IntCtl->setEnabled(false);
        break;
    case InteractionRecording::EnterOutcome::DialogueFull:
        ShowMessage(DialogueFullText());
        break;
    case InteractionRecording::EnterOutcome::NoDialogue:
        ShowMessage(NoDialogueText());
        break;
    }
}

// Stops at the start of the answer, so the prompt itself cannot be erased. Relies on
// IntCtlKeyPress having moved the caret to the end.
void InteractionControl::IntCtlBackspace()
{
    // The prompt line is the last line, so the answer ends where the text ends.
    if (InteractionRecording::AnswerOf(PromptLineText()).isEmpty())
        return;
    QTextCursor cursor = IntCtl->textCursor();
    cursor.deletePreviousChar();
    IntCtl->setTextCursor(cursor);
}

void InteractionControl::TypeAtEnd(const QString &text)
{
    // textCursor returns a copy, so it is set back after the edit. Read-only holds back the user's
    // input, not edits made through a cursor.
    QTextCursor cursor = IntCtl->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    IntCtl->setTextCursor(cursor);
    IntCtl->ensureCursorVisible();
}

QString InteractionControl::PromptLineText() const
{
    // Block numbers start at 0, and each line break inserted by TypeAtEnd starts a new block, so
    // PromptLine must keep step with the lines shown. A number past the end gives an empty text.
    return IntCtl->document()->findBlockByNumber(recording_.PromptLine).text();
}

void InteractionControl::MoveCaretToEnd()
{
    IntCtl->moveCursor(QTextCursor::End);
}
