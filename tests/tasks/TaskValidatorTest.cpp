// The checks of a task that the wizard, the task file and the inventory
// import share: their reasons, which each caller words for itself.
#include "tasks/files/TaskValidator.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Tables of inputs and expected verdicts put the shared task checks to the test: single mail
// fields, the mail fields of a whole task together, a password sent without encryption, database
// names and target addresses. The loops trace the row they are on, and the comparisons of verdicts
// use EXPECT, so one wrong row does not hide the next. Tests of whole tasks start from the
// complete task that Mailing() builds and spoil or switch only the fields they are about, so the
// verdict can be put down to that change.
struct FieldCase {
    const char *name;
    MailField field;
    QByteArray value;
    std::optional<MailFieldFault> fault;
};

TEST(TaskValidatorTest, EachMailFieldIsCheckedForWhatTheMailNeedsOfIt)
{
    // A fault of nullopt means the value is accepted. The comma shows how the fields differ: two
    // mailboxes are a valid recipient list, while the same form as a sender gives NoMailbox.
    const FieldCase cases[] = {
        {"empty keyword", MailField::AlarmKeyword, "", MailFieldFault::Empty},
        {"keyword", MailField::AlarmKeyword, "% Error", std::nullopt},
        {"empty recipients", MailField::Recipients, "", MailFieldFault::Empty},
        {"two recipients", MailField::Recipients, "noc@example.org, Ops <ops@example.org>", std::nullopt},
        {"recipient with a blank", MailField::Recipients, "noc@example.org RCPT", MailFieldFault::NoMailboxList},
        {"empty SMTP user", MailField::SmtpUser, "", MailFieldFault::Empty},
        {"SMTP user that is no mailbox", MailField::SmtpUser, "tessaly", std::nullopt},
        {"empty SMTP password", MailField::SmtpPassword, "", MailFieldFault::Empty},
        {"sender", MailField::Sender, "Tessaly <tessaly@example.org>", std::nullopt},
        {"two senders", MailField::Sender, "a@example.org, b@example.org", MailFieldFault::NoMailbox},
        {"empty server", MailField::SmtpServer, "", MailFieldFault::Empty},
        {"server", MailField::SmtpServer, "mail.example.org", std::nullopt},
    };
    for (const FieldCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckMailField(c.field, c.value), c.fault);
    }
}

// Every mail field is filled in acceptably here, so a caller that breaks one field knows that no
// other field can cause the fault it sees.
ATTask Mailing()
{
    ATTask task;
    task.SendAlarm = true;
    task.AlarmKeyword = "% Error";
    task.AdminEmail = "noc@example.org";
    task.SmtpUser = "tessaly";
    task.SmtpPassword = "smtp-pw";
    task.MailSender = "tessaly@example.org";
    task.SmtpServer = "127.0.0.1";
    return task;
}

TEST(TaskValidatorTest, TheFirstWrongMailFieldInTheWizardsOrderIsNamed)
{
    EXPECT_FALSE(CheckMailFields(Mailing()).has_value());

    ATTask task = Mailing();
    // Two fields are wrong at once, the sender and the user, so the order of the checks alone
    // decides which one is reported.
    task.MailSender = "not a mailbox";
    task.SmtpUser.clear();
    const auto problem = CheckMailFields(task);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->field, MailField::SmtpUser) << "the user comes before the sender";
    EXPECT_EQ(problem->fault, MailFieldFault::Empty);

    // Depends on a new ATTask having both SendAlarm and MailChanges off; the cleared server would
    // otherwise be reported as Empty.
    ATTask silent;
    silent.SmtpServer.clear();
    EXPECT_FALSE(CheckMailFields(silent).has_value()) << "a task that mails nothing needs no mail fields";

    ATTask changes = Mailing();
    changes.SendAlarm = false;
    changes.MailChanges = true;
    changes.AlarmKeyword.clear();
    EXPECT_FALSE(CheckMailFields(changes).has_value()) << "mailing changes needs no keyword";
    // Nothing but the switch changes here: the same empty keyword that passed for change mails is
    // a fault once alarms are on.
    changes.SendAlarm = true;
    ASSERT_TRUE(CheckMailFields(changes).has_value());
    EXPECT_EQ(CheckMailFields(changes)->field, MailField::AlarmKeyword);
}

TEST(TaskValidatorTest, APlainSmtpPasswordMustBeAllowed)
{
    const struct {
        const char *name;
        bool mails;
        SmtpSecurity security;
        bool plainPassword;
        bool unprotected;
    } cases[] = {
        {"STARTTLS", true, SmtpSecurity::StartTls, false, false},
        {"TLS", true, SmtpSecurity::Tls, false, false},
        {"plain, not allowed", true, SmtpSecurity::None, false, true},
        {"plain, allowed", true, SmtpSecurity::None, true, false},
        {"plain, but no mail at all", false, SmtpSecurity::None, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ATTask task = Mailing();
        // Mailing() does not turn on MailChanges, so SendAlarm alone decides whether this task
        // mails at all.
        task.SendAlarm = c.mails;
        task.MailSecurity = c.security;
        task.PlainPassword = c.plainPassword;
        EXPECT_EQ(MailPasswordUnprotected(task), c.unprotected);
    }
}

TEST(TaskValidatorTest, BackupDatabaseNames)
{
    // The two long names stand on either side of the length limit: 252 characters pass, 253 do
    // not.
    const struct {
        QString name;
        bool refused;
    } cases[] = {
        {QStringLiteral("CoreSwitches"), false},
        {QStringLiteral("ConfDB"), true},
        {QStringLiteral("core.switches"), true},
        {QStringLiteral("../elsewhere"), true},
        {QString(253, QLatin1Char('x')), true},
        {QString(252, QLatin1Char('x')), false},
    };
    for (const auto &c : cases) {
        // Cut to 20 characters so that the long names do not flood the failure message.
        SCOPED_TRACE(c.name.left(20).toStdString());
        EXPECT_EQ(BackupDatabaseNameProblem(c.name).has_value(), c.refused);
    }
}

TEST(TaskValidatorTest, ATargetIsKeptInItsOneFormForTheTasksMethod)
{
    // A port is dropped when it is the default of the task's method: 23 goes for Telnet but stays
    // for the other method, which drops 22 instead. Two spellings of one target thus end up as the
    // same text.
    const struct {
        QByteArray typed;
        bool telnet;
        QByteArray kept;
    } cases[] = {
        {"10.0.0.1", true, "10.0.0.1"},
        {"10.0.0.1:23", true, "10.0.0.1"},
        {"10.0.0.1:23", false, "10.0.0.1:23"},
        {"10.0.0.1:22", false, "10.0.0.1"},
        {"10.0.0.1:2323", true, "10.0.0.1:2323"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const Expected<QByteArray> target = TaskTarget(c.typed, c.telnet);
        // Has to be an ASSERT: reading the value of a target that was refused, as the next check
        // does, would be undefined.
        ASSERT_TRUE(target.has_value()) << target.error().toStdString();
        EXPECT_EQ(*target, c.kept);
    }
    const Expected<QByteArray> refused = TaskTarget("bad name!", true);
    ASSERT_FALSE(refused.has_value());
    EXPECT_FALSE(refused.error().isEmpty());
}

}  // namespace
