// The SSH connect dialog: its controls, the field checks and its wiring into the main window.
#include "SshWindows.h"

#include <QAction>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>

namespace {

TEST_F(SshWindowsTest, TheSshCommandShowsTheDialogModally)
{
    ASSERT_TRUE(windows.MainForm->SSH->isEnabled());
    windows.MainForm->SSH->trigger();
    // The list must hold exactly this one entry, so a command that opened nothing, or opened the
    // dialog twice, fails here.
    EXPECT_EQ(modal.shown, QStringList{"TSSHForm"});
}

TEST_F(SshWindowsTest, DialogHasItsCaptionAndControls)
{
    EXPECT_EQ(dialog().windowTitle(), "Open a SSH connection");
    // Equal minimum and maximum sizes are how Qt fixes a widget's size, so the user can't resize
    // the dialog.
    EXPECT_EQ(dialog().minimumSize(), dialog().maximumSize());
    EXPECT_EQ(dialog().SshIpIpt->objectName(), "SshIpIpt");
    EXPECT_EQ(dialog().UserNameIpt->objectName(), "UserNameIpt");
    EXPECT_EQ(dialog().PwdIpt->objectName(), "PwdIpt");
    EXPECT_EQ(dialog().PwdIpt->echoMode(), QLineEdit::Password);
    dialog().PwdIpt->setText("secret");
    EXPECT_EQ(dialog().PwdIpt->displayText(), "******");
    EXPECT_EQ(dialog().SshOk->text(), "&Ok");
    EXPECT_EQ(dialog().SshCancel->text(), "&Cancel");
    QStringList labels;
    for (const QLabel *label : dialog().findChildren<QLabel *>()) {
        labels << label->text();
        EXPECT_EQ(label->font().pixelSize(), 13);
    }
    // The comparison keeps the order of findChildren(), so the labels must also come up in this
    // order, and an extra or missing label fails.
    EXPECT_EQ(labels, (QStringList{"Target IP Address : ", "Username : ", "Password : "}));
}

struct FieldCase {
    const char *name;
    const char *address;
    const char *user;
    const char *password;
    const char *message;
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it a failing case
// would be shown as raw bytes.
void PrintTo(const FieldCase &c, std::ostream *out)
{
    *out << c.name;
}

class RefusedFields : public SshWindowsTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(RefusedFields, ShowTheirMessageAndKeepTheDialogAsItWas)
{
    const FieldCase &c = GetParam();
    // Set before Ok is pressed, so that a dialog accepted in spite of the bad field shows up in
    // the result check below.
    dialog().setResult(QDialog::Rejected);
    connectAs(QString::fromUtf8(c.address), c.user, c.password);

    // Exactly one message: checking stops at the first field refused, even when later ones are bad
    // too.
    EXPECT_EQ(captured.messages, QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(dialog().result(), QDialog::Rejected);
    EXPECT_EQ(dialog().SshIpIpt->text(), QString::fromUtf8(c.address));
    EXPECT_EQ(dialog().UserNameIpt->text(), QString::fromUtf8(c.user));
    EXPECT_EQ(dialog().PwdIpt->text(), QString::fromUtf8(c.password));
    EXPECT_FALSE(terminal().isActive());
}

// Each case expects the message of the first failing check, in the order address, user, password.
// TargetCheckedBeforeTheUser has port "x" and neither user nor password, yet only the port is
// reported. Limits are tried one step past the end: 256 for an address part, 65536 for a port. An
// empty address gets the bare message, the other bad targets add a reason after a blank line. The
// names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Checks, RefusedFields,
    ::testing::Values(FieldCase{"EmptyAddress", "", "admin", "secret", "Input ip null or error!"},
                      FieldCase{"NameWithASlash", "router/1", "admin", "secret",
                                "Input ip null or error!\n\n\"router/1\" is neither an IPv4 address nor a host name "
                                "(letters, digits, \"-\" and \"_\", in parts separated by \".\")."},
                      FieldCase{"PartOutOfRange", "10.0.0.256", "admin", "secret",
                                "Input ip null or error!\n\n\"10.0.0.256\" is not an IPv4 address."},
                      FieldCase{"AllOnes", "255.255.255.255", "admin", "secret",
                                "Input ip null or error!\n\n\"255.255.255.255\" is not an IPv4 address."},
                      FieldCase{"PortAboveTheLast", "10.0.0.1:65536", "admin", "secret",
                                "Input ip null or error!\n\nThe port \"65536\" is not a number from 1 to 65535."},
                      FieldCase{"EmptyPort", "10.0.0.1:", "admin", "secret",
                                "Input ip null or error!\n\nThe port \"\" is not a number from 1 to 65535."},
                      FieldCase{"TargetCheckedBeforeTheUser", "10.0.0.1:x", "", "",
                                "Input ip null or error!\n\nThe port \"x\" is not a number from 1 to 65535."},
                      FieldCase{"AddressCheckedFirst", "", "", "", "Input ip null or error!"},
                      FieldCase{"EmptyUser", "10.0.0.1", "", "secret", "Username null or error!"},
                      FieldCase{"UserCheckedBeforePassword", "10.0.0.1", "", "", "Username null or error!"},
                      FieldCase{"EmptyPassword", "10.0.0.1", "admin", "", "Password null or error!"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SshWindowsTest, EnterInThePasswordConnectsOnlyWithEveryFieldFilled)
{
    const struct {
        const char *address;
        const char *user;
        const char *password;
    } incomplete[] = {{"", "admin", "secret"}, {"127.0.0.1", "", "secret"}, {"127.0.0.1", "admin", ""}};
    for (const auto &fields : incomplete) {
        dialog().SshIpIpt->setText(QString::fromUtf8(fields.address));
        dialog().UserNameIpt->setText(QString::fromUtf8(fields.user));
        dialog().PwdIpt->setText(QString::fromUtf8(fields.password));
        QTest::keyClick(dialog().PwdIpt, Qt::Key_Return);
    }
    // Ok pressed with an empty field leaves a message, as RefusedFields shows, so an empty list
    // means that Enter did not start a connect at all.
    EXPECT_TRUE(captured.messages.isEmpty()) << captured.messages.join(" | ").toStdString();

    // Nothing listens on port 22 here, so a connect that runs says so.
    dialog().SshIpIpt->setText("127.0.0.1");
    dialog().UserNameIpt->setText("admin");
    dialog().PwdIpt->setText("secret");
    QTest::keyClick(dialog().PwdIpt, Qt::Key_Return);
    // The connect runs on while the event loop turns, so its message may only be read once
    // Connecting() has turned false.
    ASSERT_TRUE(eventually([&] { return !dialog().Connecting(); }));
    EXPECT_EQ(captured.messages, QStringList{"Fail to connect!"});
    QTest::keyClick(dialog().UserNameIpt, Qt::Key_Return);
    EXPECT_EQ(captured.messages.size(), 1) << "Enter in the other fields connects nothing";
}

TEST_F(SshWindowsTest, EachFieldIsEmptiedWhenEnteredButNotWhenTheWindowComesBack)
{
    for (QLineEdit *field : {dialog().SshIpIpt, dialog().UserNameIpt, dialog().PwdIpt}) {
        field->setText("typed");
        // The focus events are made by hand and sent straight to the field. sendEvent() returns
        // after the field has handled them, and only the reason differs: a window activated again
        // against a Tab into the field.
        QFocusEvent returning(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(field, &returning);
        EXPECT_EQ(field->text(), "typed") << field->objectName().toStdString();
        QFocusEvent entering(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(field, &entering);
        EXPECT_EQ(field->text(), "") << field->objectName().toStdString();
    }
}

TEST_F(SshWindowsTest, EachShowingStartsAtTheAddress)
{
    dialog().show();
    // Moves the focus off the address first; otherwise the second showing could pass merely
    // because the focus had never left it.
    dialog().PwdIpt->setFocus();
    dialog().hide();
    dialog().show();
    EXPECT_EQ(dialog().focusWidget(), dialog().SshIpIpt);
    dialog().hide();
}

TEST_F(SshWindowsTest, CancelEmptiesEveryFieldAndClosesTheDialog)
{
    dialog().SshIpIpt->setText("10.0.0.1");
    dialog().UserNameIpt->setText("admin");
    dialog().PwdIpt->setText("secret");
    // A QDialog's result starts as Rejected, so it is set to the opposite for the check to prove
    // that Cancel rejected.
    dialog().setResult(QDialog::Accepted);
    dialog().SshCancel->click();
    EXPECT_EQ(dialog().result(), QDialog::Rejected);
    EXPECT_EQ(dialog().SshIpIpt->text() + dialog().UserNameIpt->text() + dialog().PwdIpt->text(), "");
    EXPECT_TRUE(captured.messages.isEmpty());
}

}  // namespace
