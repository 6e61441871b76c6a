// "Default Parameters": the dialogue it builds from its fields.
#include "UiCapture.h"

#include "tasks/model/DialogueDraft.h"
#include "tasks/model/InteractionRecording.h"
#include "tasks/model/TaskModel.h"
#include "tasks/ui/DefParaForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

namespace {

using Line = std::pair<QByteArray, QByteArray>;

// Members are constructed in the order they are declared, so the task model and the draft exist
// before the form that takes the draft. The constructor then gives the draft a dialogue, so a test
// can tell apart "replaced", "emptied" and "kept".
class DefParaFormTest : public ::testing::Test {
protected:
    DefParaFormTest()
    {
        // A recorded dialogue that the dialog replaces or leaves.
        ATCommand *recorded = draft.NewDialogue();
        // This one line, "login:" answered by "admin", is what Cancel must leave alone and what Ok
        // must remove.
        EXPECT_TRUE(recorded->AppendExpectString("login:") && recorded->AppendSendString("admin"));
        form.show();
    }

    // Finds a field by its object name, which lets a case name its fields as text. An unknown name
    // throws with that name, so a misspelt case fails with a reason instead of using a null
    // pointer.
    QLineEdit &field(const std::string &name)
    {
        auto *found = form.findChild<QLineEdit *>(QString::fromStdString(name));
        if (!found)
            throw std::logic_error("no field " + name);
        return *found;
    }

    // Copies the lines as pairs of expect and send string. With no dialogue the list is empty too,
    // so a test that must tell an empty dialogue from a missing one checks the pointer first.
    std::vector<Line> dialogue()
    {
        const ATCommand *current = draft.DialogueBeingDefined();
        std::vector<Line> lines;
        for (int i = 0; current && i < current->ExpectCount; ++i)
            lines.emplace_back(current->ExpectStrings[i], current->SendStrings[i]);
        // The loop runs over the expect strings only; this catches a dialogue whose last line has
        // no send string or that has one too many.
        EXPECT_EQ(current ? current->SendCount : 0, static_cast<int>(lines.size()));
        return lines;
    }

    // In the order in which Ok turns the fields into lines; the case EveryField spells that order
    // out.
    std::vector<QLineEdit *> fields() const
    {
        return {form.UserName, form.Password, form.UpCommand, form.PriUser,
                form.PriPwd,   form.Command1, form.Command2,  form.Command3};
    }

    MessageCapture captured;
    TaskModel tasks;
    DialogueDraft draft{tasks};
    InteractionRecording recording;
    TDefParaForm form{draft, recording};
};

TEST_F(DefParaFormTest, HasItsCaptionGroupsAndControls)
{
    EXPECT_EQ(form.windowTitle(), "Default Parameters");
    EXPECT_EQ(form.Logon->title(), "Logon");
    EXPECT_EQ(form.Commands->title(), "Commands");
    QStringList labels;
    for (const QLabel *label : form.findChildren<QLabel *>())
        labels << label->text();
    // findChildren walks the object tree, so the list pins the order of the labels as well as
    // their texts.
    EXPECT_EQ(labels, (QStringList{"Username: ", "Password: ", "Command:", "Privileged Username: ",
                                   "Privileged Password: ", "Command 1: ", "Command 2: ", "Command 3: "}));
    for (const QLineEdit *field : {form.UserName, form.Password, form.UpCommand, form.PriUser, form.PriPwd})
        EXPECT_EQ(field->parentWidget(), form.Logon) << field->objectName().toStdString();
    EXPECT_EQ(form.ShowPwd->parentWidget(), form.Logon);
    for (const QLineEdit *field : {form.Command1, form.Command2, form.Command3})
        EXPECT_EQ(field->parentWidget(), form.Commands) << field->objectName().toStdString();
    EXPECT_EQ(form.ShowPwd->text(), "Show password character");
    EXPECT_EQ(form.Ok->text(), "&Ok");
    EXPECT_EQ(form.Cancel->text(), "&Cancel");
}

TEST_F(DefParaFormTest, OpensAtItsSizeAndItsFieldsGrowWithIt)
{
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // expandedTo takes the larger value for width and height separately: with a hint of 400 by 300
    // the expected size would be 400 by 340. That keeps the test independent of the font in use.
    EXPECT_EQ(form.size(), QSize(360, 340).expandedTo(form.minimumSizeHint())) << "or what every field needs";
    const int fieldWidth = form.Command1->width();

    form.resize(660, 340);

    // From a width of 360 the form gains 300, of which the field must get at least 250; the rest
    // is left for margins. The wait is there because a layout may follow the resize only after
    // events are handled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.Command1->width() >= fieldWidth + 250; }))
        << "the field is " << form.Command1->width() << " wide";
}

struct FilledCase {
    const char *name;
    // Keyed by object name. A map iterates in sorted order, so Command1 is filled before UserName
    // however a case lists them, and the order of the resulting lines can only come from the form.
    std::map<std::string, QString> typed;
    std::vector<Line> dialogue;
};

void PrintTo(const FilledCase &c, std::ostream *out)
{
    *out << c.name;
}

class FilledFields : public DefParaFormTest, public ::testing::WithParamInterface<FilledCase> {};

TEST_P(FilledFields, GiveOneWildcardLinePerFieldInTheFieldsOrderAndClose)
{
    const FilledCase &c = GetParam();
    for (const auto &[name, text] : c.typed)
        field(name).setText(text);
    // Ticked beforehand so that the checks below see the box and the echo mode go back, not merely
    // stay at their defaults.
    form.ShowPwd->setChecked(true);
    QTest::mouseClick(form.Ok, Qt::LeftButton);

    EXPECT_EQ(dialogue(), c.dialogue);
    EXPECT_TRUE(captured.messages.isEmpty()) << captured.messages.join(" | ").toStdString();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(recording.InteractionEnded);
    for (const QLineEdit *emptied : fields())
        EXPECT_TRUE(emptied->text().isEmpty()) << emptied->objectName().toStdString();
    EXPECT_FALSE(form.ShowPwd->isChecked());
    EXPECT_EQ(form.Password->echoMode(), QLineEdit::Password);
}

// Empty fields give no line, but a single blank counts as text: Password and Command3 alone give
// two lines, and UserName " " gives one. The expected strings are UTF-8, so the "ü" is the two
// bytes C3 BC; the hex escape ends before "r", which is no hex digit.
INSTANTIATE_TEST_SUITE_P(
    Fields, FilledFields,
    ::testing::Values(
        FilledCase{"OnlyCommand1", {{"Command1", "show running-config"}}, {{" ", "show running-config"}}},
        FilledCase{"EveryField",
                   {{"Command3", "exit"},
                    {"Command2", "show version"},
                    {"Command1", "terminal length 0"},
                    {"PriPwd", "enable secret"},
                    {"PriUser", "root"},
                    {"UpCommand", "enable"},
                    {"Password", "secret"},
                    {"UserName", "admin"}},
                   {{" ", "admin"},
                    {" ", "secret"},
                    {" ", "enable"},
                    {" ", "root"},
                    {" ", "enable secret"},
                    {" ", "terminal length 0"},
                    {" ", "show version"},
                    {" ", "exit"}}},
        FilledCase{"GapsAreSkipped", {{"Password", "secret"}, {"Command3", "exit"}}, {{" ", "secret"}, {" ", "exit"}}},
        FilledCase{"ABlankIsText", {{"UserName", " "}}, {{" ", " "}}},
        FilledCase{"NotAscii", {{"Command1", "show Zürich"}}, {{" ", "show Z\xC3\xBCrich"}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DefParaFormTest, AllFieldsEmptyLeavesAnEmptyDialogueAndTheDialogOpen)
{
    QTest::mouseClick(form.Ok, Qt::LeftButton);

    EXPECT_EQ(captured.messages, QStringList{"Parameters null or error!"});
    EXPECT_TRUE(form.isVisible());
    // Ok has put a fresh dialogue in place of the recorded one before it refuses: the draft still
    // has a dialogue, but "login:" is gone from it.
    ASSERT_NE(draft.DialogueBeingDefined(), nullptr);
    EXPECT_EQ(dialogue(), std::vector<Line>{});
    EXPECT_FALSE(recording.InteractionEnded);
}

TEST_F(DefParaFormTest, CancelEmptiesTheFieldsAndKeepsTheDialogue)
{
    for (QLineEdit *typed : fields())
        typed->setText("typed");
    form.ShowPwd->setChecked(true);
    QTest::mouseClick(form.Cancel, Qt::LeftButton);

    EXPECT_EQ(dialogue(), (std::vector<Line>{{"login:", "admin"}}));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(recording.InteractionEnded);
    for (const QLineEdit *emptied : fields())
        EXPECT_TRUE(emptied->text().isEmpty()) << emptied->objectName().toStdString();
    EXPECT_FALSE(form.ShowPwd->isChecked());
    EXPECT_TRUE(captured.messages.isEmpty());
}

TEST_F(DefParaFormTest, ShowPwdSwitchesBothPasswordFieldsAtOnce)
{
    form.Password->setText("secret");
    form.PriPwd->setText("enable");
    // displayText gives the characters as they appear on the screen, while text would give the
    // password in both states. Both samples have six characters, hence equal masks.
    const auto shown = [this] { return QStringList{form.Password->displayText(), form.PriPwd->displayText()}; };
    EXPECT_EQ(shown(), (QStringList{"******", "******"}));

    QTest::mouseClick(form.ShowPwd, Qt::LeftButton);
    EXPECT_EQ(shown(), (QStringList{"secret", "enable"}));
    // The switch concerns the two password fields; the user name stays readable throughout.
    EXPECT_EQ(form.UserName->echoMode(), QLineEdit::Normal);

    QTest::mouseClick(form.ShowPwd, Qt::LeftButton);
    EXPECT_EQ(shown(), (QStringList{"******", "******"}));
}

}  // namespace
