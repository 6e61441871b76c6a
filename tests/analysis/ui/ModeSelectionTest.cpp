/*
 * Drives TModeSelection through its three ways of getting rules: the default template, the
 * self-defined editor and an imported template. The fixture prepares files or queued answers for
 * the dialogs, then a test presses Ok and looks at the tree, the highlights, the emitted results
 * and whether the dialog is still open. Answers and files must be in place before Ok, because the
 * dialog asks for them during that call. Cancelled and failed attempts are held to the same check,
 * ExpectNoRun.
 */
#include "DialogTesting.h"
#include "UiCapture.h"

#include "analysis/AnalysisError.h"
#include "analysis/ScriptTemplate.h"
#include "analysis/TextDocument.h"
#include "analysis/TextTree.h"
#include "analysis/ui/ModeSelection.h"
#include "analysis/ui/SelfDefMode.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <functional>

namespace {

// The values index the list from ModeButtons, so their order must be that of the radio buttons in
// the group box.
enum Mode { DefaultMode, SelfDefinedMode, ImportScriptTemplate };

class ModeSelectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stands for the outcome of an earlier run. ExpectNoRun looks for this root to prove that
        // the tree was left alone.
        tree.addRoot("previous run");
        QObject::connect(&dialog, &TModeSelection::analysed,
                         [this](const AnalysisResult &result) { analysed.push_back(result); });
        dialog.show();
    }

    void Select(Mode mode)
    {
        QRadioButton *button = ModeButtons().at(mode);
        // On the caption: a radio button takes clicks on its indicator and text only.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, button->height() / 2));
        // A click that misses the caption would leave the default mode selected and let a test
        // pass or fail for the wrong reason.
        ASSERT_TRUE(ModeButtons().at(mode)->isChecked());
    }

    QList<QRadioButton *> ModeButtons() const { return Find<QGroupBox>(dialog, "ModeGrp").findChildren<QRadioButton *>(); }

    QString DefaultTemplate() const { return DefaultScriptPath(programFolder.path()); }
    QString ImportedTemplate() const { return scratch.filePath("imported.txt"); }

    // Makes the selected mode produce one rule named `name`.
    void ProduceRuleThrough(Mode mode, const QString &name)
    {
        // Nothing runs here. The default mode gets a file on disk, the import mode a file and a
        // queued choice of it, and the self-defined mode a script for the editor that is played
        // when the editor opens.
        switch (mode) {
        case DefaultMode:
            WriteTemplate(DefaultTemplate(), {name});
            break;
        case SelfDefinedMode:
            // The name is captured by value because the script runs during a later Ok, after this
            // function has returned and its parameter may be gone.
            modal.answers.push_back([name](QDialog &shown) {
                auto &editor = dynamic_cast<TSelfDefMode &>(shown);
                Find<QLineEdit>(editor, "EntKW").setText(name);
                editor.AddBtnClick();
                editor.OkClick();
                return editor.result();
            });
            break;
        case ImportScriptTemplate:
            WriteTemplate(ImportedTemplate(), {name});
            choosers.files.push_back(ImportedTemplate());
            break;
        }
    }

    // A run would leave three traces: a new tree, highlights in the document and an analysed
    // signal. All of them must be missing.
    void ExpectNoRun() const
    {
        EXPECT_EQ(tree.outline(), QStringList{"previous run"});
        EXPECT_TRUE(document.highlights().empty());
        EXPECT_TRUE(analysed.empty()) << "a result was handed on";
    }

    MessageCapture capture;
    ModalAnswers modal;
    ScriptedChoosers choosers;
    QTemporaryDir programFolder;
    QTemporaryDir scratch;
    TextDocument document{"hostname core1\ninterface Vlan1\n shutdown"};
    TextTree tree;
    TSelfDefMode selfDefMode;
    // Built from the document, the tree, the editor and the folder path, so those members must be
    // declared before it.
    TModeSelection dialog{document, tree, selfDefMode, programFolder.path()};
    std::vector<AnalysisResult> analysed;
};

TEST_F(ModeSelectionTest, OffersTheThreeModesWithTheDefaultSelected)
{
    EXPECT_EQ(dialog.windowTitle(), "Mode Selection");
    EXPECT_EQ(dialog.size(), QSize(444, 146));
    EXPECT_EQ(dialog.minimumSize(), QSize(444, 146));
    // The minimum equals the initial size while the maximum width is larger, so the dialog can be
    // widened but not made smaller.
    EXPECT_GT(dialog.maximumWidth(), 444);
    EXPECT_EQ(Find<QGroupBox>(dialog, "ModeGrp").title(), "Select an Analysis Mode");
    QStringList captions;
    for (const QRadioButton *button : ModeButtons())
        captions << button->text();
    EXPECT_EQ(captions, (QStringList{"Default Mode", "Self Defined Mode", "Import Script Template"}));
    EXPECT_TRUE(ModeButtons().at(DefaultMode)->isChecked());
    EXPECT_EQ(dialog.SelectedModeCaption(), "Default Mode");
    EXPECT_EQ(Find<QPushButton>(dialog, "Ok").text(), "&Ok");
}

struct ModeCase {
    const char *name;
    Mode mode;
    QString caption;

    friend std::ostream &operator<<(std::ostream &out, const ModeCase &row) { return out << row.name; }
};

class ModeSelectionRunTest : public ModeSelectionTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeSelectionRunTest, OkRunsTheRulesOfTheSelectedModeAndCloses)
{
    Select(GetParam().mode);
    ProduceRuleThrough(GetParam().mode, "interface");

    QTest::mouseClick(&Find<QPushButton>(dialog, "Ok"), Qt::LeftButton);

    EXPECT_EQ(dialog.SelectedModeCaption(), GetParam().caption);
    // The mode's caption becomes the root and the matched rule its child, which the outline
    // indents by two spaces.
    EXPECT_EQ(tree.outline(), (QStringList{GetParam().caption, "  interface"}));
    EXPECT_TRUE(tree.rootExpanded());
    // "interface" occurs once in the fixture's document, which gives one highlight here and a
    // MatchCount of 1 below.
    EXPECT_EQ(document.highlights().size(), 1u);
    ASSERT_EQ(analysed.size(), 1u);
    ASSERT_EQ(analysed[0].Matches.size(), 1u);
    EXPECT_EQ(analysed[0].Matches[0].Name, "interface");
    EXPECT_EQ(analysed[0].Matches[0].MatchCount, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Only the self-defined mode opens the editor; the other two must not show it.
    EXPECT_EQ(modal.shown, GetParam().mode == SelfDefinedMode ? QStringList{"TSelfDefMode"} : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeSelectionRunTest,
                         ::testing::Values(ModeCase{"Default", DefaultMode, "Default Mode"},
                                           ModeCase{"SelfDefined", SelfDefinedMode, "Self Defined Mode"},
                                           ModeCase{"Import", ImportScriptTemplate, "Import Script Template"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ModeSelectionTest, ImportAsksForAnyFileUnderTheSystemTitle)
{
    Select(ImportScriptTemplate);
    ProduceRuleThrough(ImportScriptTemplate, "interface");

    dialog.OkClick();

    EXPECT_EQ(choosers.titles, QStringList{""});
    EXPECT_EQ(choosers.filters, QStringList{""});
}

struct CancelCase {
    const char *name;
    Mode mode;
    // How the editor is left, after a rule was added in it; none for the chooser.
    std::function<void(TSelfDefMode &)> leaveEditor;

    friend std::ostream &operator<<(std::ostream &out, const CancelCase &row) { return out << row.name; }
};

class ModeSelectionCancelTest : public ModeSelectionTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(ModeSelectionCancelTest, CancelKeepsTheTreeAndStatisticsAndTheDialogOpen)
{
    Select(GetParam().mode);
    // The chooser case has no editor step and queues no file, so Ok finds nothing chosen.
    if (GetParam().leaveEditor) {
        modal.answers.push_back([&](QDialog &shown) {
            auto &editor = dynamic_cast<TSelfDefMode &>(shown);
            // The ways of leaving include a mouse click, the Escape key and closing the window,
            // which need a visible editor to act on.
            editor.show();
            // "shutdown" occurs in the document, so a run made by mistake with this rule would
            // show up in the tree and the highlights.
            Find<QLineEdit>(editor, "EntKW").setText("shutdown");
            editor.AddBtnClick();
            GetParam().leaveEditor(editor);
            return editor.result();
        });
    }

    dialog.OkClick();

    ExpectNoRun();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(modal.shown, GetParam().leaveEditor ? QStringList{"TSelfDefMode"} : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ModeSelectionCancelTest,
    ::testing::Values(
        CancelCase{"EditorCancelButton", SelfDefinedMode,
                   [](TSelfDefMode &editor) {
                       QTest::mouseClick(&Find<QPushButton>(editor, "Cancel"), Qt::LeftButton);
                   }},
        CancelCase{"EditorEscape", SelfDefinedMode,
                   [](TSelfDefMode &editor) { QTest::keyClick(&editor, Qt::Key_Escape); }},
        CancelCase{"EditorWindowClosed", SelfDefinedMode, [](TSelfDefMode &editor) { editor.close(); }},
        CancelCase{"TemplateChooserCancelled", ImportScriptTemplate, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ModeSelectionTest, SelfDefinedModeStartsTheEditorFromAnEmptyTable)
{
    Select(SelfDefinedMode);
    // Added in an earlier showing that was cancelled: must not reach this run.
    modal.answers.push_back([](QDialog &shown) {
        auto &editor = dynamic_cast<TSelfDefMode &>(shown);
        Find<QLineEdit>(editor, "EntKW").setText("hostname");
        editor.AddBtnClick();
        editor.reject();
        return editor.result();
    });
    // Uses up the first answer. The editor was rejected, so the dialog stays open and Ok can be
    // pressed again.
    dialog.OkClick();
    // The second showing accepts at once without adding a rule, so whatever is in the table then
    // must come from the first showing.
    modal.answers.push_back([](QDialog &shown) {
        shown.accept();
        return shown.result();
    });

    dialog.OkClick();

    // The root alone: "hostname" is in the document and would appear as a child if the rejected
    // rule had survived. It also shows that accepting an empty table still counts as a run.
    EXPECT_EQ(tree.outline(), QStringList{"Self Defined Mode"});
}

struct FailureCase {
    const char *name;
    Mode mode;
    QStringList importedTemplateOptions;  // no template at all when empty
    QString messagePart;

    friend std::ostream &operator<<(std::ostream &out, const FailureCase &row) { return out << row.name; }
};

class ModeSelectionFailureTest : public ModeSelectionTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ModeSelectionFailureTest, AnErrorPropagatesAndTheDialogStaysOpenWithoutARun)
{
    const FailureCase &failure = GetParam();
    Select(failure.mode);
    // The default mode case writes no file at all, so the program folder is empty and the missing
    // template is the error.
    if (!failure.importedTemplateOptions.isEmpty()) {
        WriteTemplate(ImportedTemplate(), {"interface"}, failure.importedTemplateOptions);
        choosers.files.push_back(ImportedTemplate());
    }

    // Caught by hand, as the test also looks into the message. ADD_FAILURE is reached only if
    // OkClick returns normally.
    try {
        dialog.OkClick();
        ADD_FAILURE() << "no error";
    } catch (const AnalysisError &error) {
        EXPECT_TRUE(error.message().contains(failure.messagePart)) << error.what();
    }

    EXPECT_TRUE(dialog.isVisible());
    ExpectNoRun();
    // The error reaches the caller as an exception, and the dialog must not also announce it in a
    // message.
    EXPECT_TRUE(capture.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ModeSelectionFailureTest,
    ::testing::Values(FailureCase{"DefaultTemplateMissing", DefaultMode, {}, "DefaultScript.txt"},
                      FailureCase{"InvalidExpression", ImportScriptTemplate, {"[EXPRESSION = (]"}, "("}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ModeSelectionTest, ClosingTheWindowRunsNothing)
{
    // A usable template is in place, so pressing Ok would have worked and only the closing
    // explains why no run took place.
    ProduceRuleThrough(DefaultMode, "interface");

    dialog.close();

    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    ExpectNoRun();
}

TEST_F(ModeSelectionTest, ATemplateBeyondTheTablesCapacityIsReportedOnce)
{
    QStringList names;
    // Makes rule0 to rule106. With a capacity of 100, rule100 to rule106 are dropped, hence the 7
    // in the message.
    for (int i = 0; i < 107; ++i)
        names << QStringLiteral("rule%1").arg(i);
    WriteTemplate(DefaultTemplate(), names, {"SUM"});

    dialog.OkClick();

    EXPECT_EQ(capture.messages, QStringList{"Only the first 100 keywords were used; 7 more were ignored."});
    ASSERT_EQ(analysed.size(), 1u);
    // None of the names occurs in the document, yet the kept rules are all counted, so the count
    // reaches the capacity.
    EXPECT_EQ(analysed[0].StatCount(), KeywordCapacity);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ModeSelectionTest, TooManyAddedKeywordsAreReportedOnce)
{
    Select(SelfDefinedMode);
    modal.answers.push_back([](QDialog &shown) {
        auto &editor = dynamic_cast<TSelfDefMode &>(shown);
        Find<QLineEdit>(editor, "EntKW").setText("vlan");
        // The same keyword is added 101 times. Repeats are not merged, so the last one exceeds the
        // table by 1, and the message must come once although both adding and running could notice
        // it.
        for (int i = 0; i < 101; ++i)
            editor.AddBtnClick();
        editor.OkClick();
        return editor.result();
    });

    dialog.OkClick();

    EXPECT_EQ(capture.messages, QStringList{"Only the first 100 keywords were used; 1 more was ignored."});
}

} // namespace
