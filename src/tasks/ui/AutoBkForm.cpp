/*
 * Builds a wizard dialog of five pages and turns what its widgets hold into one task record. The
 * constructor makes the fields, the page builders lay them out and wire the choices that switch
 * other fields on or off, and Next and Back move through the stack by pageNumber_. Confirm starts
 * with an empty ATTask, lets the Take functions fill it from the widgets until one returns a
 * failure, and then hands it with the recorded dialogue to the task model and after that to a task
 * file. The optional index editing_ runs through the code: when set, by EditTask, Confirm replaces
 * that task instead of adding one, and showEvent leaves the start alone.
 */
#include "tasks/ui/AutoBkForm.h"

#include "confdb/BackupDatabase.h"
#include "confdb/DatabaseFolder.h"
#include "net/DeviceTarget.h"
#include "tasks/model/DateTimeText.h"
#include "tasks/model/StartMoments.h"
#include "tasks/files/TaskValidator.h"
#include "tasks/lasting/LastingTasks.h"
#include "tasks/model/TaskModel.h"
#include "tasks/ui/InteractionControl.h"
#include "tasks/ui/RadioGroup.h"
#include "uikit/DialogPlacement.h"
#include "uikit/Messages.h"
#include "uikit/NamedWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

// Must equal the number of pages the constructor adds to the stack. Pages are numbered from 1, so
// page 5 is the stack's index 4.
constexpr int PageCount = 5;

// The style's own mask may be a dot; the password fields show stars.
const QString StarMask = QStringLiteral("lineedit-password-character: 42");

// A field that does not apply is drawn in the button-shadow colour, one that
// does in the window colour, so the page shows at a glance what it still needs.
void SetFieldEnabled(QWidget &field, bool enabled)
{
    QPalette palette = field.palette();
    const QColor background = QApplication::palette().color(enabled ? QPalette::Base : QPalette::Dark);
    // A disabled field is painted from the Disabled group and one in an inactive window from the
    // Inactive group, so setting the colour for the active group alone would not show on a field
    // that was just switched off.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, background);
    field.setPalette(palette);
    field.setEnabled(enabled);
}

void SetFieldsEnabled(std::initializer_list<QWidget *> fields, bool enabled)
{
    for (QWidget *field : fields)
        SetFieldEnabled(*field, enabled);
}

// The range goes in before the value, because QSpinBox cuts a value to the range it has at that
// moment: with its default of 0 to 99, a port of 465 set first would end up as 99.
QSpinBox *NumberField(const char *objectName, int minimum, int maximum, int initial)
{
    auto *field = NamedWidget<QSpinBox>(objectName);
    field->setRange(minimum, maximum);
    field->setValue(initial);
    return field;
}

QLineEdit *SecretField(const char *objectName)
{
    auto *field = NamedWidget<QLineEdit>(objectName);
    field->setEchoMode(QLineEdit::Password);
    field->setStyleSheet(StarMask);
    return field;
}

// UTF-8 is the form in which the task holds its texts; EditTask turns them back with fromUtf8, so
// a name with umlauts survives a confirm and a later edit.
QByteArray Bytes(const QLineEdit &field)
{
    return field.text().toUtf8();
}

// The items of SecuritySelect, in order.
constexpr SmtpSecurity SecurityItems[] = {SmtpSecurity::StartTls, SmtpSecurity::Tls, SmtpSecurity::None};

SmtpSecurity ChosenSecurity(const QComboBox &select)
{
    // A combo box with nothing selected reports -1. That counts as item 0, STARTTLS, so the array
    // is not read before its first element.
    return SecurityItems[std::max(select.currentIndex(), 0)];
}

// The first whole minute after the moment: a start a person can still reach.
QDateTime NextWholeMinute(const QDateTime &moment)
{
    // Seconds are cut off first and then a whole minute is added: 10:15:42 becomes 10:15:00 and
    // then 10:16:00. A moment exactly on the minute moves on as well, 10:15:00 to 10:16:00, and
    // 23:59:30 gives 00:00:00 of the next day.
    return QDateTime(moment.date(), QTime(moment.time().hour(), moment.time().minute())).addSecs(60);
}

}  // namespace

// The widgets are made in the initialiser list, before any page is built, because a page's
// handlers reach fields of other pages. Members are initialised in the order of their declaration,
// where tasks_ comes after the widgets, so InteractionControl is given the parameter and not the
// member. Widgets made without a parent get one when their layout is installed on a page.
TAutoBkForm::TAutoBkForm(TaskModel &tasks, const QString &programFolder, std::function<QDateTime()> clock,
                         QWidget *parent)
    : QDialog(parent),
      Pages(NamedWidget<QStackedWidget>("Pages")),
      TaskSelect(new RadioGroup(
          "TaskSelect", QStringLiteral("Which task need to be performed automatically?"),
          {QStringLiteral("Backup configuration document to tftp server or perform automatic task"),
           QStringLiteral("Backup specified contents to the specified database")})),
      DbName(NamedWidget<QLineEdit>("DbName")),
      TimeSelect(new RadioGroup(
          "TimeSelect", QStringLiteral("Backup Schedule"),
          {QStringLiteral("Start backup at a specified time"),
           QStringLiteral("Start backup at the specified time, and loop execution after a period of time ")})),
      DatePicker(NamedWidget<QDateEdit>("DatePicker")),
      TimePicker(NamedWidget<QTimeEdit>("TimePicker")),
      HourIntEdit(NumberField("HourIntEdit", 0, 1000, 0)),
      // 0 minutes as well, so whole hours (a daily 24 h 0 min) can be typed.
      MinIntEdit(NumberField("MinIntEdit", 0, 59, 1)),
      MethodSelect(new RadioGroup("MethodSelect", QStringLiteral("Backup Method"),
                                  {QStringLiteral("Telnet"), QStringLiteral("Ssh")})),
      SSHAuth(NamedWidget<QGroupBox>("SSHAuth", QStringLiteral("SSH Authentication"))),
      SSHUser(NamedWidget<QLineEdit>("SSHUser")),
      SSHPwd(SecretField("SSHPwd")),
      Target(NamedWidget<QLineEdit>("Target")),
      Interaction(new InteractionControl(tasks)),
      AlarmSelect(new RadioGroup(
          "AlarmSelect", QStringLiteral("Alarm"),
          {QStringLiteral("None"), QStringLiteral("Mail to administrator when alarm is triggered")})),
      MailChangesBox(NamedWidget<QCheckBox>(
          "MailChangesBox", QStringLiteral("Mail the changes when the backup differs from the previous one"))),
      KWEdit(NamedWidget<QLineEdit>("KWEdit")),
      MailEdit(NamedWidget<QLineEdit>("MailEdit")),
      UserEdit(NamedWidget<QLineEdit>("UserEdit")),
      PWEdit(SecretField("PWEdit")),
      SenderEdit(NamedWidget<QLineEdit>("SenderEdit")),
      SMTPEdit(NamedWidget<QLineEdit>("SMTPEdit")),
      SmtpPortEdit(NumberField("SmtpPortEdit", 1, 65535, DefaultSmtpPort(SmtpSecurity::StartTls))),
      SecuritySelect(NamedWidget<QComboBox>("SecuritySelect")),
      VerifyCertBox(NamedWidget<QCheckBox>("VerifyCertBox", QStringLiteral("Verify the server's certificate"))),
      PlainPwdBox(NamedWidget<QCheckBox>("PlainPwdBox", QStringLiteral("Send the password without encryption"))),
      BackBtn(NamedWidget<QPushButton>("BackBtn", QStringLiteral("&Back"))),
      NextBtn(NamedWidget<QPushButton>("NextBtn", QStringLiteral("&Next"))),
      ConfirmBtn(NamedWidget<QPushButton>("ConfirmBtn", QStringLiteral("&Confirm"))),
      CancelBtn(NamedWidget<QPushButton>("CancelBtn", QStringLiteral("Cance&l"))),
      tasks_(tasks),
      programFolder_(programFolder),
      clock_(std::move(clock))
{
    setObjectName(QStringLiteral("AutoBkForm"));
    setWindowTitle(QStringLiteral("Automatic Task"));
    // A starting size: a long dialogue reads better in a bigger window.
    resize(600, 420);

    DatePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DatePicker->setCalendarPopup(true);
    TimePicker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // Needs clock_, which the initialiser list has set by now. It comes before the minimum width
    // is worked out below.
    PresetStart();
    // The calendar button's width is not in the size hint: leave the date room.
    DatePicker->setMinimumWidth(DatePicker->sizeHint().width() +
                                DatePicker->fontMetrics().horizontalAdvance(QStringLiteral("00")));

    // The order here is the page numbering that ShowPage relies on. A braced list is evaluated
    // from left to right, so AlarmPage runs last, when the handlers of the earlier pages are in
    // place.
    for (QWidget *page : {TaskKindPage(), SchedulePage(), MethodPage(), TargetPage(), AlarmPage()})
        Pages->addWidget(page);

    // Enter in a field or in the recording must not press a button.
    for (QPushButton *button : {BackBtn, NextBtn, ConfirmBtn, CancelBtn}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // The button states that belong to page 1. ShowPage does not touch the buttons, so code that
    // jumps to a page has to set them itself, as CancelBtnClick, LeaveEdit and EditTask do.
    BackBtn->setEnabled(false);
    ConfirmBtn->setEnabled(false);
    connect(BackBtn, &QPushButton::clicked, this, &TAutoBkForm::BackBtnClick);
    connect(NextBtn, &QPushButton::clicked, this, &TAutoBkForm::NextBtnClick);
    connect(ConfirmBtn, &QPushButton::clicked, this, &TAutoBkForm::ConfirmBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TAutoBkForm::CancelBtnClick);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    for (QPushButton *button : {BackBtn, NextBtn, ConfirmBtn, CancelBtn})
        buttonRow->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pages, 1);
    layout->addLayout(buttonRow);
    ShowPage(1);
}

QWidget *TAutoBkForm::TaskKindPage()
{
    auto *nameRow = new QFormLayout;
    nameRow->addRow(QStringLiteral("Database Name: "), DbName);
    SetFieldEnabled(*DbName, false);
    // This choice also reaches into the alarm page. MailChangesBox must be switched before
    // EnableMailFields runs, since MailsChanges asks whether that box is enabled; the other way
    // round the mail fields would follow the previous choice.
    TaskSelect->OnChoice([this](int item) {
        SetFieldEnabled(*DbName, item == 1);
        MailChangesBox->setEnabled(item == 1);
        EnableMailFields();
    });

    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(TaskSelect);
    layout->addLayout(nameRow);
    layout->addStretch(1);
    return page;
}

QWidget *TAutoBkForm::SchedulePage()
{
    SetFieldsEnabled({HourIntEdit, MinIntEdit}, false);
    // Switching the loop off disables the interval fields but keeps their numbers, so they are
    // back when the user changes their mind. TakeSchedule reads them only for a looping task.
    TimeSelect->OnChoice([this](int item) { SetFieldsEnabled({HourIntEdit, MinIntEdit}, item == 1); });

    auto *startRow = new QHBoxLayout;
    startRow->addWidget(DatePicker);
    startRow->addWidget(TimePicker);
    startRow->addStretch(1);
    auto *intervalRow = new QHBoxLayout;
    intervalRow->addWidget(HourIntEdit);
    intervalRow->addWidget(new QLabel(QStringLiteral("hours")));
    intervalRow->addWidget(MinIntEdit);
    intervalRow->addWidget(new QLabel(QStringLiteral("minutes")));
    intervalRow->addStretch(1);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Start at: "), startRow);
    fields->addRow(QStringLiteral("Interval: "), intervalRow);

    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(TimeSelect);
    layout->addLayout(fields);
    layout->addStretch(1);
    return page;
}

QWidget *TAutoBkForm::MethodPage()
{
    auto *fields = new QFormLayout(SSHAuth);
    fields->addRow(QStringLiteral("Username : "), SSHUser);
    fields->addRow(QStringLiteral("Password : "), SSHPwd);
    // Hidden, not emptied: a login typed for SSH is still there after a switch to Telnet and back.
    // TakeMethod does not copy it into a Telnet task.
    SSHAuth->setVisible(false);
    MethodSelect->OnChoice([this](int item) { SSHAuth->setVisible(item == 1); });

    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(MethodSelect);
    layout->addWidget(SSHAuth);
    layout->addStretch(1);
    return page;
}

QWidget *TAutoBkForm::TargetPage()
{
    auto *target = NamedWidget<QGroupBox>("BackupTarget", QStringLiteral("Backup Target"));
    auto *fields = new QFormLayout(target);
    fields->addRow(QStringLiteral("Target ip or hostname: "), Target);

    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(target);
    // The stretch factor gives the dialogue the height that is gained when the window grows, while
    // the target box keeps its own.
    layout->addWidget(Interaction, 1);
    return page;
}

QWidget *TAutoBkForm::AlarmPage()
{
    // Filled before SecurityChosen is connected below, as adding items to an empty combo box
    // selects the first one and would already run that slot. The order must match SecurityItems,
    // which is indexed by the selected row.
    SecuritySelect->addItems({QStringLiteral("STARTTLS (required)"), QStringLiteral("TLS from the start (smtps)"),
                              QStringLiteral("None (plain SMTP)")});
    VerifyCertBox->setChecked(true);
    // The starting state only; later choices of the task kind reach the box through the handler
    // set in TaskKindPage.
    MailChangesBox->setEnabled(TaskSelect->ItemIndex() == 1);
    EnableMailFields();
    AlarmSelect->OnChoice([this](int) { EnableMailFields(); });
    connect(MailChangesBox, &QCheckBox::toggled, this, &TAutoBkForm::EnableMailFields);
    connect(SecuritySelect, &QComboBox::currentIndexChanged, this, &TAutoBkForm::SecurityChosen);

    auto *serverRow = new QHBoxLayout;
    serverRow->addWidget(SMTPEdit, 1);
    serverRow->addWidget(new QLabel(QStringLiteral("Port: ")));
    serverRow->addWidget(SmtpPortEdit);
    auto *securityRow = new QHBoxLayout;
    securityRow->addWidget(SecuritySelect);
    securityRow->addWidget(VerifyCertBox);
    securityRow->addStretch(1);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Keyword: "), KWEdit);
    fields->addRow(QStringLiteral("Mail to: "), MailEdit);
    fields->addRow(QStringLiteral("Username: "), UserEdit);
    fields->addRow(QStringLiteral("Password: "), PWEdit);
    fields->addRow(QStringLiteral("Sender:  "), SenderEdit);
    fields->addRow(QStringLiteral("SMTP Server: "), serverRow);
    fields->addRow(QStringLiteral("Security: "), securityRow);
    fields->addRow(QString(), PlainPwdBox);

    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(AlarmSelect);
    layout->addWidget(MailChangesBox);
    layout->addLayout(fields);
    layout->addStretch(1);
    return page;
}

// A tick left in a disabled box does not count. If the user ticks it for a backup task and then
// picks the first task kind, the box stays ticked but this returns false, and no change mail is
// asked for.
bool TAutoBkForm::MailsChanges() const
{
    return MailChangesBox->isEnabled() && MailChangesBox->isChecked();
}

void TAutoBkForm::EnableMailFields()
{
    // Everything is worked out anew from the widgets' present state, so the handlers can call this
    // as often as they like. With the alarm off and change mail ticked, alarm is false and mail is
    // true: the server fields open while the keyword stays closed.
    const bool alarm = AlarmSelect->ItemIndex() == 1;
    const bool mail = alarm || MailsChanges();
    SetFieldEnabled(*KWEdit, alarm);
    SetFieldsEnabled({MailEdit, UserEdit, PWEdit, SenderEdit, SMTPEdit, SmtpPortEdit, SecuritySelect}, mail);
    // At most one of the two boxes below is enabled: the certificate box for an encrypted
    // connection, the password box for a plain one, and neither when no mail is to be sent.
    const bool plain = ChosenSecurity(*SecuritySelect) == SmtpSecurity::None;
    VerifyCertBox->setEnabled(mail && !plain);
    PlainPwdBox->setEnabled(mail && plain);
}

void TAutoBkForm::SecurityChosen()
{
    // A port the user typed stays; a default one follows the choice.
    const int port = SmtpPortEdit->value();
    // Only the number tells a default from a typed port. 2525 stays whatever is chosen, whereas a
    // 465 typed by hand counts as a default and changes when the user turns to STARTTLS.
    if (port == DefaultSmtpPort(SmtpSecurity::StartTls) || port == DefaultSmtpPort(SmtpSecurity::Tls))
        SmtpPortEdit->setValue(DefaultSmtpPort(ChosenSecurity(*SecuritySelect)));
    EnableMailFields();
}

void TAutoBkForm::PresetStart()
{
    // NextWholeMinute leaves no seconds or milliseconds, so the pickers can hold this value
    // exactly and PickedStart gives it back unchanged. The comparison in showEvent depends on
    // that.
    presetStart_ = NextWholeMinute(clock_());
    DatePicker->setDate(presetStart_.date());
    TimePicker->setTime(presetStart_.time());
}

QDateTime TAutoBkForm::PickedStart() const
{
    return QDateTime(DatePicker->date(), TimePicker->time());
}

// Sets the number and the visible page together so that they cannot drift apart. The number must
// lie between 1 and PageCount.
void TAutoBkForm::ShowPage(int number)
{
    pageNumber_ = number;
    Pages->setCurrentIndex(number - 1);
}

void TAutoBkForm::NextBtnClick()
{
    // The button is disabled on the last page, but the method is public and can be called without
    // it.
    if (pageNumber_ == PageCount)
        return;
    ShowPage(pageNumber_ + 1);
    // Back was switched off on page 1, so the step from 1 to 2 is the one that has to enable it.
    // The fields are not checked on the way; that waits for ConfirmBtnClick.
    if (pageNumber_ == 2)
        BackBtn->setEnabled(true);
    if (pageNumber_ == PageCount) {
        NextBtn->setEnabled(false);
        ConfirmBtn->setEnabled(true);
    }
}

void TAutoBkForm::BackBtnClick()
{
    if (pageNumber_ == 1)
        return;
    // Confirm is left as it is. Once page 5 has been reached it can be pressed on an earlier page
    // too, since it reads the widgets of the whole wizard whichever page shows.
    if (pageNumber_ == PageCount)
        NextBtn->setEnabled(true);
    ShowPage(pageNumber_ - 1);
    if (pageNumber_ == 1)
        BackBtn->setEnabled(false);
}

void TAutoBkForm::CancelBtnClick()
{
    // Puts back the page, the buttons and the dialogue, but not the other fields: target, login
    // and mail settings stay filled in for the next opening.
    ShowPage(1);
    Interaction->IntCtl->setEnabled(false);
    Interaction->Draft().DropDialogue();
    BackBtn->setEnabled(false);
    ConfirmBtn->setEnabled(false);
    NextBtn->setEnabled(true);
    // EndEdit is the counterpart of the BeginEdit in EditTask, so it is called just when an edit
    // is open.
    if (editing_) {
        editing_.reset();
        Interaction->Draft().EndEdit();
    }
    reject();
}

// Unlike CancelBtnClick this does not close the wizard, and without an open edit it returns at
// once, leaving the draft of a new task and its page untouched.
void TAutoBkForm::LeaveEdit()
{
    if (!editing_)
        return;
    editing_.reset();
    Interaction->Draft().EndEdit();
    Interaction->IntCtl->clear();
    ShowPage(1);
    BackBtn->setEnabled(false);
    ConfirmBtn->setEnabled(false);
    NextBtn->setEnabled(true);
}

// The index must be that of a task the table holds. Setting the radio buttons and boxes also runs
// their handlers, which bring the enabled states in line with the task.
void TAutoBkForm::EditTask(int index)
{
    const ATTask &task = tasks_.Task(index);
    TaskSelect->Item(task.RunOnly ? 0 : 1)->setChecked(true);
    // Takes off the three characters of ".db" that TakeTaskKind appended: "routers.db" is shown as
    // "routers". A run-only task has no database name, so nothing is cut there.
    DbName->setText(task.RunOnly ? QString() : QString::fromUtf8(task.DbFileName).chopped(3));
    TimeSelect->Item(task.LoopEnabled ? 1 : 0)->setChecked(true);
    DatePicker->setDate(DateOfText(task.StartDate));
    TimePicker->setTime(TimeOfText(task.StartTime));
    // A task without a loop has no interval stored, so the fields get the values the wizard was
    // built with, 0 hours and 1 minute.
    HourIntEdit->setValue(task.LoopEnabled ? task.LoopHours.toInt() : 0);
    MinIntEdit->setValue(task.LoopEnabled ? task.LoopMinutes.toInt() : 1);
    MethodSelect->Item(task.UseTelnet ? 0 : 1)->setChecked(true);
    SSHUser->setText(QString::fromUtf8(task.SshUser));
    SSHPwd->setText(QString::fromUtf8(task.SshPassword));
    Target->setText(QString::fromUtf8(task.TargetIp));
    AlarmSelect->Item(task.SendAlarm ? 1 : 0)->setChecked(true);
    MailChangesBox->setChecked(task.MailChanges);
    KWEdit->setText(QString::fromUtf8(task.AlarmKeyword));
    MailEdit->setText(QString::fromUtf8(task.AdminEmail));
    UserEdit->setText(QString::fromUtf8(task.SmtpUser));
    PWEdit->setText(QString::fromUtf8(task.SmtpPassword));
    SenderEdit->setText(QString::fromUtf8(task.MailSender));
    SMTPEdit->setText(QString::fromUtf8(task.SmtpServer));
    // The position in SecurityItems is the row in the list: Tls is found at position 1, which
    // selects the second item.
    SecuritySelect->setCurrentIndex(
        static_cast<int>(std::find(std::begin(SecurityItems), std::end(SecurityItems), task.MailSecurity) -
                         std::begin(SecurityItems)));
    // Has to follow the security choice. Changing that runs SecurityChosen, which may put in a
    // default port; set afterwards, the task's own port wins, even when it is the default of
    // another kind of connection.
    SmtpPortEdit->setValue(task.SmtpPort);
    VerifyCertBox->setChecked(task.VerifyCertificate);
    PlainPwdBox->setChecked(task.PlainPassword);
    Interaction->Draft().BeginEdit(index);
    Interaction->ShowDialogue(tasks_.Dialogue(index));
    // From here on showEvent no longer presets the pickers, so the task's own start stays in them
    // even if it has passed.
    editing_ = index;
    ShowPage(1);
    BackBtn->setEnabled(false);
    ConfirmBtn->setEnabled(false);
    NextBtn->setEnabled(true);
}

void TAutoBkForm::ConfirmBtnClick()
{
    // Checked before anything is created: a full table takes no further task.
    if (!editing_ && tasks_.HeldCount() == TaskModel::Capacity) {
        ShowMessage(TaskTableFullText());
        return;
    }
    // A new record for each try. What a step leaves out, such as the login of a Telnet task, keeps
    // ATTask's default and cannot come from an earlier try.
    ATTask task;
    std::optional<QString> failure = TakeTaskKind(task);
    if (!failure)
        failure = TakeSchedule(task);
    if (!failure && !task.RunOnly && !KeepsItsDatabase(task))
        failure = CreateDatabase();
    // TakeMethod goes before TakeTarget, which passes task.UseTelnet on to the check of the
    // target.
    if (!failure) {
        TakeMethod(task);
        failure = TakeTarget(task);
    }
    if (!failure && !Interaction->Draft().DialogueReady())
        failure = QStringLiteral("No command is ready to be sent!");
    if (!failure)
        failure = TakeMail(task);
    if (failure) {
        ShowMessage(*failure);
        return;
    }
    // Dereferenced only after DialogueReady has answered true above.
    const ATCommand &dialogue = *Interaction->Draft().DialogueBeingDefined();
    // For a new task the 0 is just a start value: ConfirmTask is given the address and reports the
    // task's place through it. For an edit this is the place being replaced.
    int index = editing_.value_or(0);
    // The model has the last word, whatever was checked before. On an outcome other than Confirmed
    // the wizard stays open with editing_ and the fields as they were, so the user can try again.
    switch (editing_ ? tasks_.ReplaceTask(index, task, dialogue) : tasks_.ConfirmTask(task, dialogue, &index)) {
    case ConfirmOutcome::Confirmed:
        Confirmed(index);
        return;
    case ConfirmOutcome::TableFull:
        ShowMessage(TaskTableFullText());
        return;
    case ConfirmOutcome::NoDialogue:
        ShowMessage(QStringLiteral("No command is ready to be sent!"));
        return;
    case ConfirmOutcome::Running:
        ShowMessage(TaskRunningText());
        return;
    }
}

bool TAutoBkForm::KeepsItsDatabase(const ATTask &task) const
{
    // The table still holds the old task here, as ReplaceTask comes later. Both names are compared
    // with their ".db", while ConfigDbPath is given the bare name. If the file has been removed
    // meanwhile this is false, and CreateDatabase is called for it.
    return editing_ && tasks_.Task(*editing_).DbFileName == task.DbFileName &&
           QFileInfo::exists(ConfigDbPath(programFolder_, DbName->text()));
}

void TAutoBkForm::Confirmed(int index)
{
    // The table holds the dialogue now: the next task starts without one.
    editing_.reset();
    Interaction->Draft().EndEdit();
    // Closed before the file is written: the task is in the table by now, so a failed save is
    // reported but does not bring the wizard back.
    accept();
    KeepInFile(index);
    // When the start passed while the target was looked up, the scheduler has
    // ended the schedule already: say that, as the monitor will show it.
    ShowMessage(tasks_.State(index) == TaskState::StartPassed ? StartPassedText() : FirstRunText(tasks_.Task(index)));
}

void TAutoBkForm::KeepInFile(int index)
{
    // An edited task that has a file is written to that same file. A new path would leave the old
    // version beside it, to be loaded as a second task.
    QString path = tasks_.TaskFile(index);
    if (path.isEmpty())
        path = NewTaskFilePath(programFolder_, tasks_.Task(index));
    if (const std::optional<QString> failure = SaveTaskFile(path, tasks_.Task(index), tasks_.Dialogue(index))) {
        ShowMessage(*failure + QStringLiteral("\nThe task runs as scheduled, but only until the program closes: "
                                             "it will not be loaded at the next start."));
        return;
    }
    // Set only after the save has succeeded, so a new task whose file could not be written is not
    // tied to a path.
    tasks_.SetTaskFile(index, path);
}

std::optional<QString> TAutoBkForm::TakeTaskKind(ATTask &task) const
{
    // A run-only task returns without a database name, even if text still stands in the disabled
    // field.
    task.RunOnly = TaskSelect->ItemIndex() == 0;
    if (task.RunOnly)
        return std::nullopt;
    // The name becomes a file name in the folder ConfDB: one that would leave
    // the folder, or name the default database, is refused before anything is
    // created.
    const QString name = DbName->text();
    if (name.isEmpty() || BackupDatabaseNameProblem(name))
        return QStringLiteral("Databass name null or error!");
    task.DbFileName = (name + QStringLiteral(".db")).toUtf8();
    return std::nullopt;
}

std::optional<QString> TAutoBkForm::CreateDatabase() const
{
    // The name comes from the field and not from the task, whose DbFileName already carries the
    // ".db". TakeTaskKind has checked the field by this time.
    switch (CreateBackupDatabase(programFolder_, DbName->text()).outcome) {
    case BackupDatabaseOutcome::Created:
        return std::nullopt;
    case BackupDatabaseOutcome::OpenFailed:
        return QStringLiteral("Database can not be created!");
    case BackupDatabaseOutcome::TableFailed:
        return QStringLiteral("Data table can not be created!");
    }
    return std::nullopt;
}

std::optional<QString> TAutoBkForm::TakeSchedule(ATTask &task) const
{
    task.LoopEnabled = TimeSelect->ItemIndex() == 1;
    task.StartDate = DateText(DatePicker->date());
    task.StartTime = TimeText(TimePicker->time());
    // The interval is stored as decimal text and only for a loop: 24 hours and 0 minutes become
    // "24" and "0".
    if (task.LoopEnabled) {
        task.LoopHours = QByteArray::number(HourIntEdit->value());
        task.LoopMinutes = QByteArray::number(MinIntEdit->value());
    }
    // Checked against the time of Confirm, so a start that lay ahead when the page was filled in
    // can be refused if the user took too long.
    return ScheduleProblem(task, clock_());
}

void TAutoBkForm::TakeMethod(ATTask &task) const
{
    task.UseTelnet = MethodSelect->ItemIndex() == 0;
    // An SSH run logs in with what the wizard held at Confirm, so defining the
    // next task cannot change this one's login.
    if (!task.UseTelnet) {
        task.SshUser = Bytes(*SSHUser);
        task.SshPassword = Bytes(*SSHPwd);
    }
}

std::optional<QString> TAutoBkForm::TakeTarget(ATTask &task) const
{
    const QByteArray typed = Bytes(*Target);
    // A host name may take up to the lookup limit to resolve.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Runs on the interface's thread, so the window does not respond meanwhile. Override cursors
    // are stacked: the one set above must be restored before either return, or the wait cursor
    // would stay.
    const Expected<QByteArray> target = TaskTarget(typed, task.UseTelnet);
    QApplication::restoreOverrideCursor();
    if (!target)
        return TargetRefusalMessage(QStringLiteral("Target ip error or null!"), typed, target.error());
    // The task takes what TaskTarget gave back, not the text as typed.
    task.TargetIp = *target;
    return std::nullopt;
}

std::optional<QString> TAutoBkForm::TakeMail(ATTask &task) const
{
    task.SendAlarm = AlarmSelect->ItemIndex() == 1;
    task.MailChanges = MailsChanges();
    // Without mail the remaining mail members keep their defaults, and whatever stands in the
    // disabled fields is neither stored nor checked.
    if (!task.SendAlarm && !task.MailChanges)
        return std::nullopt;
    // Each mail field's edit, and what is said when the field is wrong.
    const struct {
        MailField field;
        QLineEdit *edit;
        QString failure;
    } mailFields[] = {
        {MailField::AlarmKeyword, KWEdit, QStringLiteral("Keyword null or error!")},
        {MailField::Recipients, MailEdit, QStringLiteral("Mail recipient null or error!")},
        {MailField::SmtpUser, UserEdit, QStringLiteral("Username null or error!")},
        {MailField::SmtpPassword, PWEdit, QStringLiteral("Password null or error!")},
        {MailField::Sender, SenderEdit, QStringLiteral("Mail sender null or error!")},
        {MailField::SmtpServer, SMTPEdit, QStringLiteral("SMTP Server null or error!")},
    };
    // MailFieldValue names the member of ATTask that belongs to a field, so one loop can fill
    // them. The keyword is skipped for a task with change mail alone. This must come before
    // CheckMailFields, which examines the task and not the widgets.
    for (const auto &mailField : mailFields)
        if (mailField.field != MailField::AlarmKeyword || task.SendAlarm)
            task.*MailFieldValue(mailField.field) = Bytes(*mailField.edit);
    if (const std::optional<MailFieldProblem> problem = CheckMailFields(task))
        for (const auto &mailField : mailFields)
            if (mailField.field == problem->field)
                return mailField.failure;
    task.SmtpPort = static_cast<uint16_t>(SmtpPortEdit->value());
    task.MailSecurity = ChosenSecurity(*SecuritySelect);
    // Reads just the box that applies to the chosen connection; a tick left in the disabled one
    // must not reach the task.
    if (task.MailSecurity == SmtpSecurity::None)
        task.PlainPassword = PlainPwdBox->isChecked();
    else
        task.VerifyCertificate = VerifyCertBox->isChecked();
    // Judges the finished task, so the password, the security and the leave to send it in plain
    // form must have been set above.
    if (MailPasswordUnprotected(task))
        return QStringLiteral("The SMTP password would travel without encryption: choose STARTTLS or TLS, or tick "
                              "\"Send the password without encryption\".");
    return std::nullopt;
}

void TAutoBkForm::showEvent(QShowEvent *event)
{
    // A start the user has not chosen follows the clock: the preset of an
    // earlier opening has passed by now, or soon will.
    if (!editing_ && PickedStart() == presetStart_)
        PresetStart();
    QDialog::showEvent(event);
    CentreOnDesktop(*this);
}
