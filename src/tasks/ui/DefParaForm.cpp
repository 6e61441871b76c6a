/*
 * Turns the filled fields of a login form into a dialogue of expect and send lines, then marks the
 * shared recording as ended. Ok asks the draft for a new dialogue before it looks at the fields,
 * and closes the form once at least one line was added. Draft and recording belong to the caller
 * and are held by reference, so both must outlive the form's use. Both buttons empty the fields
 * before closing, since the same form can be shown again and would otherwise still hold the
 * passwords.
 */
#include "tasks/ui/DefParaForm.h"

#include "tasks/model/DialogueDraft.h"
#include "tasks/model/InteractionRecording.h"
#include "tasks/model/TaskModel.h"
#include "uikit/DialogPlacement.h"
#include "uikit/Messages.h"
#include "uikit/NamedWidget.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The style's own mask may be a dot; the password fields show stars.
const QString StarMask = QStringLiteral("lineedit-password-character: 42");

}  // namespace

// Binds the two references without calling into them. The widgets start without a parent; the
// layouts below make them children of their group box or of the form, which then deletes them.
TDefParaForm::TDefParaForm(DialogueDraft &draft, InteractionRecording &recording, QWidget *parent)
    : QDialog(parent),
      Logon(NamedWidget<QGroupBox>("Logon", QStringLiteral("Logon"))),
      UserName(NamedWidget<QLineEdit>("UserName")),
      Password(NamedWidget<QLineEdit>("Password")),
      UpCommand(NamedWidget<QLineEdit>("UpCommand")),
      PriUser(NamedWidget<QLineEdit>("PriUser")),
      PriPwd(NamedWidget<QLineEdit>("PriPwd")),
      ShowPwd(NamedWidget<QCheckBox>("ShowPwd", QStringLiteral("Show password character"))),
      Commands(NamedWidget<QGroupBox>("Commands", QStringLiteral("Commands"))),
      Command1(NamedWidget<QLineEdit>("Command1")),
      Command2(NamedWidget<QLineEdit>("Command2")),
      Command3(NamedWidget<QLineEdit>("Command3")),
      Ok(NamedWidget<QPushButton>("Ok", QStringLiteral("&Ok"))),
      Cancel(NamedWidget<QPushButton>("Cancel", QStringLiteral("&Cancel"))),
      draft_(draft),
      recording_(recording)
{
    setObjectName(QStringLiteral("DefParaForm"));
    setWindowTitle(QStringLiteral("Default Parameters"));
    for (QLineEdit *secret : {Password, PriPwd}) {
        secret->setEchoMode(QLineEdit::Password);
        secret->setStyleSheet(StarMask);
    }
    // Enter in a field builds nothing by itself.
    for (QPushButton *button : {Ok, Cancel}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a line
        // edit would click one of them.
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    connect(ShowPwd, &QCheckBox::toggled, this, &TDefParaForm::ShowPwdToggled);
    connect(Ok, &QPushButton::clicked, this, &TDefParaForm::BuildDefaultDialogue);
    connect(Cancel, &QPushButton::clicked, this, &TDefParaForm::CancelClick);

    auto *logonFields = new QFormLayout(Logon);
    logonFields->addRow(QStringLiteral("Username: "), UserName);
    logonFields->addRow(QStringLiteral("Password: "), Password);
    logonFields->addRow(QStringLiteral("Command:"), UpCommand);
    logonFields->addRow(QStringLiteral("Privileged Username: "), PriUser);
    logonFields->addRow(QStringLiteral("Privileged Password: "), PriPwd);
    logonFields->addRow(ShowPwd);
    auto *commandFields = new QFormLayout(Commands);
    commandFields->addRow(QStringLiteral("Command 1: "), Command1);
    commandFields->addRow(QStringLiteral("Command 2: "), Command2);
    commandFields->addRow(QStringLiteral("Command 3: "), Command3);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(Ok);
    buttonRow->addWidget(Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Logon);
    layout->addWidget(Commands);
    layout->addLayout(buttonRow);
    // A starting size: long commands may want a wider window.
    resize(360, 340);
}

void TDefParaForm::BuildDefaultDialogue()
{
    // A refusal returns before any field is emptied, so the user's input is still there when the
    // message is closed.
    ATCommand *dialogue = draft_.NewDialogue();
    if (!dialogue) {
        ShowMessage(TaskTableFullText());
        return;
    }
    // This bound on the number of lines is why the results of the appends below are dropped.
    static_assert(std::tuple_size_v<decltype(Fields())> <= ATCommand::Capacity, "every field's line fits");
    // With UserName, Password and Command1 filled, three lines are built. After the password's
    // append SendCount is 2, so bit 1 of SecretSends is set. Text is not trimmed: a field holding
    // one space still makes a line.
    for (const QLineEdit *field : Fields()) {
        if (field->text().isEmpty())
            continue;
        static_cast<void>(dialogue->AppendExpectString(ATCommand::WildcardExpect));
        static_cast<void>(dialogue->AppendSendString(field->text().toUtf8()));
        // The wildcard does not say it answers a password prompt: the field does.
        if (field == Password || field == PriPwd)
            dialogue->SecretSends.set(static_cast<std::size_t>(dialogue->SendCount - 1));
    }
    // The recording is not ended here, and the form stays open for another try.
    if (dialogue->SendCount == 0) {
        ShowMessage(QStringLiteral("Parameters null or error!"));
        return;
    }
    // Must follow the loop, which reads the texts out of these same fields.
    EmptyFields();
    recording_.InteractionEnded = true;
    accept();
}

void TDefParaForm::CancelClick()
{
    EmptyFields();
    reject();
}

void TDefParaForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnDesktop(*this);
}

// The order is the one in which the device is answered: login, then the privileged login, then the
// commands. EmptyFields walks the same list, so a new field must be added here, with the array
// size, to be both sent and cleared.
std::array<QLineEdit *, 8> TDefParaForm::Fields() const
{
    return {UserName, Password, UpCommand, PriUser, PriPwd, Command1, Command2, Command3};
}

// Changes the echo mode alone; the style sheet stays set, so the stars return when the box is
// unchecked.
void TDefParaForm::ShowPwdToggled(bool shown)
{
    for (QLineEdit *secret : {Password, PriPwd})
        secret->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
}

void TDefParaForm::EmptyFields()
{
    for (QLineEdit *field : Fields())
        field->clear();
    // Unchecking a checked box emits toggled, which runs ShowPwdToggled and masks both passwords
    // for the next opening.
    ShowPwd->setChecked(false);
}
