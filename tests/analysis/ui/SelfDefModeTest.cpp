/*
 * Drives the keyword editor TSelfDefMode through its widgets and click handlers and compares three
 * things it keeps apart: the field with its options, the two visible lists, and the rule table.
 * The fixture finds the child widgets by object name, adds rules by button or key, and can feed
 * the resulting rules to RunAnalysis to see what the findings tree holds. Answers for dialogs are
 * queued in the helper objects before the action that asks for them. Lists and rules may disagree
 * until OkClick brings the rules into line with the lists, and several tests rest on that delay.
 */
#include "DialogTesting.h"
#include "UiCapture.h"

#include "analysis/AnalysisEngine.h"
#include "analysis/Keyword.h"
#include "analysis/TextDocument.h"
#include "analysis/TextTree.h"
#include "analysis/ui/SelfDefMode.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <tuple>

namespace {

// One line begins with hostname and two with interface, so a rule that collects its lines shows
// one entry for the first and two for the second.
const QString Configuration = "hostname core1\ninterface Vlan1\n shutdown\ninterface Vlan2";

// Member order matters: the helpers that capture messages and answer dialogs are built before the
// editor and destroyed after it, and the widget references can only be bound once the editor
// exists.
class SelfDefModeTest : public ::testing::Test {
protected:
    // The editor is shown without a modal loop, so a test can go on clicking, and a later check
    // that it is hidden proves that a button closed it.
    void SetUp() override { editor.show(); }

    void Enter(const QString &text, Qt::Key key = Qt::Key_Return)
    {
        // The text replaces whatever the field held; only the final key travels through the event
        // system.
        entKW.setText(text);
        QTest::keyClick(&entKW, key);
    }

    void Add(const QString &name, QCheckBox *option = nullptr)
    {
        // The option is ticked for this one rule and unticked afterwards, so the next Add starts
        // without it. An option that was already ticked would end up unticked too.
        entKW.setText(name);
        if (option)
            option->setChecked(true);
        editor.AddBtnClick();
        if (option)
            option->setChecked(false);
    }

    // The findings tree after a run with the rules the editor gives.
    QStringList RunOutline() const
    {
        // The rules are read from the editor at each call, so the outline reflects any pruning
        // done by then. In the outline each level is indented by two more spaces.
        TextDocument document(Configuration);
        TextTree tree;
        RunAnalysis(editor.Rules(), document, tree, "Self Defined Mode");
        return tree.outline();
    }

    int RuleCount() const { return editor.Rules().KeywordCount(); }
    // The index is not checked here, so tests assert RuleCount() first. The copy stays valid when
    // the editor's table changes later.
    Keyword Rule(int i) const { return editor.Rules().KeywordTable()[static_cast<std::size_t>(i)]; }

    MessageCapture capture;
    ModalAnswers modal;
    ScriptedChoosers choosers;
    TSelfDefMode editor;
    QLineEdit &entKW = Find<QLineEdit>(editor, "EntKW");
    QListWidget &kwList = Find<QListWidget>(editor, "KWList");
    QListWidget &dpKWList = Find<QListWidget>(editor, "DpKWList");
    QCheckBox &boldChk = Find<QCheckBox>(editor, "BoldChk");
    QCheckBox &dpChk = Find<QCheckBox>(editor, "DpChk");
    QCheckBox &fstWrdChk = Find<QCheckBox>(editor, "FstWrdChk");
    QCheckBox &sumChk = Find<QCheckBox>(editor, "SumChk");
};

TEST_F(SelfDefModeTest, StartsWithThePromptAsPlaceholderAndNoOptions)
{
    EXPECT_EQ(editor.windowTitle(), "Self Defined Mode");
    // Size and minimum size are equal while the maximum is larger: the window opens at its
    // smallest and can only grow.
    EXPECT_EQ(editor.size(), QSize(443, 435));
    EXPECT_EQ(editor.minimumSize(), QSize(443, 435));
    EXPECT_GT(editor.maximumWidth(), 443);
    EXPECT_GT(editor.maximumHeight(), 435);
    EXPECT_EQ(entKW.text(), "");
    EXPECT_EQ(entKW.placeholderText(), "(enter keyword here)");
    const std::pair<QCheckBox *, const char *> options[] = {
        {&boldChk, "Bold"}, {&dpChk, "Duplicate"}, {&fstWrdChk, "First Words"}, {&sumChk, "Sum"}};
    for (const auto &[box, caption] : options) {
        EXPECT_EQ(box->text(), caption);
        EXPECT_FALSE(box->isChecked()) << caption;
    }
    const std::pair<const char *, const char *> buttons[] = {
        {"ColorBtn", "&Color"}, {"AddBtn", "&Add"}, {"ToDpBtn", "→"}, {"FromDpBtn", "←"},
        {"ClearBtn", "C"},      {"Ok", "&Ok"},      {"Cancel", "Cance&l"}};
    for (const auto &[name, caption] : buttons)
        EXPECT_EQ(Find<QPushButton>(editor, name).text(), QString(caption)) << name;
    QStringList groups;
    for (const QGroupBox *group : editor.findChildren<QGroupBox *>())
        groups << group->title();
    // The comparison depends on order, so it also pins the order in which findChildren meets the
    // boxes.
    EXPECT_EQ(groups, (QStringList{"Input Keyword", "Keyword List"}));
    QStringList labels;
    for (const QLabel *label : editor.findChildren<QLabel *>())
        labels << label->text();
    EXPECT_EQ(labels, (QStringList{"Keyword :", "Duplicate Keywords :"}));
}

TEST_F(SelfDefModeTest, ANewEditorHasNoRules)
{
    Add("hostname");
    ASSERT_EQ(RuleCount(), 1);

    // The second editor is built while the first still holds a rule, so a table shared between
    // instances would show up in either of the two counts below.
    TSelfDefMode another;

    EXPECT_EQ(another.Rules().KeywordCount(), 0);
    EXPECT_EQ(RuleCount(), 1);
}

TEST_F(SelfDefModeTest, EachShowingEmptiesTableAndListsButKeepsTheFieldAndOptions)
{
    choosers.colors.push_back(QColor(Qt::red));
    editor.ColorBtnClick();
    boldChk.setChecked(true);
    Add("hostname", &dpChk);
    Enter("shutdown");
    entKW.setText("interface");
    // Both start values are ones the callback must overwrite. Starting from 0 and an empty list
    // would let the test pass even if the dialog was never shown.
    int rulesWhenShown = -1;
    QStringList listsWhenShown{"not shown"};
    // The counts are taken while the dialog is being shown, which tells emptying at the start of a
    // showing from emptying at its end.
    modal.answers.push_back([&](QDialog &dialog) {
        rulesWhenShown = RuleCount();
        listsWhenShown = Entries(kwList) + Entries(dpKWList);
        return dialog.result();
    });

    editor.ShowModal();

    EXPECT_EQ(modal.shown, QStringList{"TSelfDefMode"});
    EXPECT_EQ(rulesWhenShown, 0);
    EXPECT_EQ(listsWhenShown, QStringList{});
    EXPECT_EQ(entKW.text(), "interface");
    EXPECT_TRUE(boldChk.isChecked());
    // Adding without touching anything proves that the field, the colour and Bold survived the
    // showing.
    editor.AddBtnClick();
    ASSERT_EQ(RuleCount(), 1);
    EXPECT_EQ(Rule(0).Color, 0x0000FF) << "the chosen colour is kept";
    EXPECT_TRUE(Rule(0).Bold);
}

// What one way of adding leaves behind: the rules and both lists.
struct AddedState {
    // The order is name, colour, bold, duplicate, first word, sum, and Added() fills the tuple in
    // the same order. The rule's Expression is left out of the comparison.
    std::vector<std::tuple<QString, int32_t, bool, bool, bool, bool>> rules;
    QStringList entries;
    QStringList duplicateEntries;
    QString field;

    // The defaulted comparison covers each member, so a field added to the struct is compared
    // without further work.
    bool operator==(const AddedState &) const = default;
};

struct EnterCase {
    const char *name;
    QString text;
    Qt::Key key;

    // GoogleTest prints the parameter through this operator when a case fails; the row name reads
    // better than a dump of its bytes.
    friend std::ostream &operator<<(std::ostream &out, const EnterCase &row) { return out << row.name; }
};

class SelfDefModeEnterTest : public SelfDefModeTest, public ::testing::WithParamInterface<EnterCase> {
protected:
    AddedState Added() const
    {
        AddedState state{{}, Entries(kwList), Entries(dpKWList), entKW.text()};
        // The local keeps the table alive for the whole loop, whether Rules() returns a value or a
        // reference.
        const KeywordRules rules = editor.Rules();
        for (const Keyword &rule : rules.KeywordTable()) {
            state.rules.emplace_back(rule.Name, rule.Color, rule.Bold, rule.Duplicate, rule.FirstWord, rule.Sum);
        }
        return state;
    }

    // A showing, answered at once, starts the editor afresh.
    void Restart() { editor.ShowModal(); }
};

// The same rule is added twice, by mouse and by key, and the two end states are compared.
// Restart() in between empties the rules and lists but leaves colour and options, so both ways
// start from the same settings.
TEST_P(SelfDefModeEnterTest, EnterAddsTheRuleAsTheAddButtonDoesAndPressesNoButton)
{
    choosers.colors.push_back(QColor(Qt::blue));
    editor.ColorBtnClick();
    boldChk.setChecked(true);
    dpChk.setChecked(true);
    sumChk.setChecked(true);
    entKW.setText(GetParam().text);
    QTest::mouseClick(&Find<QPushButton>(editor, "AddBtn"), Qt::LeftButton);
    const AddedState byButton = Added();
    Restart();

    Enter(GetParam().text, GetParam().key);

    ASSERT_EQ(RuleCount(), 1);
    EXPECT_TRUE(Added() == byButton);
    EXPECT_EQ(Rule(0).Name, GetParam().text);
    EXPECT_TRUE(editor.isVisible());
    // The one entry comes from the ColorBtnClick at the top of the test; a second would mean that
    // Enter opened the chooser again.
    EXPECT_EQ(choosers.initialColors.size(), 1u) << "Enter pressed the colour button";
    EXPECT_TRUE(capture.messages.isEmpty()) << "Enter pressed the Ok button";
}

INSTANTIATE_TEST_SUITE_P(Keys, SelfDefModeEnterTest,
                         ::testing::Values(EnterCase{"Return", "hostname", Qt::Key_Return},
                                           EnterCase{"KeypadEnter", "hostname", Qt::Key_Enter},
                                           EnterCase{"EmptyField", "", Qt::Key_Return}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SelfDefModeTest, AnEnteredRuleAppearsInTheResults)
{
    QTest::keyClicks(&entKW, "interface");
    QTest::keyClick(&entKW, Qt::Key_Return);

    editor.OkClick();

    // The configuration has two interface lines, yet only the name appears, because the rule was
    // added without Duplicate.
    EXPECT_EQ(RunOutline(), (QStringList{"Self Defined Mode", "  interface"}));
}

TEST_F(SelfDefModeTest, EnterInACheckBoxPressesNoButton)
{
    // Tab moves the focus only in an active window, so the test waits for activation before it
    // sends keys.
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    entKW.setFocus();
    // Tabbing over the buttons on the way is what makes one of them Qt's default.
    for (int presses = 0; presses < 10 && editor.focusWidget() != &boldChk; ++presses)
        QTest::keyClick(editor.focusWidget(), Qt::Key_Tab);
    // The loop gives up after ten presses, so a check box that Tab cannot reach fails here instead
    // of looping forever.
    ASSERT_EQ(editor.focusWidget(), &boldChk);

    // Space toggles the box and so proves that keys reach it; the Return after it must then change
    // nothing.
    QTest::keyClick(&boldChk, Qt::Key_Space);
    QTest::keyClick(&boldChk, Qt::Key_Return);

    EXPECT_TRUE(boldChk.isChecked());
    EXPECT_TRUE(choosers.initialColors.empty()) << "Enter opened the colour chooser";
    EXPECT_EQ(RuleCount(), 0) << "Enter added a rule";
    EXPECT_TRUE(capture.messages.isEmpty()) << "Enter pressed the Ok button";
    EXPECT_TRUE(editor.isVisible());
    // Enter in a QDialog clicks the default button, so none may hold that state after the focus
    // has passed over them.
    for (const QPushButton *button : editor.findChildren<QPushButton *>())
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
}

TEST_F(SelfDefModeTest, TypingIntoTheUntouchedFieldGivesTheTypedTextAlone)
{
    // The prompt is a placeholder and not text. As real text it would stay in the field and mix
    // with the typed "vlan".
    QTest::keyClicks(&entKW, "vlan");
    EXPECT_EQ(entKW.text(), "vlan");
    EXPECT_TRUE(Entries(kwList).isEmpty());
}

// The four flags are the values expected in the rule, while `option` is the input that should
// produce them.
struct AddCase {
    const char *name;
    const char *option;  // object name of the check box ticked, or empty
    bool bold;
    bool duplicate;
    bool firstWord;
    bool sum;

    friend std::ostream &operator<<(std::ostream &out, const AddCase &row) { return out << row.name; }
};

class SelfDefModeAddTest : public SelfDefModeTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(SelfDefModeAddTest, AddMakesARuleFromTheFieldAndTheTickedOptions)
{
    const AddCase &expected = GetParam();
    if (*expected.option)
        Find<QCheckBox>(editor, expected.option).setChecked(true);
    entKW.setText("interface");

    // The second click comes with nothing re-entered, so two equal rules show both that the field
    // and options stay and that a repeated name is accepted.
    editor.AddBtnClick();
    editor.AddBtnClick();

    ASSERT_EQ(RuleCount(), 2) << "field and options stay for the next rule";
    const KeywordRules rules = editor.Rules();
    for (const Keyword &rule : rules.KeywordTable()) {
        EXPECT_EQ(rule.Name, "interface");
        EXPECT_EQ(rule.Expression, "");
        // No colour was chosen in this test, so this is the colour a rule gets by default.
        EXPECT_EQ(rule.Color, SystemWindowTextColor);
        EXPECT_EQ(rule.Bold, expected.bold);
        EXPECT_EQ(rule.Duplicate, expected.duplicate);
        EXPECT_EQ(rule.FirstWord, expected.firstWord);
        EXPECT_EQ(rule.Sum, expected.sum);
    }
    EXPECT_EQ(entKW.text(), "interface");
    EXPECT_EQ(Entries(kwList), (QStringList{"interface", "interface"}));
    // Only a rule added with Duplicate ticked puts its name in the second list as well.
    EXPECT_EQ(Entries(dpKWList), (expected.duplicate ? QStringList{"interface", "interface"} : QStringList{}));
}

INSTANTIATE_TEST_SUITE_P(Options, SelfDefModeAddTest,
                         ::testing::Values(AddCase{"NoOption", "", false, false, false, false},
                                           AddCase{"Bold", "BoldChk", true, false, false, false},
                                           AddCase{"Duplicate", "DpChk", false, true, false, false},
                                           AddCase{"FirstWords", "FstWrdChk", false, false, true, false},
                                           AddCase{"Sum", "SumChk", false, false, false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SelfDefModeTest, AddWithAnEmptyFieldListsNothingButMakesANamelessRule)
{
    dpChk.setChecked(true);

    editor.AddBtnClick();
    dpChk.setChecked(false);

    EXPECT_TRUE(Entries(kwList).isEmpty());
    // The two lists treat the empty name differently: the keyword list skips it, the duplicate
    // list takes it as an entry.
    EXPECT_EQ(Entries(dpKWList), QStringList{""});
    ASSERT_EQ(RuleCount(), 1);
    EXPECT_EQ(Rule(0).Name, "");
    // Ok refuses an empty keyword list, and the nameless rule left it empty, so a named rule is
    // needed to get as far as a run.
    Add("hostname");
    editor.OkClick();
    EXPECT_EQ(RunOutline(), (QStringList{"Self Defined Mode", "  hostname"})) << "a nameless rule never matches";
}

TEST_F(SelfDefModeTest, ColourDialogOpensWithTheColourLastConfirmed)
{
    auto &colorButton = Find<QPushButton>(editor, "ColorBtn");
    // The answers are used in order, and nullopt stands for a cancelled dialog.
    choosers.colors = {QColor(0, 0, 255), std::nullopt};

    QTest::mouseClick(&colorButton, Qt::LeftButton);
    Add("hostname");
    QTest::mouseClick(&colorButton, Qt::LeftButton);
    Add("shutdown");

    // The first dialog opens in black, the second in the blue confirmed by the first.
    EXPECT_EQ(choosers.initialColors, (std::vector<QColor>{QColor(Qt::black), QColor(0, 0, 255)}));
    EXPECT_EQ(entKW.palette().color(QPalette::Text), QColor(0, 0, 255));
    ASSERT_EQ(RuleCount(), 2);
    EXPECT_EQ(Rule(0).Color, 0xFF0000) << "blue, red in the lowest byte";
    EXPECT_EQ(Rule(1).Color, 0xFF0000) << "a cancelled choice keeps the colour";
}

TEST_F(SelfDefModeTest, BlackMeansTheMatchedTextKeepsItsColour)
{
    choosers.colors = {QColor(Qt::black)};
    editor.ColorBtnClick();
    Add("hostname");
    editor.OkClick();

    TextDocument document(Configuration);
    TextTree tree;
    RunAnalysis(editor.Rules(), document, tree, "Self Defined Mode");

    // The word hostname fills the first eight characters of the text, hence 0 and 8; Bold was not
    // ticked, and black is colour 0.
    EXPECT_EQ(document.highlights(), (std::vector<TextDocument::Highlight>{{0, 8, false, 0}}));
}

TEST_F(SelfDefModeTest, OkWithAnEmptyKeywordListComplainsAndStaysOpen)
{
    // Clear empties the lists but not the table, so Ok meets an empty keyword list while one rule
    // still exists.
    Add("hostname");
    editor.ClearBtnClick();

    QTest::mouseClick(&Find<QPushButton>(editor, "Ok"), Qt::LeftButton);

    EXPECT_EQ(capture.messages, QStringList{"Keyword null or error!"});
    EXPECT_TRUE(editor.isVisible());
    // A refused Ok must not prune, or the rule missing from the list would be gone.
    ASSERT_EQ(RuleCount(), 1);
    EXPECT_EQ(Rule(0).Name, "hostname");
}

// `list` is the object name of the list that loses the entry `deleted`, and `outline` is the
// findings tree expected after Ok.
struct PruneCase {
    const char *name;
    const char *list;
    QString deleted;
    QStringList outline;

    friend std::ostream &operator<<(std::ostream &out, const PruneCase &row) { return out << row.name; }
};

class SelfDefModePruneTest : public SelfDefModeTest, public ::testing::WithParamInterface<PruneCase> {};

// Both rules start with Duplicate, and the list that loses a name decides the effect. Without
// hostname in the keyword list its rule is dropped and interface keeps its two lines. Without
// interface in the duplicate list its rule stays but collects no lines, while hostname still shows
// "hostname core1".
TEST_P(SelfDefModePruneTest, OkDropsWhatTheListsNoLongerHold)
{
    Add("hostname", &dpChk);
    Add("interface", &dpChk);
    auto &list = Find<QListWidget>(editor, GetParam().list);
    DoubleClickEntry(list, GetParam().deleted);
    ASSERT_FALSE(Entries(list).contains(GetParam().deleted));
    ASSERT_EQ(RuleCount(), 2) << "deleting an entry deletes no rule";

    editor.OkClick();

    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(RunOutline(), GetParam().outline);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, SelfDefModePruneTest,
    ::testing::Values(PruneCase{"NameFromKeywordList", "KWList", "hostname",
                                {"Self Defined Mode", "  interface", "    interface Vlan1", "    interface Vlan2"}},
                      PruneCase{"NameFromDuplicateList", "DpKWList", "interface",
                                {"Self Defined Mode", "  hostname", "    hostname core1", "  interface"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SelfDefModeTest, CancelLeavesTheRulesAsAdded)
{
    Add("hostname", &dpChk);
    // The name is removed from both lists, which Ok would turn into a dropped rule. After Cancel
    // the rule still matches and still collects its line.
    DoubleClickEntry(kwList, "hostname");
    DoubleClickEntry(dpKWList, "hostname");

    QTest::mouseClick(&Find<QPushButton>(editor, "Cancel"), Qt::LeftButton);

    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    EXPECT_EQ(RunOutline(), (QStringList{"Self Defined Mode", "  hostname", "    hostname core1"}));
}

// Whether a rule collects lines is settled when it is added. Copying its name to the duplicate
// list later changes what is shown there, not the rule.
TEST_F(SelfDefModeTest, ArrowRightCopiesTheSelectedNameButGivesNoDuplicateFlag)
{
    Add("interface");
    Add("hostname");
    editor.ToDpBtnClick();
    EXPECT_TRUE(Entries(dpKWList).isEmpty()) << "nothing selected, nothing copied";

    SelectEntry(kwList, "interface");
    QTest::mouseClick(&Find<QPushButton>(editor, "ToDpBtn"), Qt::LeftButton);
    EXPECT_EQ(Entries(dpKWList), QStringList{"interface"});

    editor.OkClick();
    EXPECT_EQ(RunOutline(), (QStringList{"Self Defined Mode", "  interface", "  hostname"}))
        << "interface collects no lines";
}

TEST_F(SelfDefModeTest, ArrowLeftDeletesTheSelectedDuplicateEntry)
{
    Add("interface", &dpChk);
    Add("hostname", &dpChk);
    editor.FromDpBtnClick();
    EXPECT_EQ(Entries(dpKWList), (QStringList{"interface", "hostname"})) << "nothing selected, nothing deleted";

    SelectEntry(dpKWList, "interface");
    QTest::mouseClick(&Find<QPushButton>(editor, "FromDpBtn"), Qt::LeftButton);

    EXPECT_EQ(Entries(dpKWList), QStringList{"hostname"});
    EXPECT_EQ(Entries(kwList), (QStringList{"interface", "hostname"}));
    // Qt can make a neighbouring entry current after a deletion. A second click must not take
    // hostname along, so an entry has to be selected anew before each deletion.
    editor.FromDpBtnClick();
    EXPECT_EQ(Entries(dpKWList), QStringList{"hostname"}) << "the deleted entry left no selection behind";
}

// One rule comes from the button path and one from Enter, and both outlive the emptied lists.
TEST_F(SelfDefModeTest, ClearEmptiesBothListsButKeepsTheRules)
{
    Add("interface", &dpChk);
    Enter("hostname");

    QTest::mouseClick(&Find<QPushButton>(editor, "ClearBtn"), Qt::LeftButton);

    EXPECT_TRUE(Entries(kwList).isEmpty());
    EXPECT_TRUE(Entries(dpKWList).isEmpty());
    EXPECT_EQ(RuleCount(), 2);
}

} // namespace
