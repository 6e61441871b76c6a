// The wizard "Automatic Task": its pages, its Confirm and what it leaves in
// the task table and on disk. Runs in a network namespace of its own, where a
// host name that is not in /etc/hosts fails to resolve at once.
#include "UiCapture.h"

#include "confdb/BackupDatabase.h"
#include "confdb/DatabaseFolder.h"
#include "tasks/model/DateTimeText.h"
#include "tasks/model/TaskModel.h"
#include "tasks/schedule/TaskScheduler.h"
#include "tasks/ui/AutoBkForm.h"
#include "tasks/ui/DefParaForm.h"
#include "tasks/ui/InteractionControl.h"
#include "tasks/ui/RadioGroup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>

// Failures show texts as text.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The seconds are not zero, so the next whole minute, 14:04:00, lies 53 seconds ahead and a start
// one second earlier, 14:03:06, is already past on the same day.
const QDateTime ProgramStart(QDate(2026, 12, 15), QTime(14, 3, 7));
// Said() drops the messages that begin with this text, so it has to match the start of the
// wizard's success message word for word.
const QString FirstRunPrefix = QStringLiteral("The task will first run at ");

// A wizard over an empty task table and a program folder with an empty ConfDB.
class AutoBkFormTest : public ::testing::Test {
protected:
    // The wizard is a member and so already constructed when this runs: ConfDB appears after its
    // constructor but before a test body. A failed ASSERT here makes gtest skip the test body.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("ConfDB")));
    }

    // Through the page's "D": one line that awaits any text and sends `command`.
    void BuildDialogue(const QString &command = QStringLiteral("show running-config"))
    {
        // The command has to be in Command1 before the dialogue is built from it. The finished
        // dialogue sits in the wizard's draft until a Confirm that succeeds takes it, so a test
        // that confirms several tasks calls this again for the next one.
        wizard.Interaction->DefParaForm->Command1->setText(command);
        wizard.Interaction->DefParaForm->BuildDefaultDialogue();
    }

    // Walks with the real buttons, so the enabling rules of the wizard apply on the way. The page
    // must be from 1 to 5: at either end the button is disabled, a click on it does nothing, and
    // the loop would not end. From page 1 to page 5 takes four clicks on Next.
    void GoToPage(int page)
    {
        while (wizard.PageNumber() < page)
            wizard.NextBtn->click();
        while (wizard.PageNumber() > page)
            wizard.BackBtn->click();
    }

    // A storage task over SSH, looping, with an alarm: every check passes.
    void FillValidTask()
    {
        // Item 1 is the task that stores its output and needs a database name; item 0 is the
        // run-only task.
        wizard.TaskSelect->Item(1)->click();
        wizard.DbName->setText(QStringLiteral("Backups"));
        // Item 1 turns looping on, which makes the interval of 2 hours 30 minutes count. The start
        // pickers are not touched here, so they keep the preset or whatever the test chose.
        wizard.TimeSelect->Item(1)->click();
        wizard.HourIntEdit->setValue(2);
        wizard.MinIntEdit->setValue(30);
        // Item 1 is SSH, item 0 Telnet. Tests that want Telnet click item 0 afterwards and leave
        // the SSH user and password filled in.
        wizard.MethodSelect->Item(1)->click();
        wizard.SSHUser->setText(QStringLiteral("backup"));
        wizard.SSHPwd->setText(QStringLiteral("s3cret"));
        wizard.Target->setText(QStringLiteral("10.0.0.7"));
        BuildDialogue();
        // Item 1 switches the alarm on. The transport choices of the mail are left as the wizard
        // presets them, and the tests rely on those presets: STARTTLS, port 25, certificate
        // checked.
        wizard.AlarmSelect->Item(1)->click();
        wizard.KWEdit->setText(QStringLiteral("down"));
        wizard.MailEdit->setText(QStringLiteral("admin@example.com"));
        wizard.UserEdit->setText(QStringLiteral("mailer"));
        wizard.PWEdit->setText(QStringLiteral("mailpw"));
        wizard.SenderEdit->setText(QStringLiteral("tessaly@example.com"));
        wizard.SMTPEdit->setText(QStringLiteral("smtp.example.com"));
        // Confirm stays disabled until page 5 has been reached once, and a click on a disabled
        // button does nothing. Without this step a test would see neither a message nor a task.
        GoToPage(5);
    }

    // The messages but those saying when a confirmed task will first run.
    QStringList Said() const
    {
        // Works on a copy, so captured.messages keeps the first-run messages for the tests that
        // compare them.
        QStringList said = captured.messages;
        said.removeIf([](const QString &message) { return message.startsWith(FirstRunPrefix); });
        return said;
    }

    QString ConfDbFolder() const { return ConfigDbFolder(folder.path()); }
    QStringList ConfDbEntries() const
    {
        // Lists files and folders alike, but no hidden ones. A ConfDB folder that does not exist
        // gives an empty list as well.
        return QDir(ConfDbFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    }

    // The order of these members matters. The wizard's initialiser uses folder, now and tasks, so
    // they must be declared before it; in the reverse order of destruction the wizard then goes
    // before the table and the clock it refers to.
    QTemporaryDir folder;
    // The wizard's clock: the program has just started, so the pickers' start lies ahead.
    QDateTime now = ProgramStart;
    TaskModel tasks;
    // The clock reads now at the moment of the call, so a test moves the wizard's time by
    // assigning to now. The lambda holds this, which is fine because the fixture outlives its own
    // member.
    TAutoBkForm wizard{tasks, folder.path(), [this] { return now; }};
    MessageCapture captured;
};

// Expected as the whole message, so a change of the wizard's wording has to be repeated here.
const QString StartPassedMessage = QStringLiteral("The start time has already passed: choose a later start time.");
const QString IntervalMessage = QStringLiteral("The interval must be at least one minute.");

// One way of leaving a field wrong.
using Fault = std::function<void(TAutoBkForm &, TaskModel &, const QString &programFolder)>;

// Takes a pointer to a member instead of a widget because the table of cases is built without a
// wizard. The field is looked up when the fault is applied to the wizard of the running test.
Fault Empty(QLineEdit *TAutoBkForm::*field)
{
    return [field](TAutoBkForm &wizard, TaskModel &, const QString &) { (wizard.*field)->clear(); };
}

// Keeps the pointer to the text and does not copy it, so the text must outlive the fault. String
// literals, as used in the table, do.
Fault Typed(QLineEdit *TAutoBkForm::*field, const char *text)
{
    return [field, text](TAutoBkForm &wizard, TaskModel &, const QString &) {
        (wizard.*field)->setText(QString::fromUtf8(text));
    };
}

// The items of SecuritySelect.
constexpr int StartTlsItem = 0;
// These numbers go to setCurrentIndex, so they must follow the order of the items in the combo
// box. Item 0 is the one a new wizard shows.
constexpr int TlsItem = 1;
constexpr int PlainSmtpItem = 2;
// Shown when plain SMTP is chosen, an SMTP password is given and the user has not ticked the box
// that allows it.
const QString PlainPasswordMessage = QStringLiteral(
    "The SMTP password would travel without encryption: choose STARTTLS or TLS, or tick \"Send the password "
    "without encryption\".");

// Leaves PlainPwdBox unticked, which is what makes the choice fail. The same choice with the box
// ticked is accepted, as the MailTransport case PlainSmtpWithTheUsersLeave shows.
const Fault PlainSmtp = [](TAutoBkForm &wizard, TaskModel &, const QString &) {
    wizard.SecuritySelect->setCurrentIndex(PlainSmtpItem);
};

const Fault NoConfDbFolder = [](TAutoBkForm &, TaskModel &, const QString &programFolder) {
    // rmdir removes only an empty folder, which ConfDB is after SetUp; combined with
    // BackupDataExists before it, this would fail. The ASSERT leaves just this lambda, and the
    // test goes on with its failure recorded.
    ASSERT_TRUE(QDir(programFolder).rmdir(QStringLiteral("ConfDB")));
};
const Fault BackupDataExists = [](TAutoBkForm &, TaskModel &, const QString &programFolder) {
    // The name must be the one FillValidTask types, Backups. With another name Confirm would find
    // no data in its way and succeed.
    ASSERT_EQ(CreateBackupDatabase(programFolder, QStringLiteral("Backups")).outcome, BackupDatabaseOutcome::Created);
};
const Fault BadTargetPort = [](TAutoBkForm &wizard, TaskModel &, const QString &) {
    // Port 0 lies just below the valid range of 1 to 65535, and the address in front of it is
    // good, so the port is the one thing wrong.
    wizard.Target->setText(QStringLiteral("10.0.0.1:0"));
};
// inet_addr would take the address and ignore what follows the blank.
const Fault TextAfterTheAddress = [](TAutoBkForm &wizard, TaskModel &, const QString &) {
    wizard.Target->setText(QStringLiteral("10.0.0.1 core-sw"));
};
const Fault NoDialogue = [](TAutoBkForm &wizard, TaskModel &, const QString &) {
    // Takes back what BuildDialogue put into the draft, leaving the form as it is before anything
    // has been recorded.
    wizard.Interaction->Draft().DropDialogue();
};
// A second before the wizard's clock.
const Fault StartPassed = [](TAutoBkForm &wizard, TaskModel &, const QString &) {
    // Counts from ProgramStart because a fault does not get the fixture's clock. It holds as long
    // as the test has not moved now.
    wizard.DatePicker->setDate(ProgramStart.date());
    wizard.TimePicker->setTime(ProgramStart.time().addSecs(-1));
};
const Fault NoInterval = [](TAutoBkForm &wizard, TaskModel &, const QString &) {
    // Zero minutes alone is no fault, since 24 hours 0 minutes is a valid interval. Both fields
    // have to be zero to fall below one minute.
    wizard.HourIntEdit->setValue(0);
    wizard.MinIntEdit->setValue(0);
};
// The change mail instead of the alarm: the keyword no longer counts.
const Fault ChangeMailOnly = [](TAutoBkForm &wizard, TaskModel &, const QString &) {
    wizard.AlarmSelect->Item(0)->click();
    // The box starts unticked, so this click ticks it; applying the fault twice would untick it
    // again. The box is enabled because FillValidTask chose a task that stores.
    wizard.MailChangesBox->click();
    wizard.KWEdit->clear();
};

// One row of the table: the faults are applied to a valid form in the order given, and the message
// is the complete text Confirm must show. The name becomes part of the test's name, so it must be
// unique and consist of letters, digits and underscores.
struct ValidationCase {
    std::string name;
    std::vector<Fault> faults;
    QString message;
};

// Lets gtest print the case by its name in failures and test lists. Without it gtest would print
// the bytes of the struct.
void PrintTo(const ValidationCase &c, std::ostream *out)
{
    *out << c.name;
}

// Takes the parameter through WithParamInterface and not TestWithParam, because the fixture
// already derives from testing::Test and a second such base would be ambiguous.
class ConfirmValidation : public AutoBkFormTest, public ::testing::WithParamInterface<ValidationCase> {};

// Starts from a form that passes and then breaks single fields, so the message can only stem from
// the listed faults. With several faults the test also fixes which check comes first.
TEST_P(ConfirmValidation, ShowsTheFirstFailureOnlyAndAddsNoTask)
{
    FillValidTask();
    for (const Fault &fault : GetParam().faults)
        fault(wizard, tasks, folder.path());
    // Opened after the faults, so that isVisible below proves Confirm left the window open.
    // Opening presets a start only where none was chosen, so the past start of StartPassed
    // survives it.
    wizard.show();

    wizard.ConfirmBtn->click();

    // Comparing the whole list also fails when a second message follows the first.
    EXPECT_EQ(Said(), QStringList{GetParam().message});
    EXPECT_EQ(tasks.TaskCount(), 0);
    EXPECT_TRUE(wizard.isVisible());
    // A refusal must not move the user to the page of the faulty field.
    EXPECT_EQ(wizard.PageNumber(), 5);
}

// The cases with several faults chain up to one order of checks: database name, start, interval,
// creation of the database, target, dialogue, keyword, recipient, user, password, sender, server,
// plain password. Most name the later fault first, so the result cannot come from the order of
// application. Start and interval precede the database because a task refused for them must leave
// no file. The change mail goes through the same mail checks, without the keyword. A new check
// needs a case for itself and one with each neighbour.
INSTANTIATE_TEST_SUITE_P(
    AutoBkForm, ConfirmValidation,
    ::testing::Values(
        ValidationCase{"EmptyDatabaseName", {Empty(&TAutoBkForm::DbName)}, "Databass name null or error!"},
        ValidationCase{"DatabaseNameBeforeEverythingElse",
                       {Empty(&TAutoBkForm::DbName), Empty(&TAutoBkForm::Target), NoDialogue,
                        Empty(&TAutoBkForm::KWEdit)},
                       "Databass name null or error!"},
        ValidationCase{"DatabaseNameBeforeStart", {Empty(&TAutoBkForm::DbName), StartPassed},
                       "Databass name null or error!"},
        ValidationCase{"StartPassed", {StartPassed}, StartPassedMessage},
        ValidationCase{"StartBeforeInterval", {NoInterval, StartPassed}, StartPassedMessage},
        ValidationCase{"NoInterval", {NoInterval}, IntervalMessage},
        ValidationCase{"StartBeforeTheDatabase", {StartPassed, BackupDataExists}, StartPassedMessage},
        ValidationCase{"IntervalBeforeTheDatabase", {NoInterval, NoConfDbFolder}, IntervalMessage},
        ValidationCase{"NoDatabaseFolder", {NoConfDbFolder}, "Database can not be created!"},
        ValidationCase{"DatabaseAlreadyHoldsBackupData", {BackupDataExists}, "Data table can not be created!"},
        ValidationCase{"DatabaseBeforeTarget", {BackupDataExists, Empty(&TAutoBkForm::Target)},
                       "Data table can not be created!"},
        ValidationCase{"EmptyTarget", {Empty(&TAutoBkForm::Target)}, "Target ip error or null!"},
        ValidationCase{"BadTargetPort", {BadTargetPort},
                       "Target ip error or null!\n\nThe port \"0\" is not a number from 1 to 65535."},
        ValidationCase{"TextAfterTheTargetAddress", {TextAfterTheAddress},
                       "Target ip error or null!\n\nIt holds a blank or a control character."},
        ValidationCase{"TargetBeforeDialogue", {Empty(&TAutoBkForm::Target), NoDialogue}, "Target ip error or null!"},
        ValidationCase{"NoDialogue", {NoDialogue}, "No command is ready to be sent!"},
        ValidationCase{"DialogueBeforeAlarm", {NoDialogue, Empty(&TAutoBkForm::KWEdit)},
                       "No command is ready to be sent!"},
        ValidationCase{"EmptyKeyword", {Empty(&TAutoBkForm::KWEdit)}, "Keyword null or error!"},
        ValidationCase{"KeywordBeforeTheOtherAlarmFields",
                       {Empty(&TAutoBkForm::SMTPEdit), Empty(&TAutoBkForm::MailEdit), Empty(&TAutoBkForm::KWEdit)},
                       "Keyword null or error!"},
        ValidationCase{"EmptyRecipient", {Empty(&TAutoBkForm::MailEdit)}, "Mail recipient null or error!"},
        ValidationCase{"RecipientBeforeUser", {Empty(&TAutoBkForm::UserEdit), Empty(&TAutoBkForm::MailEdit)},
                       "Mail recipient null or error!"},
        ValidationCase{"EmptySmtpUser", {Empty(&TAutoBkForm::UserEdit)}, "Username null or error!"},
        ValidationCase{"UserBeforePassword", {Empty(&TAutoBkForm::PWEdit), Empty(&TAutoBkForm::UserEdit)},
                       "Username null or error!"},
        ValidationCase{"EmptySmtpPassword", {Empty(&TAutoBkForm::PWEdit)}, "Password null or error!"},
        ValidationCase{"PasswordBeforeSender", {Empty(&TAutoBkForm::SenderEdit), Empty(&TAutoBkForm::PWEdit)},
                       "Password null or error!"},
        ValidationCase{"EmptySender", {Empty(&TAutoBkForm::SenderEdit)}, "Mail sender null or error!"},
        ValidationCase{"SenderBeforeServer", {Empty(&TAutoBkForm::SMTPEdit), Empty(&TAutoBkForm::SenderEdit)},
                       "Mail sender null or error!"},
        ValidationCase{"EmptySmtpServer", {Empty(&TAutoBkForm::SMTPEdit)}, "SMTP Server null or error!"},
        ValidationCase{"RecipientWithAParameter", {Typed(&TAutoBkForm::MailEdit, "b@example.com> NOTIFY=NEVER")},
                       "Mail recipient null or error!"},
        ValidationCase{"RecipientNameNeverClosed", {Typed(&TAutoBkForm::MailEdit, "Admin <admin@example.com")},
                       "Mail recipient null or error!"},
        ValidationCase{"OneRecipientOfTwoIsNoAddress", {Typed(&TAutoBkForm::MailEdit, "admin@example.com, noc")},
                       "Mail recipient null or error!"},
        ValidationCase{"RecipientNoAddressBeforeUser",
                       {Empty(&TAutoBkForm::UserEdit), Typed(&TAutoBkForm::MailEdit, "noc")},
                       "Mail recipient null or error!"},
        ValidationCase{"SenderWithoutBrackets", {Typed(&TAutoBkForm::SenderEdit, "Tessaly tessaly@example.com")},
                       "Mail sender null or error!"},
        ValidationCase{"SenderNoAddressBeforeServer",
                       {Empty(&TAutoBkForm::SMTPEdit), Typed(&TAutoBkForm::SenderEdit, "tessaly@example.com>")},
                       "Mail sender null or error!"},
        ValidationCase{"PlainSmtpWithoutTheUsersLeave", {PlainSmtp}, PlainPasswordMessage},
        ValidationCase{"ServerBeforePlainSmtp", {PlainSmtp, Empty(&TAutoBkForm::SMTPEdit)},
                       "SMTP Server null or error!"},
        ValidationCase{"DialogueBeforeChangeMail", {NoDialogue, ChangeMailOnly, Empty(&TAutoBkForm::MailEdit)},
                       "No command is ready to be sent!"},
        ValidationCase{"ChangeMailRecipient", {ChangeMailOnly, Empty(&TAutoBkForm::MailEdit)},
                       "Mail recipient null or error!"},
        ValidationCase{"ChangeMailUserBeforePassword",
                       {ChangeMailOnly, Empty(&TAutoBkForm::PWEdit), Empty(&TAutoBkForm::UserEdit)},
                       "Username null or error!"},
        ValidationCase{"ChangeMailPasswordBeforeSender",
                       {ChangeMailOnly, Empty(&TAutoBkForm::SenderEdit), Empty(&TAutoBkForm::PWEdit)},
                       "Password null or error!"},
        ValidationCase{"ChangeMailSenderBeforeServer",
                       {ChangeMailOnly, Empty(&TAutoBkForm::SMTPEdit), Empty(&TAutoBkForm::SenderEdit)},
                       "Mail sender null or error!"},
        ValidationCase{"ChangeMailSmtpServer", {ChangeMailOnly, Empty(&TAutoBkForm::SMTPEdit)},
                       "SMTP Server null or error!"},
        ValidationCase{"ChangeMailPlainSmtpWithoutTheUsersLeave", {ChangeMailOnly, PlainSmtp},
                       PlainPasswordMessage}),
    [](const auto &info) { return info.param.name; });

// Picks values that differ from the presets and from each other, so that a field left out or
// swapped with another shows up as a wrong value.
TEST_F(AutoBkFormTest, ConfirmTakesEveryFieldIntoTheTask)
{
    FillValidTask();
    // A name and not an address, to show that Confirm resolves it. localhost is found in
    // /etc/hosts, so no name server is needed.
    wizard.Target->setText(QStringLiteral("localhost"));
    wizard.DatePicker->setDate(QDate(2027, 1, 2));
    // Hour, minute and second are all different, as are day and month, so exchanged parts cannot
    // pass unnoticed.
    wizard.TimePicker->setTime(QTime(3, 4, 5));
    wizard.show();

    wizard.ConfirmBtn->click();

    // When this fails, the messages joined by a bar tell which check refused the form.
    EXPECT_TRUE(Said().isEmpty()) << Said().join(u'|').toStdString();
    // An ASSERT, because the reference to task 0 below needs the task to exist.
    ASSERT_EQ(tasks.TaskCount(), 1);
    const ATTask &task = tasks.Task(0);
    EXPECT_FALSE(task.RunOnly);
    // The task keeps the file name, so .db is added to the typed Backups.
    EXPECT_EQ(task.DbFileName, "Backups.db");
    EXPECT_TRUE(task.LoopEnabled);
    EXPECT_EQ(task.StartDate, DateText(QDate(2027, 1, 2)));
    EXPECT_EQ(task.StartTime, TimeText(QTime(3, 4, 5)));
    // The interval is kept as text without leading zeros or units.
    EXPECT_EQ(task.LoopHours, "2");
    EXPECT_EQ(task.LoopMinutes, "30");
    EXPECT_FALSE(task.UseTelnet);
    // The address found for localhost is kept, not the typed name.
    EXPECT_EQ(task.TargetIp, "127.0.0.1");
    EXPECT_EQ(task.SshUser, "backup");
    EXPECT_EQ(task.SshPassword, "s3cret");
    EXPECT_TRUE(task.SendAlarm);
    EXPECT_EQ(task.AlarmKeyword, "down");
    EXPECT_EQ(task.AdminEmail, "admin@example.com");
    EXPECT_EQ(task.SmtpUser, "mailer");
    EXPECT_EQ(task.SmtpPassword, "mailpw");
    EXPECT_EQ(task.MailSender, "tessaly@example.com");
    EXPECT_EQ(task.SmtpServer, "smtp.example.com");
    // FillValidTask does not touch the transport, so this and the next three checks hold the
    // presets: port 25 with STARTTLS, the certificate verified, and no leave to send the password
    // in plain text.
    EXPECT_EQ(task.SmtpPort, 25);
    EXPECT_EQ(task.MailSecurity, SmtpSecurity::StartTls);
    EXPECT_TRUE(task.VerifyCertificate);
    EXPECT_FALSE(task.PlainPassword);
    EXPECT_EQ(tasks.Dialogue(0).SendStrings[0], "show running-config");
    // Confirm does more than store the task: its timer is already running.
    EXPECT_TRUE(tasks.TaskTimerActive(0));
    // Success closes the window, while a refusal leaves it open.
    EXPECT_FALSE(wizard.isVisible());
}

// How the mail travels, as the user chooses it on page 5.
struct TransportChoice {
    std::string name;
    // Applied to a form that is already valid. It acts on the widgets as a user would, so the
    // order of its steps can matter.
    std::function<void(TAutoBkForm &)> choose;
    SmtpSecurity security;
    uint16_t port;
    bool verifyCertificate;
    bool plainPassword;
};

void PrintTo(const TransportChoice &c, std::ostream *out)
{
    *out << c.name;
}

class MailTransport : public AutoBkFormTest, public ::testing::WithParamInterface<TransportChoice> {};

// The window is never shown here. Confirm works all the same, since click() needs an enabled
// button and not a visible one.
TEST_P(MailTransport, IsTakenIntoTheTask)
{
    const TransportChoice &c = GetParam();
    FillValidTask();
    c.choose(wizard);

    wizard.ConfirmBtn->click();

    EXPECT_TRUE(Said().isEmpty()) << Said().join(u'|').toStdString();
    ASSERT_EQ(tasks.TaskCount(), 1);
    const ATTask &task = tasks.Task(0);
    EXPECT_EQ(task.MailSecurity, c.security);
    EXPECT_EQ(task.SmtpPort, c.port);
    EXPECT_EQ(task.VerifyCertificate, c.verifyCertificate);
    EXPECT_EQ(task.PlainPassword, c.plainPassword);
}

// Choosing a kind of connection brings its usual port, 25 for STARTTLS and plain SMTP and 465 for
// TLS, but leaves a port the user typed. So 25 becomes 465 and goes back to 25, while 10465 stays.
// With plain SMTP the certificate box is disabled, yet its tick is still taken into the task.
INSTANTIATE_TEST_SUITE_P(
    AutoBkForm, MailTransport,
    ::testing::Values(
        TransportChoice{"LabServerOnTheSubmissionPort",
                        [](TAutoBkForm &w) {
                            w.SmtpPortEdit->setValue(587);
                            // The box starts ticked, so one click switches the verification off.
                            w.VerifyCertBox->click();
                        },
                        SmtpSecurity::StartTls, 587, false, false},
        TransportChoice{"TlsFromTheStartTakesItsPort",
                        [](TAutoBkForm &w) { w.SecuritySelect->setCurrentIndex(TlsItem); }, SmtpSecurity::Tls, 465,
                        true, false},
        TransportChoice{"ATypedPortStays",
                        [](TAutoBkForm &w) {
                            // The port has to be typed before the choice of TLS: the point is that
                            // this choice does not replace it by 465.
                            w.SmtpPortEdit->setValue(10465);
                            w.SecuritySelect->setCurrentIndex(TlsItem);
                        },
                        SmtpSecurity::Tls, 10465, true, false},
        TransportChoice{"BackFromTlsToStartTls",
                        [](TAutoBkForm &w) {
                            w.SecuritySelect->setCurrentIndex(TlsItem);
                            // The 465 set one step earlier was the wizard's and not the user's, so
                            // going back restores 25.
                            w.SecuritySelect->setCurrentIndex(StartTlsItem);
                        },
                        SmtpSecurity::StartTls, 25, true, false},
        TransportChoice{"PlainSmtpWithTheUsersLeave",
                        [](TAutoBkForm &w) {
                            w.SecuritySelect->setCurrentIndex(PlainSmtpItem);
                            // The box is enabled only while plain SMTP is chosen. Clicked before
                            // the line above, it would stay unticked and Confirm would refuse the
                            // form.
                            w.PlainPwdBox->click();
                        },
                        SmtpSecurity::None, 25, true, true}),
    [](const auto &info) { return info.param.name; });

struct TargetFormCase {
    std::string name;
    int method;  // item of the method choice: 0 Telnet, 1 SSH
    QString typed;
    // What the task's TargetIp must hold: an address, followed by a colon and the port only where
    // the port differs from the method's default.
    QByteArray kept;
};

void PrintTo(const TargetFormCase &c, std::ostream *out)
{
    *out << c.name;
}

class TargetForms : public AutoBkFormTest, public ::testing::WithParamInterface<TargetFormCase> {};

// The same typed text can be kept in two ways depending on the method, so the method is chosen per
// case on top of the SSH task that FillValidTask sets up.
TEST_P(TargetForms, AreKeptAsTheAddressWithAPortOnlyWhenNotTheMethodsDefault)
{
    FillValidTask();
    wizard.MethodSelect->Item(GetParam().method)->click();
    wizard.Target->setText(GetParam().typed);
    wizard.show();

    wizard.ConfirmBtn->click();

    EXPECT_TRUE(Said().isEmpty()) << Said().join(u'|').toStdString();
    ASSERT_EQ(tasks.TaskCount(), 1);
    EXPECT_EQ(tasks.Task(0).TargetIp, GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(AutoBkForm, TargetForms,
                         ::testing::Values(TargetFormCase{"TelnetAddress", 0, "10.0.0.7", "10.0.0.7"},
                                           TargetFormCase{"TelnetConsolePort", 0, "10.0.0.7:2001", "10.0.0.7:2001"},
                                           TargetFormCase{"TelnetDefaultPortNamed", 0, "10.0.0.7:23", "10.0.0.7"},
                                           TargetFormCase{"TelnetHostNameAndPort", 0, "localhost:2323",
                                                          "127.0.0.1:2323"},
                                           TargetFormCase{"SshPort23IsNotItsDefault", 1, "10.0.0.7:23", "10.0.0.7:23"},
                                           TargetFormCase{"SshDefaultPortNamed", 1, "10.0.0.7:22", "10.0.0.7"},
                                           TargetFormCase{"SshHostName", 1, "localhost", "127.0.0.1"}),
                         [](const auto &info) { return info.param.name; });

// The counterpart of the malformed mailboxes in ConfirmValidation: a list with a comma, a display
// name before angle brackets and a quoted name with parentheses all pass, and the task keeps the
// full text instead of the bare addresses.
TEST_F(AutoBkFormTest, MailboxesWithNamesAreTakenAsTyped)
{
    FillValidTask();
    wizard.MailEdit->setText(QStringLiteral("NOC <noc@example.com>, admin@example.com"));
    wizard.SenderEdit->setText(QStringLiteral("\"Tessaly (lab)\" <tessaly@example.com>"));

    wizard.ConfirmBtn->click();

    EXPECT_TRUE(Said().isEmpty()) << Said().join(u'|').toStdString();
    ASSERT_EQ(tasks.TaskCount(), 1);
    EXPECT_EQ(tasks.Task(0).AdminEmail, "NOC <noc@example.com>, admin@example.com");
    EXPECT_EQ(tasks.Task(0).MailSender, "\"Tessaly (lab)\" <tessaly@example.com>");
}

// A task that could never run, and how the user mends it.
struct NeverRuns {
    const char *name;
    // Of the same kind as in ConfirmValidation, so it expects the valid form made by
    // FillValidTask.
    Fault fault;
    QString message;
    // Changes nothing but the faulty field. The second Confirm must then succeed with the database
    // name and the dialogue of the first.
    std::function<void(TAutoBkForm &)> mend;
};

// Confirms twice in each round, first refused and then accepted. If the refusal had already
// created the database, the second Confirm would fail because the name is taken.
TEST_F(AutoBkFormTest, ATaskThatCouldNeverRunLeavesNothingBehindSoItCanBeDefinedOnceMended)
{
    // The first mend moves the start to 14:04:07, one minute after the clock; the second gives the
    // shortest interval allowed, 0 hours 1 minute.
    const NeverRuns cases[] = {
        {"start passed", StartPassed, StartPassedMessage,
         [](TAutoBkForm &w) { w.TimePicker->setTime(ProgramStart.time().addSecs(60)); }},
        {"no interval", NoInterval, IntervalMessage, [](TAutoBkForm &w) { w.MinIntEdit->setValue(1); }},
    };
    for (const NeverRuns &never : cases) {
        SCOPED_TRACE(never.name);
        // Both rounds share one wizard and one capture, so the messages of the round before must
        // go.
        captured.messages.clear();
        FillValidTask();
        // The number of tasks makes the name new in each round, Backups0 and then Backups1. A
        // fixed name would clash with the database the first round really creates.
        wizard.DbName->setText(QStringLiteral("Backups%1").arg(tasks.TaskCount()));
        never.fault(wizard, tasks, folder.path());
        wizard.show();

        wizard.ConfirmBtn->click();
        EXPECT_EQ(Said(), QStringList{never.message});
        EXPECT_TRUE(wizard.isVisible());
        // Looks for the file itself, because a database left behind would not show in the message
        // or in the task table.
        EXPECT_FALSE(QFileInfo::exists(QDir(ConfDbFolder()).filePath(wizard.DbName->text() + ".db")));

        never.mend(wizard);
        wizard.ConfirmBtn->click();
        // The list still holds the one message of the refusal, so the second Confirm added no
        // other.
        EXPECT_EQ(Said(), QStringList{never.message}) << "the same name is taken now";
        // The distance from the start of the array is the index of the round, so one task is
        // expected after the first round and two after the second.
        EXPECT_EQ(tasks.TaskCount(), &never - cases + 1);
    }
}

TEST_F(AutoBkFormTest, AStartThatPassesWhileConfirmLooksUpTheTargetIsSaidAfterwards)
{
    // The scheduler sees the task five seconds after the wizard checked it.
    TaskScheduler scheduler{tasks, TaskRunEnvironment{}, [this] { return now.addSecs(5); },
                            [](const TaskSpec &, TaskRunSlot, const TaskRunEnvironment &) { return TaskRunReport{}; }};
    struct StartCase {
        const char *name;
        // Counted from the wizard's clock. The scheduler's clock runs five seconds ahead of it,
        // which stands for the time the lookup takes.
        qint64 startAfterSeconds;
        QStringList messages;
        TaskState state;
    };
    // With the wizard at 14:03:07 and the scheduler at 14:03:12, a start at 14:03:11 passes the
    // wizard's check but is over for the scheduler. A start at 14:03:12 equals the scheduler's
    // time and still counts as ahead, so the task waits.
    const std::vector<StartCase> cases{
        {"passed during the lookup", 4, {StartPassedText()}, TaskState::StartPassed},
        {"in the second the scheduler sees it", 5, {}, TaskState::Waiting},
    };
    for (const StartCase &startCase : cases) {
        SCOPED_TRACE(startCase.name);
        captured.messages.clear();
        FillValidTask();
        // A new name per round, since the database of the first round exists by the second.
        wizard.DbName->setText(QStringLiteral("Backups%1").arg(tasks.TaskCount()));
        const QDateTime start = now.addSecs(startCase.startAfterSeconds);
        wizard.DatePicker->setDate(start.date());
        wizard.TimePicker->setTime(start.time());
        wizard.ConfirmBtn->click();
        // The loop variable is a reference into the vector, so its distance from the first element
        // is the case's index and also the slot of the task just added.
        const int index = static_cast<int>(&startCase - cases.data());
        ASSERT_EQ(tasks.TaskCount(), index + 1);
        // The late start is reported, but the task is added even so and carries the state
        // StartPassed.
        EXPECT_EQ(Said(), startCase.messages);
        EXPECT_EQ(tasks.State(index), startCase.state);
    }
}

// Fills in everything and then switches back to the first items. The fields still hold their
// texts, so the test shows that Confirm goes by the choices and not by what is in the fields.
TEST_F(AutoBkFormTest, RunOnlyTelnetTaskWithoutAlarmTakesNothingItDoesNotUse)
{
    FillValidTask();
    wizard.TaskSelect->Item(0)->click();
    wizard.TimeSelect->Item(0)->click();
    wizard.MethodSelect->Item(0)->click();
    wizard.AlarmSelect->Item(0)->click();
    wizard.MailChangesBox->setChecked(true);  // a run-only task stores nothing to compare
    // An empty recipient would be refused if the mail fields counted, so a task added below proves
    // that they do not.
    wizard.MailEdit->clear();

    wizard.ConfirmBtn->click();

    ASSERT_EQ(tasks.TaskCount(), 1);
    const ATTask &task = tasks.Task(0);
    EXPECT_TRUE(task.RunOnly);
    EXPECT_FALSE(task.MailChanges);
    // DbName still holds Backups at this point; the task must not take it over.
    EXPECT_TRUE(task.DbFileName.isEmpty());
    EXPECT_FALSE(task.LoopEnabled);
    EXPECT_TRUE(task.LoopHours.isEmpty() && task.LoopMinutes.isEmpty());
    EXPECT_TRUE(task.UseTelnet);
    EXPECT_TRUE(task.SshUser.isEmpty() && task.SshPassword.isEmpty());
    EXPECT_FALSE(task.SendAlarm);
    EXPECT_TRUE(task.AlarmKeyword.isEmpty() && task.SmtpServer.isEmpty());
    // Without a database name in the task, no database may be created on disk either.
    EXPECT_TRUE(ConfDbEntries().isEmpty());
}

// The keyword field still holds the text from FillValidTask, but without an alarm it must not
// reach the task. The mail fields must, because the change mail is sent with them.
TEST_F(AutoBkFormTest, ChangeMailWithoutAlarmTakesTheMailFieldsButNoKeyword)
{
    FillValidTask();
    wizard.AlarmSelect->Item(0)->click();
    wizard.MailChangesBox->click();

    wizard.ConfirmBtn->click();

    EXPECT_TRUE(Said().isEmpty()) << Said().join(u'|').toStdString();
    ASSERT_EQ(tasks.TaskCount(), 1);
    const ATTask &task = tasks.Task(0);
    EXPECT_TRUE(task.MailChanges);
    EXPECT_FALSE(task.SendAlarm);
    EXPECT_TRUE(task.AlarmKeyword.isEmpty());
    EXPECT_EQ(task.AdminEmail, "admin@example.com");
    EXPECT_EQ(task.SmtpUser, "mailer");
    EXPECT_EQ(task.SmtpPassword, "mailpw");
    EXPECT_EQ(task.MailSender, "tessaly@example.com");
    EXPECT_EQ(task.SmtpServer, "smtp.example.com");
}

// Checks the database through its own creation function as well as through the wizard. The refusal
// protects data that is already there from being shared with or replaced by another task.
TEST_F(AutoBkFormTest, ConfirmCreatesTheDatabaseAndASecondOneWithTheSameNameIsRefused)
{
    FillValidTask();
    wizard.ConfirmBtn->click();
    ASSERT_EQ(tasks.TaskCount(), 1);
    EXPECT_EQ(ConfDbEntries(), QStringList{QStringLiteral("Backups.db")});
    // The table is there: creating it again fails.
    EXPECT_EQ(CreateBackupDatabase(folder.path(), QStringLiteral("Backups")).outcome,
              BackupDatabaseOutcome::TableFailed);

    // The first Confirm took the dialogue. With a new one in place, the name that is still Backups
    // remains as the only thing wrong.
    BuildDialogue();
    wizard.show();
    wizard.ConfirmBtn->click();

    EXPECT_EQ(Said(), QStringList{QStringLiteral("Data table can not be created!")});
    EXPECT_EQ(tasks.TaskCount(), 1);
    EXPECT_TRUE(wizard.isVisible());
}

struct UnsafeName {
    std::string name;
    QString text;
};

void PrintTo(const UnsafeName &c, std::ostream *out)
{
    *out << c.name;
}

class UnsafeDatabaseName : public AutoBkFormTest, public ::testing::WithParamInterface<UnsafeName> {};

// Looks at two places after the refusal: ConfDB, where the file belongs, and the program folder
// above it, where a name such as ../Outside would have ended up.
TEST_P(UnsafeDatabaseName, IsRefusedBeforeAnythingIsCreated)
{
    FillValidTask();
    wizard.DbName->setText(GetParam().text);

    wizard.ConfirmBtn->click();

    EXPECT_EQ(Said(), QStringList{QStringLiteral("Databass name null or error!")});
    EXPECT_EQ(tasks.TaskCount(), 0);
    EXPECT_TRUE(ConfDbEntries().isEmpty());
    // ConfDB as the sole entry also shows that no Tasks folder was made.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("ConfDB")});
}

// The name becomes a file name, so separators and parent folders are refused. So are characters
// that a Unix file name may hold, such as backslash, colon, star and tab. The Nul case passes the
// length 3, because without it fromUtf16 would stop at the zero and yield the harmless name a.
// ConfDB is refused although its characters are valid, as it is the name of the default database.
INSTANTIATE_TEST_SUITE_P(AutoBkForm, UnsafeDatabaseName,
                         ::testing::Values(UnsafeName{"IntoTheParentFolder", QStringLiteral("../Outside")},
                                           UnsafeName{"ParentFolderOnly", QStringLiteral("..")},
                                           UnsafeName{"Slash", QStringLiteral("a/b")},
                                           UnsafeName{"Backslash", QStringLiteral("a\\b")},
                                           UnsafeName{"Nul", QString::fromUtf16(u"a\0b", 3)},
                                           UnsafeName{"Colon", QStringLiteral("a:b")},
                                           UnsafeName{"Star", QStringLiteral("a*b")},
                                           UnsafeName{"Tab", QStringLiteral("a\tb")},
                                           UnsafeName{"DefaultDatabase", QStringLiteral("ConfDB")}),
                         [](const auto &info) { return info.param.name; });

// Fills the table through the wizard with run-only tasks, which create no database, and then tries
// one that stores. An empty ConfDB at the end shows that the full table was noticed first.
TEST_F(AutoBkFormTest, TheHundredAndFirstTaskIsRefusedBeforeItsDatabaseIsCreated)
{
    // A target and a dialogue are enough for the first choices of a new wizard: run only, no loop,
    // no alarm. The clock stands still, so the preset start stays ahead for the whole loop.
    wizard.Target->setText(QStringLiteral("10.0.0.7"));
    GoToPage(5);
    for (int task = 0; task < TaskModel::Capacity; ++task) {
        // Needed in each round, because the Confirm of the round before took the dialogue.
        BuildDialogue();
        wizard.ConfirmBtn->click();
    }
    ASSERT_EQ(tasks.TaskCount(), TaskModel::Capacity);
    ASSERT_TRUE(Said().isEmpty());
    wizard.TaskSelect->Item(1)->click();
    // No dialogue is built for this task. The message must still be about the full table and not
    // about a missing command.
    wizard.DbName->setText(QStringLiteral("Extra"));

    wizard.ConfirmBtn->click();

    EXPECT_EQ(Said(), QStringList{TaskTableFullText()});
    EXPECT_EQ(tasks.TaskCount(), TaskModel::Capacity);
    EXPECT_TRUE(ConfDbEntries().isEmpty());
}

// The page and the enabled buttons after one press.
struct NavigationStep {
    // A pointer to a member, so the walk can name the button without a wizard at hand.
    QPushButton *TAutoBkForm::*press;
    int page;
    bool back;
    bool next;
    bool confirm;
};

// The mode bits of a file or folder, as the system keeps them.
mode_t ModeOf(const QString &path)
{
    // The word struct is needed here, because the function stat of the same name hides the type.
    struct stat status {};
    // The mask removes the file type and leaves the permission bits with setuid, setgid and
    // sticky. A path that cannot be read gives 0, which equals neither 0700 nor 0600, so a missing
    // file fails the comparison too.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A task file holds the SSH and mail passwords of its task, so the folder and the files must be
// open to their owner alone.
TEST_F(AutoBkFormTest, ConfirmKeepsTheTaskInAPrivateFileNamedAfterItsTargetAndDatabase)
{
    FillValidTask();
    wizard.ConfirmBtn->click();
    ASSERT_EQ(tasks.TaskCount(), 1);
    // Two run-only tasks of one target: the second name must not take the first's file.
    for (int task = 0; task < 2; ++task) {
        // The other fields stay filled from the first task, so the two tasks made here share its
        // target and differ from it in having no database.
        wizard.TaskSelect->Item(0)->click();
        BuildDialogue();
        wizard.ConfirmBtn->click();
    }
    ASSERT_EQ(tasks.TaskCount(), 3);

    const QString tasksFolder = folder.path() + QStringLiteral("/Tasks");
    // The name is made of the target and the database. A run-only task has the words run only in
    // place of the database, and a name already in use gets a number from 2 on.
    EXPECT_EQ(tasks.TaskFile(0), tasksFolder + QStringLiteral("/10.0.0.7 Backups.task"));
    EXPECT_EQ(tasks.TaskFile(1), tasksFolder + QStringLiteral("/10.0.0.7 run only.task"));
    EXPECT_EQ(tasks.TaskFile(2), tasksFolder + QStringLiteral("/10.0.0.7 run only 2.task"));
    EXPECT_EQ(ModeOf(tasksFolder), 0700u);
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(ModeOf(tasks.TaskFile(index)), 0600u) << index;
    EXPECT_TRUE(Said().isEmpty()) << Said().join(u'\n').toStdString();
}

TEST_F(AutoBkFormTest, ATaskFileThatCannotBeWrittenIsSaidAndTheTaskRunsUntilTheProgramCloses)
{
    // A file where the folder Tasks belongs.
    QFile blocker(folder.path() + QStringLiteral("/Tasks"));
    // Opening for writing creates the empty file. A folder of that name can then not be created,
    // whatever rights the user running the test has.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FillValidTask();

    wizard.ConfirmBtn->click();

    ASSERT_EQ(tasks.TaskCount(), 1);
    // An empty path marks a task that is not on disk. It is in the table and waits for its start
    // nevertheless.
    EXPECT_TRUE(tasks.TaskFile(0).isEmpty());
    EXPECT_EQ(tasks.State(0), TaskState::Waiting);
    // An ASSERT, because the next check reads the first message and needs it to exist.
    ASSERT_EQ(Said().size(), 1);
    EXPECT_TRUE(Said()[0].contains(QStringLiteral("only until the program closes")))
        << Said()[0].toStdString();
}

// Runs through a whole edit: the form shows the stored task, two fields change, and Confirm writes
// to the same slot and the same file.
TEST_F(AutoBkFormTest, EditShowsTheTaskAndConfirmReplacesItInItsSlotAndFile)
{
    FillValidTask();
    wizard.ConfirmBtn->click();
    ASSERT_EQ(tasks.TaskCount(), 1);
    // Remembered before the edit, because the file name is made from the target, which the edit
    // changes.
    const QString file = tasks.TaskFile(0);

    // Loads the task into the form and goes back to page 1, though the wizard stood on page 5.
    wizard.EditTask(0);

    EXPECT_TRUE(wizard.Editing());
    EXPECT_EQ(wizard.PageNumber(), 1);
    EXPECT_EQ(wizard.TaskSelect->ItemIndex(), 1);
    // Shown without the .db that the task keeps, so the field holds what the user once typed.
    EXPECT_EQ(wizard.DbName->text(), QStringLiteral("Backups"));
    EXPECT_EQ(wizard.TimeSelect->ItemIndex(), 1);
    EXPECT_EQ(wizard.HourIntEdit->value(), 2);
    EXPECT_EQ(wizard.MinIntEdit->value(), 30);
    EXPECT_EQ(wizard.MethodSelect->ItemIndex(), 1);
    EXPECT_EQ(wizard.SSHUser->text(), QStringLiteral("backup"));
    EXPECT_EQ(wizard.Target->text(), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(wizard.KWEdit->text(), QStringLiteral("down"));
    EXPECT_EQ(wizard.SMTPEdit->text(), QStringLiteral("smtp.example.com"));
    const QString shown = wizard.Interaction->IntCtl->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Send string of line 1 :>show running-config"))) << shown.toStdString();
    // The stored dialogue is shown as a finished recording. That is why Confirm below succeeds
    // without a new one.
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Interaction mode is ended."))) << shown.toStdString();

    wizard.Target->setText(QStringLiteral("10.0.0.8"));
    wizard.MinIntEdit->setValue(45);
    // EditTask went to page 1, so the way to the last page is walked again.
    GoToPage(5);
    wizard.ConfirmBtn->click();

    // The database Backups exists since the first Confirm. For a new task that would be refused,
    // but the edited task keeps its own database without a message.
    EXPECT_TRUE(Said().isEmpty()) << Said().join(u'\n').toStdString();
    EXPECT_FALSE(wizard.Editing());
    ASSERT_EQ(tasks.TaskCount(), 1) << "the task is replaced, not added";
    EXPECT_EQ(tasks.Task(0).TargetIp, "10.0.0.8");
    EXPECT_EQ(tasks.Task(0).LoopMinutes, "45");
    EXPECT_EQ(tasks.Dialogue(0).SendStrings[0], "show running-config");
    EXPECT_EQ(tasks.TaskFile(0), file);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("10.0.0.8"));
    // One file in the folder means the edit left neither a second task file nor a temporary one.
    EXPECT_EQ(QDir(folder.path() + QStringLiteral("/Tasks")).entryList(QDir::Files).size(), 1);
}

// A full table refuses new recordings, but an edit adds no task and must still be able to record.
// Leaving the edit has to restore both the stored task and the refusal.
TEST_F(AutoBkFormTest, AnEditLeftWithoutConfirmChangesNothingAndDefiningGoesOnInAFullTable)
{
    for (int i = 0; i < TaskModel::Capacity; ++i) {
        ATCommand dialogue;
        // A line of the dialogue consists of a text to await and a text to send, appended in this
        // order. A single blank is the text awaited here.
        ASSERT_TRUE(dialogue.AppendExpectString(" ") && dialogue.AppendSendString("show run"));
        ATTask task;
        task.RunOnly = true;
        task.TargetIp = "10.0.0.1";
        task.StartDate = "2026-12-24";
        task.StartTime = "06:30:00";
        // Goes to the table directly, without the wizard, so no pages or buttons are involved in
        // filling it.
        ASSERT_EQ(tasks.ConfirmTask(task, dialogue), ConfirmOutcome::Confirmed);
    }

    wizard.EditTask(7);
    // Starts a new recording in place of the loaded dialogue. For a new task the full table would
    // prevent this with a message.
    wizard.Interaction->IBtn->click();
    EXPECT_TRUE(Said().isEmpty()) << "an edit records in a full table";
    wizard.LeaveEdit();

    EXPECT_FALSE(wizard.Editing());
    // The recording begun above belonged to the draft, so the task still has its own command.
    EXPECT_EQ(tasks.Dialogue(7).SendStrings[0], "show run");
    EXPECT_EQ(wizard.Interaction->Draft().NewDialogue(), nullptr) << "the table is full again for new tasks";
}

// Checks after each press the page and the three buttons. Back is disabled on page 1 and Next on
// page 5. Confirm becomes enabled when page 5 is first reached and stays so on the way back, even
// down to page 1.
TEST_F(AutoBkFormTest, BackAndNextWalkThePagesAndEnableTheButtonsOfEachPage)
{
    const std::vector<NavigationStep> walk{
        {&TAutoBkForm::BackBtn, 1, false, true, false},  // disabled: nothing happens
        {&TAutoBkForm::NextBtn, 2, true, true, false},
        {&TAutoBkForm::NextBtn, 3, true, true, false},
        {&TAutoBkForm::NextBtn, 4, true, true, false},
        {&TAutoBkForm::NextBtn, 5, true, false, true},
        {&TAutoBkForm::NextBtn, 5, true, false, true},  // disabled: nothing happens
        {&TAutoBkForm::BackBtn, 4, true, true, true},
        {&TAutoBkForm::BackBtn, 3, true, true, true},
        {&TAutoBkForm::NextBtn, 4, true, true, true},
        {&TAutoBkForm::BackBtn, 3, true, true, true},
        {&TAutoBkForm::BackBtn, 2, true, true, true},
        {&TAutoBkForm::BackBtn, 1, false, true, true},
    };
    EXPECT_EQ(wizard.PageNumber(), 1);
    EXPECT_FALSE(wizard.BackBtn->isEnabled());
    EXPECT_FALSE(wizard.ConfirmBtn->isEnabled());
    for (std::size_t step = 0; step < walk.size(); ++step) {
        // The step number tells which press failed, as the same checks run for each of them.
        SCOPED_TRACE("step " + std::to_string(step));
        (wizard.*walk[step].press)->click();
        EXPECT_EQ(wizard.PageNumber(), walk[step].page);
        // Pages count from 1, the indexes of the stacked widget from 0.
        EXPECT_EQ(wizard.Pages->currentIndex(), walk[step].page - 1);
        EXPECT_EQ(wizard.BackBtn->isEnabled(), walk[step].back);
        EXPECT_EQ(wizard.NextBtn->isEnabled(), walk[step].next);
        EXPECT_EQ(wizard.ConfirmBtn->isEnabled(), walk[step].confirm);
    }
}

TEST_F(AutoBkFormTest, ConfirmOnPageFourChecksTheSame)
{
    FillValidTask();
    // A run-only task keeps the database out of this test, so the target is the one thing that can
    // be refused.
    wizard.TaskSelect->Item(0)->click();
    // Goes from page 5 to page 4. Confirm stays enabled because page 5 has been seen.
    wizard.BackBtn->click();
    wizard.Target->clear();

    wizard.ConfirmBtn->click();
    EXPECT_EQ(Said(), QStringList{QStringLiteral("Target ip error or null!")});

    wizard.Target->setText(QStringLiteral("10.0.0.7"));
    // The dialogue is not built again: a refused Confirm leaves it in the draft for the next try.
    wizard.ConfirmBtn->click();
    EXPECT_EQ(tasks.TaskCount(), 1);
    EXPECT_EQ(wizard.PageNumber(), 4);
}

TEST_F(AutoBkFormTest, CancelReturnsToPageOneAndDropsTheRecording)
{
    // Page 5 is visited first so that Confirm is enabled, which makes its being disabled after
    // Cancel a real change.
    GoToPage(5);
    wizard.BackBtn->click();
    // Starts a recording that is still open when Cancel is pressed.
    wizard.Interaction->IBtnClick();
    wizard.Target->setText(QStringLiteral("10.0.0.7"));
    wizard.show();

    wizard.CancelBtn->click();

    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.PageNumber(), 1);
    EXPECT_EQ(wizard.Pages->currentIndex(), 0);
    EXPECT_FALSE(wizard.BackBtn->isEnabled());
    EXPECT_TRUE(wizard.NextBtn->isEnabled());
    EXPECT_FALSE(wizard.ConfirmBtn->isEnabled());
    EXPECT_FALSE(wizard.Interaction->IntCtl->isEnabled());
    // The field of the dialogue is disabled but not blank: it shows some text again after the
    // recording is dropped.
    EXPECT_FALSE(wizard.Interaction->IntCtl->toPlainText().isEmpty());
    EXPECT_EQ(wizard.Interaction->Draft().DialogueBeingDefined(), nullptr);
    // Cancel resets the page and the recording but not the fields, so what the user typed is there
    // at the next opening.
    EXPECT_EQ(wizard.Target->text(), QStringLiteral("10.0.0.7"));
}

// close() hides the window and does not destroy it, so the same object is opened again with its
// state.
TEST_F(AutoBkFormTest, TheWindowKeepsItsPageAndFieldsBetweenOpenings)
{
    wizard.show();
    GoToPage(3);
    wizard.MethodSelect->Item(1)->click();
    wizard.SSHUser->setText(QStringLiteral("backup"));
    wizard.close();

    wizard.show();

    EXPECT_EQ(wizard.PageNumber(), 3);
    EXPECT_EQ(wizard.Pages->currentIndex(), 2);
    // A widget counts as visible only if its parents are, so this also proves that page 3 is the
    // one on show.
    EXPECT_TRUE(wizard.SSHAuth->isVisible());
    EXPECT_EQ(wizard.SSHUser->text(), QStringLiteral("backup"));
}

TEST_F(AutoBkFormTest, AfterASuccessTheWizardShowsPageFiveAndTheNextTaskNeedsItsOwnDialogue)
{
    FillValidTask();
    // A run-only task has no database that could be in the way, so the second Confirm gets as far
    // as the check of the dialogue.
    wizard.TaskSelect->Item(0)->click();
    wizard.show();
    wizard.ConfirmBtn->click();
    ASSERT_EQ(tasks.TaskCount(), 1);

    wizard.show();
    EXPECT_EQ(wizard.PageNumber(), 5);
    EXPECT_EQ(wizard.KWEdit->text(), QStringLiteral("down"));
    wizard.ConfirmBtn->click();

    // The first task took the dialogue with it. The other fields stay, so that the user can define
    // a similar task by recording just its commands.
    EXPECT_EQ(Said(), QStringList{QStringLiteral("No command is ready to be sent!")});
    EXPECT_EQ(tasks.TaskCount(), 1);
}

// A radio group and the fields its second item enables.
struct FieldRule {
    std::string name;
    RadioGroup *TAutoBkForm::*group;
    // A function of the wizard, because the widgets do not exist yet when the table is written
    // down.
    std::function<std::vector<QWidget *>(const TAutoBkForm &)> fields;
};

void PrintTo(const FieldRule &rule, std::ostream *out)
{
    *out << rule.name;
}

class FieldEnabling : public AutoBkFormTest, public ::testing::WithParamInterface<FieldRule> {
protected:
    // Checks that the fields are enabled or not and that their background says the same. colour is
    // the role of the application's palette that the background must equal.
    void ExpectFields(bool enabled, QPalette::ColorRole colour)
    {
        for (QWidget *field : GetParam().fields(wizard)) {
            SCOPED_TRACE(field->objectName().toStdString());
            EXPECT_EQ(field->isEnabled(), enabled);
            // A disabled widget is painted from the Disabled group of its palette and an enabled
            // one from the Active group, so the colour has to be right in both.
            for (const auto group : {QPalette::Active, QPalette::Disabled})
                EXPECT_EQ(field->palette().color(group, QPalette::Base), QApplication::palette().color(colour));
        }
    }
};

// Checks the state before any click too, so a wizard that starts with the wrong fields enabled
// fails at once. The way back to the first item shows that the rule works in both directions.
TEST_P(FieldEnabling, FieldsApplyOnlyWithTheSecondItemAndShowItInTheirColour)
{
    RadioGroup &group = *(wizard.*GetParam().group);
    ExpectFields(false, QPalette::Dark);
    group.Item(1)->click();
    ExpectFields(true, QPalette::Base);
    group.Item(0)->click();
    ExpectFields(false, QPalette::Dark);
}

INSTANTIATE_TEST_SUITE_P(
    AutoBkForm, FieldEnabling,
    ::testing::Values(
        FieldRule{"TaskSelect", &TAutoBkForm::TaskSelect,
                  [](const TAutoBkForm &w) { return std::vector<QWidget *>{w.DbName}; }},
        FieldRule{"TimeSelect", &TAutoBkForm::TimeSelect,
                  [](const TAutoBkForm &w) { return std::vector<QWidget *>{w.HourIntEdit, w.MinIntEdit}; }},
        FieldRule{"AlarmSelect", &TAutoBkForm::AlarmSelect,
                  [](const TAutoBkForm &w) {
                      // The boxes for the certificate and the plain password are not in this list,
                      // because they depend on the kind of connection as well as on the alarm.
                      return std::vector<QWidget *>{w.KWEdit,     w.MailEdit, w.UserEdit,     w.PWEdit,
                                                    w.SenderEdit, w.SMTPEdit, w.SmtpPortEdit, w.SecuritySelect};
                  }}),
    [](const auto &info) { return info.param.name; });

// The choices of pages 1 and 5, made in this order, and what they enable.
struct MailChoice {
    std::string name;
    // The item of TaskSelect: 0 runs only, 1 stores its output.
    int taskKind;
    bool ticked;
    int alarm;
    bool boxEnabled;
    bool keywordEnabled;
    bool mailFieldsEnabled;
};

void PrintTo(const MailChoice &c, std::ostream *out)
{
    *out << c.name;
}

class MailFieldEnabling : public AutoBkFormTest, public ::testing::WithParamInterface<MailChoice> {};

// The kind of task is chosen last. In the run-only cases the box is therefore ticked while it is
// enabled, and its tick must lose its effect when the task no longer stores.
TEST_P(MailFieldEnabling, ChangeMailEnablesTheMailFieldsOnlyForATaskThatStores)
{
    const MailChoice &c = GetParam();
    wizard.TaskSelect->Item(1)->click();
    // setChecked sets the tick to the wanted value, whereas a click would toggle whatever is
    // there.
    wizard.MailChangesBox->setChecked(c.ticked);
    wizard.AlarmSelect->Item(c.alarm)->click();
    wizard.TaskSelect->Item(c.taskKind)->click();

    EXPECT_EQ(wizard.MailChangesBox->isEnabled(), c.boxEnabled);
    const auto expectField = [](QWidget *field, bool enabled) {
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_EQ(field->isEnabled(), enabled);
        EXPECT_EQ(field->palette().color(QPalette::Active, QPalette::Base),
                  QApplication::palette().color(enabled ? QPalette::Base : QPalette::Dark));
    };
    expectField(wizard.KWEdit, c.keywordEnabled);
    for (QWidget *field : std::vector<QWidget *>{wizard.MailEdit, wizard.UserEdit, wizard.PWEdit, wizard.SenderEdit,
                                                 wizard.SMTPEdit, wizard.SmtpPortEdit, wizard.SecuritySelect})
        expectField(field, c.mailFieldsEnabled);
}

// The box is enabled when the task stores, the keyword when the alarm is on, and the mail fields
// when the alarm is on or the task stores and the box is ticked. So a run-only task with the box
// ticked has no mail fields, but with the alarm added it has them all while the box stays
// disabled.
INSTANTIATE_TEST_SUITE_P(
    AutoBkForm, MailFieldEnabling,
    ::testing::Values(MailChoice{"StoresNoMail", 1, false, 0, true, false, false},
                      MailChoice{"StoresChangeMail", 1, true, 0, true, false, true},
                      MailChoice{"StoresAlarm", 1, false, 1, true, true, true},
                      MailChoice{"StoresChangeMailAndAlarm", 1, true, 1, true, true, true},
                      MailChoice{"RunOnlyWithTheBoxTicked", 0, true, 0, false, false, false},
                      MailChoice{"RunOnlyWithTheBoxTickedAndAlarm", 0, true, 1, false, true, true}),
    [](const auto &info) { return info.param.name; });

TEST_F(AutoBkFormTest, UntickingTheChangeMailDisablesTheMailFieldsAgain)
{
    // The box is disabled for a run-only task, and a click on it would then do nothing.
    wizard.TaskSelect->Item(1)->click();
    EXPECT_FALSE(wizard.MailEdit->isEnabled());
    wizard.MailChangesBox->click();
    EXPECT_TRUE(wizard.MailEdit->isEnabled());
    EXPECT_FALSE(wizard.KWEdit->isEnabled());
    wizard.MailChangesBox->click();
    EXPECT_FALSE(wizard.MailEdit->isEnabled());
}

// Goes through both alarm states and the three connections: the certificate box goes with STARTTLS
// and TLS, the plain password box with plain SMTP. Without the alarm both stay disabled, since no
// change mail is chosen here either.
TEST_F(AutoBkFormTest, EachSecurityBoxAppliesOnlyToItsKindOfConnectionAndOnlyToMail)
{
    for (const bool alarm : {false, true}) {
        wizard.AlarmSelect->Item(alarm ? 1 : 0)->click();
        for (const int item : {StartTlsItem, TlsItem, PlainSmtpItem}) {
            SCOPED_TRACE(testing::Message() << "alarm " << alarm << ", security item " << item);
            // Also works while the combo box is disabled, so the combinations without mail can be
            // set up in the same way.
            wizard.SecuritySelect->setCurrentIndex(item);
            EXPECT_EQ(wizard.VerifyCertBox->isEnabled(), alarm && item != PlainSmtpItem);
            EXPECT_EQ(wizard.PlainPwdBox->isEnabled(), alarm && item == PlainSmtpItem);
        }
    }
}

TEST_F(AutoBkFormTest, SshAuthenticationShowsOnlyWhileSshIsChosen)
{
    wizard.show();
    // The group can only be visible while its page is, so without this step the first check would
    // hold for the wrong reason.
    GoToPage(3);
    EXPECT_FALSE(wizard.SSHAuth->isVisible());
    wizard.MethodSelect->Item(1)->click();
    EXPECT_TRUE(wizard.SSHAuth->isVisible());
    wizard.MethodSelect->Item(0)->click();
    EXPECT_FALSE(wizard.SSHAuth->isVisible());
}

// The moment the wizard opens, and the start its pickers show then.
struct Opening {
    QDateTime at;
    QDateTime preset;
};

// The preset is made when the wizard is constructed and again at each opening, as long as the user
// has chosen no start.
TEST_F(AutoBkFormTest, ThePresetStartIsTheNextWholeMinuteAfterEachOpening)
{
    EXPECT_EQ(QDateTime(wizard.DatePicker->date(), wizard.TimePicker->time()),
              QDateTime(QDate(2026, 12, 15), QTime(14, 4)))
        << "made at the program's start";
    // Seconds and milliseconds are cut off and one minute is added, so 16:13:37.500 gives 16:14. A
    // time exactly on the minute moves on too, from 16:20 to 16:21, because the start must lie
    // ahead. The last case carries over into the next day, month and year.
    const Opening openings[] = {
        {QDateTime(QDate(2026, 12, 15), QTime(16, 13, 37, 500)), QDateTime(QDate(2026, 12, 15), QTime(16, 14))},
        {QDateTime(QDate(2026, 12, 15), QTime(16, 20)), QDateTime(QDate(2026, 12, 15), QTime(16, 21))},
        {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999)), QDateTime(QDate(2027, 1, 1), QTime(0, 0))},
    };
    for (const Opening &opening : openings) {
        SCOPED_TRACE(opening.at.toString(Qt::ISODateWithMs).toStdString());
        now = opening.at;
        wizard.show();
        EXPECT_EQ(wizard.DatePicker->date(), opening.preset.date());
        EXPECT_EQ(wizard.TimePicker->time(), opening.preset.time());
        // Hidden again, so that the show of the next round counts as an opening.
        wizard.hide();
    }
}

TEST_F(AutoBkFormTest, AStartTheUserChoseStaysAtTheNextOpening)
{
    wizard.show();
    // Setting a picker from code counts as the user's choice, just as typing would.
    wizard.DatePicker->setDate(QDate(2027, 1, 2));
    wizard.TimePicker->setTime(QTime(3, 4, 5));
    wizard.hide();

    // One hour later the preset would be 15:04 on the same day, which differs from the chosen
    // start in date and time.
    now = now.addSecs(3600);
    wizard.show();

    EXPECT_EQ(wizard.DatePicker->date(), QDate(2027, 1, 2));
    EXPECT_EQ(wizard.TimePicker->time(), QTime(3, 4, 5));
}

TEST_F(AutoBkFormTest, AnEditedTaskShowsItsOwnStartNotThePreset)
{
    FillValidTask();
    wizard.DatePicker->setDate(QDate(2027, 1, 2));
    wizard.TimePicker->setTime(QTime(3, 4, 5));
    wizard.ConfirmBtn->click();
    ASSERT_EQ(tasks.TaskCount(), 1);
    // The preset of this opening would be the task's start, had it not been chosen.
    now = QDateTime(QDate(2027, 1, 2), QTime(3, 3, 30));

    // The clock now stands at 03:03:30, for which the preset is 03:04:00. The five seconds of the
    // task's own start tell the two apart, and the opening after the edit began must not overwrite
    // them.
    wizard.EditTask(0);
    wizard.show();

    EXPECT_EQ(wizard.DatePicker->date(), QDate(2027, 1, 2));
    EXPECT_EQ(wizard.TimePicker->time(), QTime(3, 4, 5));
}

// A task's schedule as the user sets it on page 2, and what Confirm says then.
struct FirstRunCase {
    std::string name;
    // When false the task runs once, and the hours and minutes are set in the form but must not
    // appear in the message.
    bool loop;
    int hours;
    int minutes;
    QString message;
};

void PrintTo(const FirstRunCase &c, std::ostream *out)
{
    *out << c.name;
}

class ConfirmSaysTheFirstRun : public AutoBkFormTest, public ::testing::WithParamInterface<FirstRunCase> {};

// Compares captured.messages and not Said(), which would filter out the very message this test is
// about.
TEST_P(ConfirmSaysTheFirstRun, NamingItsDateTimeAndLoop)
{
    const FirstRunCase &c = GetParam();
    FillValidTask();
    wizard.TimeSelect->Item(c.loop ? 1 : 0)->click();
    wizard.HourIntEdit->setValue(c.hours);
    wizard.MinIntEdit->setValue(c.minutes);
    wizard.DatePicker->setDate(QDate(2027, 1, 2));
    wizard.TimePicker->setTime(QTime(3, 4, 5));
    wizard.show();

    wizard.ConfirmBtn->click();

    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(captured.messages, QStringList{c.message});
}

// A part that is zero is left out, so 24 hours 0 minutes reads 24 hours. A part that is one takes
// the singular, as in 1 hour 1 minute. A task that runs once ends after the time.
INSTANTIATE_TEST_SUITE_P(
    AutoBkForm, ConfirmSaysTheFirstRun,
    ::testing::Values(
        FirstRunCase{"Once", false, 2, 30, "The task will first run at 2027-01-02 03:04:05."},
        FirstRunCase{"HoursAndMinutes", true, 2, 30,
                     "The task will first run at 2027-01-02 03:04:05, then every 2 hours 30 minutes."},
        FirstRunCase{"Daily", true, 24, 0, "The task will first run at 2027-01-02 03:04:05, then every 24 hours."},
        FirstRunCase{"EveryMinute", true, 0, 1,
                     "The task will first run at 2027-01-02 03:04:05, then every 1 minute."},
        FirstRunCase{"OneHourOneMinute", true, 1, 1,
                     "The task will first run at 2027-01-02 03:04:05, then every 1 hour 1 minute."}),
    [](const auto &info) { return info.param.name; });

TEST_F(AutoBkFormTest, AnEditConfirmedSaysTheNewFirstRun)
{
    FillValidTask();
    wizard.ConfirmBtn->click();
    wizard.EditTask(0);
    // Changes the task from looping to running once, so the new message must lose its interval.
    wizard.TimeSelect->Item(0)->click();
    wizard.DatePicker->setDate(QDate(2027, 3, 4));
    wizard.TimePicker->setTime(QTime(5, 6, 7));
    // Drops the message of the first Confirm, leaving the one from the edit to be compared.
    captured.messages.clear();

    GoToPage(5);
    wizard.ConfirmBtn->click();

    EXPECT_EQ(captured.messages, QStringList{"The task will first run at 2027-03-04 05:06:07."});
}

TEST_F(AutoBkFormTest, TheWizardOpensAtItsSizeAndGrowsWithTheDialogueField)
{
    wizard.show();
    // Sizes are reliable only once the window is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    EXPECT_EQ(wizard.size(), QSize(600, 420));
    GoToPage(4);
    // Taken with page 4 current and before the resize, as the measure for the growth below.
    const QSize field = wizard.Interaction->IntCtl->size();

    // The window grows by 300 in width and 280 in height, from 600x420, and the field must take up
    // all of it.
    wizard.resize(900, 700);

    // The resize may reach the layout only after some events, so the size is read again until it
    // fits or the wait runs out.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QSize grown = wizard.Interaction->IntCtl->size();
        return grown.width() >= field.width() + 300 && grown.height() >= field.height() + 280;
    })) << "the field is " << wizard.Interaction->IntCtl->width() << "x" << wizard.Interaction->IntCtl->height();
}

// Keys typed into an interval field, and the text that stays.
struct IntervalTyping {
    QSpinBox *TAutoBkForm::*field;
    // Typed key by key, so the field judges each character on its own and not the finished text.
    const char *keys;
    QString text;
};

TEST_F(AutoBkFormTest, IntervalFieldsAcceptOnlyNumbersInTheirRanges)
{
    // With looping off the fields are disabled and would take no keys.
    wizard.TimeSelect->Item(1)->click();
    EXPECT_EQ(wizard.HourIntEdit->text(), QStringLiteral("0"));
    EXPECT_EQ(wizard.MinIntEdit->text(), QStringLiteral("1"));
    // A key that would lead out of the range is dropped and the text before it stays. After 100 a
    // further 1 would make 1001, above the 1000 hours allowed, so 100 remains. After 6 a 0 would
    // make 60, above 59 minutes, so 6 remains. Letters, the minus sign and the dot are dropped
    // wherever they stand.
    const IntervalTyping cases[] = {
        {&TAutoBkForm::HourIntEdit, "1000", QStringLiteral("1000")},
        {&TAutoBkForm::HourIntEdit, "1001", QStringLiteral("100")},
        {&TAutoBkForm::HourIntEdit, "x-5h", QStringLiteral("5")},
        {&TAutoBkForm::MinIntEdit, "59", QStringLiteral("59")},
        {&TAutoBkForm::MinIntEdit, "0", QStringLiteral("0")},
        {&TAutoBkForm::MinIntEdit, "60", QStringLiteral("6")},
        {&TAutoBkForm::MinIntEdit, "a7.", QStringLiteral("7")},
    };
    for (const IntervalTyping &typing : cases) {
        SCOPED_TRACE(typing.keys);
        QSpinBox &field = *(wizard.*typing.field);
        // The cases share the two fields, so the text of the case before is selected and the first
        // accepted key replaces it.
        field.selectAll();
        QTest::keyClicks(&field, QString::fromLatin1(typing.keys));
        EXPECT_EQ(field.text(), typing.text);
    }
}

}  // namespace
