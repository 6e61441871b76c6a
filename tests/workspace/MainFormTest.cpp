/*
 * Drives the main window through its commands, as a user would, and checks what the pane, the
 * tree, the topology map and the statistics show afterwards. Message boxes, questions, modal
 * windows and file choosers are replaced by recorders, so a test queues its answers and file paths
 * first, runs the command, then compares what was asked or shown. Each test gets fresh program
 * windows and a scratch folder as its current directory. Parameterised suites on the same fixture
 * cover the find directions, the question before edited text is discarded, and what counts as an
 * edit.
 */
#include "UiCapture.h"
#include "analysis/AnalysisError.h"
#include "analysis/Keyword.h"
#include "analysis/ui/KWStatForm.h"
#include "analysis/ui/ModeSelection.h"
#include "app/ProgramTasks.h"
#include "app/ProgramWindows.h"
#include "pane/PaneLook.h"
#include "tasks/model/DateTimeText.h"
#include "uikit/ShellOpen.h"
#include "workspace/DocumentTree.h"
#include "workspace/FindDialog.h"
#include "workspace/MainFrm.h"
#include "workspace/pane/ConfigPane.h"
#include "workspace/pane/DeviceTextAppender.h"
#include "workspace/pane/FindText.h"
#include "workspace/topology/TopologyPicture.h"
#include "workspace/topology/TopologyView.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace {

// The build passes the folder in as a string literal. The tests expect the Sample folder and the
// manual directly beneath it.
const QString DataFolder = QStringLiteral(TESSALY_DATA_DIR);

// The order of the members matters. The recorders are declared before the windows, so they exist
// before a window can show anything and outlive the windows on the way down. The scratch folder
// comes first and is therefore removed last.
class MainFormTest : public ::testing::Test {
protected:
    // The windows are built in the initializer list, before the current directory moves to the
    // scratch folder. The move keeps files that the form writes under a relative name, such as
    // tempTp.jpg, out of the directory the tests were started from.
    explicit MainFormTest(const QString &programFolder = DataFolder) : windows(programFolder)
    {
        previousDirectory_ = QDir::currentPath();
        QDir::setCurrent(scratch.path());
        form().show();
    }
    ~MainFormTest() override
    {
        // A destructor's body runs before its members are destroyed, so the process has left the
        // scratch folder by the time that folder is deleted.
        QDir::setCurrent(previousDirectory_);
    }

    TMainForm &form() { return *windows.MainForm; }
    ConfigPane &pane() { return *windows.MainForm->MyConf; }

    // Returns the full path. The file is closed when the local QFile goes out of scope, so its
    // bytes are on disk before the caller hands the path to a command.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(scratch.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir scratch;
    MessageCapture captured;
    QuestionAnswers questions;
    ModalAnswers modal;
    ScriptedChoosers choosers;
    ProgramWindows windows;

private:
    QString previousDirectory_;
};

// Flattens the top two levels of the tree in display order. Children get two leading spaces, so "
// interface" matches a node under a root and not a root of that name.
QStringList TopLevelAndChildren(const QTreeWidget &tree)
{
    QStringList texts;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *root = tree.topLevelItem(i);
        texts << root->text(0);
        for (int j = 0; j < root->childCount(); ++j)
            texts << "  " + root->child(j)->text(0);
    }
    return texts;
}

TEST_F(MainFormTest, CommandTableHasTheCaptionsHintsAndToolbarOrder)
{
    EXPECT_EQ(form().windowTitle(), "Tessaly v1.0.0");
    EXPECT_EQ(form().SearchConf->text(), "&Search a Keyword in Configuration Document ");
    EXPECT_EQ(form().StatKW->text(), "&Keyword Statistics ");
    EXPECT_EQ(form().SaveToBase->toolTip(), "Save configuration and topology map to database");
    EXPECT_EQ(form().HelpContents->shortcut(), QKeySequence(Qt::Key_F1));

    // The toolbar is found by its object name, and findChild gives null when there is none, so the
    // test has to stop here before it reads the actions.
    auto *toolbar = form().findChild<QToolBar *>("ToolBar");
    ASSERT_TRUE(toolbar);
    QStringList layout;
    for (QAction *action : toolbar->actions())
        layout << (action->isSeparator() ? "|" : action->toolTip());
    // Comparing the whole list at once pins the order and the grouping as well as the hints, with
    // each separator written as a bar.
    EXPECT_EQ(layout, (QStringList{"Open configuration document", "Open topology map",
                                   "Save configuration and topology map to database",
                                   "Load configuration and topology map from database", "|",
                                   "Delete a configuration in database", "Search a keyword in a configuration document",
                                   "Search in databases", "|", "Compare two configuration records",
                                   "Audit the latest backups against the template's expectations", "|",
                                   "Analyze configuration document", "Automatic task",
                                   "Keyword statistics", "Automatic task monitor", "|", "Telnet", "SSH",
                                   "Disconnect the Telnet or SSH session"}));
}

TEST_F(MainFormTest, SampleHighlightsFillsTheTreeAndShowsTheStatistics)
{
    form().SampleClick();

    EXPECT_TRUE(pane().configurationText().contains("hostname LA-WTC-CORE-01"));
    // The analysis works on its own view of the document, and the sample must have reached it in
    // full length, not just the pane.
    EXPECT_GE(form().analysisDocument().lineCount(), 1000);
    EXPECT_TRUE(form().TopologyMap->hasPicture());
    EXPECT_TRUE(form().TopologyFile.isEmpty());  // the sample never sets it

    const QStringList tree = TopLevelAndChildren(*form().MyTree);
    ASSERT_FALSE(tree.isEmpty());
    EXPECT_EQ(tree.first(), "Default Mode");
    EXPECT_TRUE(tree.contains("  interface"));
    EXPECT_TRUE(form().MyTree->topLevelItem(0)->isExpanded());

    // The statistics window is only recorded as shown, so SampleClick returns and its grid can be
    // read without anybody closing it.
    EXPECT_EQ(modal.shown, QStringList{"TKWStatForm"});
    auto *grid = windows.KWStatForm->findChild<QTableWidget *>("KWStatGrid");
    ASSERT_TRUE(grid);
    EXPECT_GT(grid->rowCount(), 10);

    // The hostname line is highlighted: its name carries a colour.
    const int found = FindText(*pane().document(), "hostname", 0, true, true);
    ASSERT_GE(found, 0);
    EXPECT_TRUE(LookAt(pane(), found + 1).color.has_value());
}

// Highlighting must not become an undo step of its own. If it did, the single Ctrl+Z would take
// back colours and leave the typed "interface Vlan1" in place. Qt joins the consecutive keystrokes
// into one step, so one undo removes them all, and the hostname line keeps its colour.
TEST_F(MainFormTest, TypingBeforeAnAnalysisCanBeUndoneAfterIt)
{
    pane().setConfigurationText("hostname core1\n");
    pane().moveCaretToEnd();
    QTest::keyClicks(&pane(), "interface Vlan1");
    windows.ModeSelection->OkClick();  // Default Mode
    ASSERT_TRUE(LookAt(pane(), 0).color.has_value());

    QTest::keyClick(&pane(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pane().configurationText(), "hostname core1\n");
    EXPECT_TRUE(LookAt(pane(), 0).color.has_value());
}

TEST_F(MainFormTest, CloseAllEmptiesTheViewsStatisticsAndTheTopologyFile)
{
    // The sample leaves this name alone, so the empty value found at the end can only come from
    // closing.
    form().TopologyFile = "/maps/earlier.jpg";
    form().SampleClick();
    form().CloseAllClick();
    EXPECT_TRUE(pane().document()->isEmpty());
    EXPECT_EQ(form().MyTree->topLevelItemCount(), 0);
    EXPECT_FALSE(form().TopologyMap->hasPicture());
    EXPECT_EQ(form().TopologyFile, "");
    auto *grid = windows.KWStatForm->findChild<QTableWidget *>("KWStatGrid");
    EXPECT_EQ(grid->rowCount(), 0);
    // Asking for the statistics again fills the grid from the stored analysis. Clearing the grid
    // alone would pass the check above and fail this one.
    form().StatKWClick();
    EXPECT_EQ(grid->rowCount(), 0) << "the statistics still showed the closed analysis";
}

TEST_F(MainFormTest, StatisticsShowWhatTheModeDialogsLastRunFound)
{
    auto *grid = windows.KWStatForm->findChild<QTableWidget *>("KWStatGrid");
    form().StatKWClick();
    EXPECT_EQ(grid->rowCount(), 0) << "statistics before any run";

    pane().setConfigurationText("hostname core1\ninterface Vlan1\n shutdown\n");
    windows.ModeSelection->OkClick();  // Default Mode
    form().StatKWClick();

    // The two entries come from the two StatKWClick calls. Running the mode dialog in between adds
    // none, so the analysis by itself shows no statistics window.
    EXPECT_EQ(modal.shown, (QStringList{"TKWStatForm", "TKWStatForm"}));
    QStringList names;
    for (int row = 0; row < grid->rowCount(); ++row)
        names << grid->item(row, 1)->text();
    EXPECT_TRUE(names.contains("interface")) << names.join(", ").toStdString();
}

TEST_F(MainFormTest, MissingSampleTemplateStopsAfterTheStepsBefore)
{
    // Builds a program folder that has the sample's text and picture but lacks the template, so
    // that the sample command fails halfway.
    QDir(scratch.path()).mkpath("program/Sample");
    QFile::copy(DataFolder + "/Sample/LA_World_Trade_Center_Core_Switch_Config.txt",
                scratch.filePath("program/Sample/LA_World_Trade_Center_Core_Switch_Config.txt"));
    QFile::copy(DataFolder + "/Sample/LA_World_Trade_Center_LAN_Topology.jpg",
                scratch.filePath("program/Sample/LA_World_Trade_Center_LAN_Topology.jpg"));
    ProgramWindows other(scratch.filePath("program"));
    // A try block is used in place of EXPECT_THROW because the message has to be read: it must
    // name the file that is absent.
    try {
        other.MainForm->SampleClick();
        FAIL() << "no error";
    } catch (const AnalysisError &e) {
        EXPECT_TRUE(e.message().contains("DefaultScript.txt")) << e.what();
    }
    // These checks fix the order of the sample's steps. Text and picture are already in place when
    // reading the template throws, while the tree and the statistics window come later and are
    // never reached.
    EXPECT_FALSE(other.MainForm->MyConf->document()->isEmpty());
    EXPECT_TRUE(other.MainForm->TopologyMap->hasPicture());
    EXPECT_EQ(other.MainForm->MyTree->topLevelItemCount(), 0);
    EXPECT_TRUE(modal.shown.isEmpty());
}

TEST_F(MainFormTest, OpenConfigurationReplacesTheTextAndCancelChangesNothing)
{
    // The file starts with a UTF-8 byte order mark and ends its lines with CR LF. Neither may
    // reach the pane, or searches and line ends would see stray characters.
    choosers.files = {writeFile("a.txt", "\xEF\xBB\xBFhostname a\r\ninterface x\r\n")};
    form().OpenConfClick();
    EXPECT_EQ(pane().configurationText(), "hostname a\ninterface x\n");
    EXPECT_EQ(choosers.titles, QStringList{"Open Configuration Document"});
    form().OpenConfClick();  // cancelled
    EXPECT_EQ(pane().configurationText(), "hostname a\ninterface x\n");
}

TEST_F(MainFormTest, BinaryAndHugeConfigurationsLoadIntoAWorkingPane)
{
    QByteArray binary;
    // As 131 is odd, the multiples run through all 256 byte values before they repeat: 0, 131, 6,
    // 137 and so on. The file therefore holds null bytes and sequences that are not valid UTF-8.
    for (int i = 0; i < 100000; ++i)
        binary.append(static_cast<char>((i * 131) & 0xFF));
    form().LoadConfigurationFile(writeFile("binary.bin", binary));
    EXPECT_FALSE(pane().document()->isEmpty());

    QByteArray line = QByteArray("interface GigabitEthernet1/0/1 description uplink to distribution\n");
    // The line is 66 bytes long, and 50 MiB is 52,428,800 bytes, so the division gives 794,375
    // whole lines.
    const QByteArray huge = line.repeated((50 << 20) / line.size());
    form().LoadConfigurationFile(writeFile("huge.txt", huge));
    // The count equals the number of repeated lines, so the final line break does not add an empty
    // line. In the first line "distribution" starts at offset 53, after "interface
    // GigabitEthernet1/0/1 description uplink to ".
    EXPECT_EQ(form().analysisDocument().lineCount(), (50 << 20) / line.size());
    EXPECT_EQ(FindText(*pane().document(), "distribution", 0, true, true), 53);
}

TEST_F(MainFormTest, MissingConfigurationFileIsAnErrorAfterThePaneWasEmptied)
{
    pane().setConfigurationText("old");
    choosers.files = {scratch.filePath("missing.txt")};
    // The pane is emptied before the file is read, so a failed open leaves an empty pane and not
    // the old text. No question is scripted, because text set by the program does not count as an
    // edit.
    EXPECT_THROW(form().OpenConfClick(), AnalysisError);
    EXPECT_TRUE(pane().document()->isEmpty());
}

TEST_F(MainFormTest, OpenTopologyConvertsLowerCaseBitmapsOnly)
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(scratch.filePath("lan.bmp"), "BMP");
    image.save(scratch.filePath("LAN.BMP"), "BMP");

    choosers.files = {scratch.filePath("lan.bmp")};
    form().OpenTopoClick();
    // The name is relative and resolves against the current directory, which the fixture has set
    // to the scratch folder. That is why the next check looks for the file there.
    EXPECT_EQ(form().TopologyFile, "tempTp.jpg");
    EXPECT_TRUE(QFile::exists(scratch.filePath("tempTp.jpg")));
    EXPECT_TRUE(form().TopologyMap->hasPicture());
    EXPECT_EQ(choosers.filters.first(), "JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;Bitmaps (*.bmp)");

    // Without this removal the file from the first open would still be there, and its presence
    // would say nothing about the second one.
    QFile::remove(scratch.filePath("tempTp.jpg"));
    choosers.files = {scratch.filePath("LAN.BMP")};
    form().OpenTopoClick();
    // The test for the extension is case-sensitive, so this bitmap is shown straight from its own
    // path with no JPEG copy made.
    EXPECT_EQ(form().TopologyFile, scratch.filePath("LAN.BMP"));
    EXPECT_FALSE(QFile::exists(scratch.filePath("tempTp.jpg")));
    EXPECT_TRUE(form().TopologyMap->hasPicture());
}

TEST_F(MainFormTest, CorruptJpegIsAnErrorAndTheOldPictureStays)
{
    form().TopologyMap->showPicture(DataFolder + "/Sample/LA_World_Trade_Center_LAN_Topology.jpg");
    // The explicit length counts 4 header bytes, the 10 characters of " truncated" and the closing
    // null. The data begins like a JPEG and then breaks off.
    choosers.files = {writeFile("broken.jpg", QByteArray("\xFF\xD8\xFF\xE0 truncated", 15))};
    EXPECT_THROW(form().OpenTopoClick(), PictureError);
    EXPECT_TRUE(form().TopologyMap->hasPicture());
    // The file name is stored before the picture is decoded, so after the error it already names
    // the broken file while the map still shows the earlier picture.
    EXPECT_EQ(form().TopologyFile, scratch.filePath("broken.jpg"));
}

// Builds lines counted from 0, with the entries of the map put in place of the plain text at their
// index. There is no line break after the last line.
QString NumberedLines(int count, const QMap<int, QString> &special)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << special.value(i, QString("line %1").arg(i));
    return lines.join('\n');
}

TEST_F(MainFormTest, TreeNavigationFindsWholeWordsAndScrollsFiveMoreLinesGoingDown)
{
    // The low window makes 300 lines overflow the pane, which the scroll comparisons below depend
    // on.
    form().resize(1242, 400);
    pane().setConfigurationText(NumberedLines(
        300, {{3, "hostnames are not hostname core"}, {120, "interface Vlan1"}, {200, "router ospf 1"}, {30, "vlanx"}}));
    DocumentTree &tree = *form().MyTree;
    const auto root = tree.addRoot("Default Mode");
    for (const char *node : {"HOSTNAME", "vlan", "interface", "router"})
        tree.addChild(root, node);
    tree.expandRoot();
    QTreeWidgetItem *rootItem = tree.topLevelItem(0);

    tree.setCurrentItem(rootItem->child(0));  // whole word, case-insensitive: the second "hostname"
    EXPECT_EQ(pane().textCursor().selectionStart(), FindText(*pane().document(), "hostname", 0, true, true));
    EXPECT_EQ(pane().textCursor().selectedText(), "hostname");
    EXPECT_EQ(form().LastCaretLine, 3);

    const int scrollBefore = pane().verticalScrollBar()->value();
    tree.setCurrentItem(rootItem->child(1));  // only inside "vlanx": not found, nothing changes
    EXPECT_EQ(form().LastCaretLine, 3);
    EXPECT_EQ(pane().verticalScrollBar()->value(), scrollBefore);

    // What selecting line 120 alone scrolls to, then the navigation's five more.
    pane().selectRange(FindText(*pane().document(), "interface", 0, true, true), 9);
    const int selectionOnly = pane().verticalScrollBar()->value();
    pane().verticalScrollBar()->setValue(0);
    pane().selectRange(0, 0);
    tree.setCurrentItem(rootItem->child(2));
    EXPECT_EQ(form().LastCaretLine, 120);
    EXPECT_EQ(pane().verticalScrollBar()->value(), selectionOnly + 5);

    tree.setCurrentItem(rootItem->child(0));  // going up adds nothing
    EXPECT_EQ(form().LastCaretLine, 3);
}

// A navigation from the tree after the sample, from where the view or the
// caret was left, must end with the chosen line inside the pane.
class TreeNavigationShowsTheLine : public MainFormTest {
protected:
    TreeNavigationShowsTheLine()
    {
        form().resize(1242, 400);
        // Positions are compared with the visible area later on, so the window must be laid out
        // and on screen before anything is measured.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form()));
        form().SampleClick();
    }

    // Setting the current item is what starts the navigation, as a click would. The search is
    // recursive because the keywords hang below a root. A failed assertion here ends only this
    // helper, and the calling test goes on.
    void choose(const QString &nodeText)
    {
        const QList<QTreeWidgetItem *> nodes = form().MyTree->findItems(nodeText, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(nodes.isEmpty()) << nodeText.toStdString();
        form().MyTree->setCurrentItem(nodes.first());
        ASSERT_EQ(pane().textCursor().selectedText(), nodeText);
    }

    // cursorRect is given in viewport coordinates, so it can be compared with the viewport's
    // rectangle directly. The whole height of the caret has to fit, and a line cut off at the edge
    // fails.
    void expectChosenLineShown()
    {
        const QRect shown = pane().viewport()->rect();
        EXPECT_TRUE(shown.contains(pane().cursorRect()))
            << "line " << pane().caretLine() << " at y " << pane().cursorRect().y() << ", pane shows 0.."
            << shown.height();
    }

    void scrollToTheTop() { pane().verticalScrollBar()->setValue(0); }
    void scrollToTheEnd() { pane().verticalScrollBar()->setValue(pane().verticalScrollBar()->maximum()); }

    void reloadTheSampleText()
    {
        choosers.files = {DataFolder + "/Sample/LA_World_Trade_Center_Core_Switch_Config.txt"};
        form().OpenConfClick();
    }
};

TEST_F(TreeNavigationShowsTheLine, ChoiceBelowTheLastOneAfterScrollingPastIt)
{
    scrollToTheTop();
    choose("hostname");
    expectChosenLineShown();
    // Only the view moves and the caret stays at "hostname". The next choice therefore starts from
    // a view that has nothing to do with the remembered line.
    scrollToTheEnd();
    choose("standby");
    expectChosenLineShown();
}

TEST_F(TreeNavigationShowsTheLine, ChoicesInNewTextAfterTheCaretWasFarDown)
{
    scrollToTheTop();
    choose("neighbor");
    expectChosenLineShown();
    // Only the text is replaced. The tree keeps its nodes, so the choices below still work, and
    // the line remembered from the old text is still in force.
    reloadTheSampleText();
    choose("ntp server");  // below the remembered line
    expectChosenLineShown();
    choose("standby");  // above it
    expectChosenLineShown();
}

// The first choice after the sample: the analysis left the view at its last
// highlight, the end of the text, and no line is remembered yet.
class FirstTreeNavigationAfterTheSample : public TreeNavigationShowsTheLine,
                                          public ::testing::WithParamInterface<const char *> {};

// The tests are numbered by default here. A value such as "ntp server" could not serve as a test
// name, since gtest allows no spaces in one.
INSTANTIATE_TEST_SUITE_P(Nodes, FirstTreeNavigationAfterTheSample,
                         ::testing::Values("hostname", "standby", "ntp server"));

TEST_P(FirstTreeNavigationAfterTheSample, ShowsTheChosenLine)
{
    choose(GetParam());
    expectChosenLineShown();
}

TEST_F(MainFormTest, FindNextWalksEveryHitThenOffersToWrap)
{
    pane().setConfigurationText("vlan 1\nVLAN 2\nvlans 3\nvlan 4");
    form().SearchConfClick();
    FindDialog &find = *form().CfFindDialog;
    EXPECT_TRUE(find.isVisible());
    find.setSearchText("vlan");

    struct Step {
        bool matchCase, wholeWord;
        QList<int> hits;
    };
    // The four words start at 0, 7, 14 and 22. Matching case drops "VLAN" at 7, and whole words
    // drop "vlans" at 14.
    for (const Step &step : {Step{false, false, {0, 7, 14, 22}}, Step{true, false, {0, 14, 22}}, Step{false, true, {0, 7, 22}}}) {
        find.MatchCaseChk->setChecked(step.matchCase);
        find.WholeWordChk->setChecked(step.wholeWord);
        pane().selectRange(0, 0);
        questions.asked.clear();
        // The number is an index into the offered buttons. For this question Yes comes first, so 1
        // declines the wrap and ends the walk.
        questions.answers.push_back([](const QStringList &) { return 1; });  // No
        QList<int> hits;
        // The longest walk needs five calls, four hits and the one that asks. The limit of ten
        // ends the loop if the search wraps without asking.
        for (int i = 0; i < 10 && questions.asked.isEmpty(); ++i) {
            form().FindNextClick();
            if (questions.asked.isEmpty())
                hits << pane().textCursor().selectionStart();
        }
        EXPECT_EQ(hits, step.hits);
        EXPECT_EQ(questions.asked, QStringList{"End of document reached. Continue from the beginning?"});
        // After No the selection is dropped and the caret stands one character past the start of
        // the last hit, at 23 for the hit at 22.
        EXPECT_EQ(pane().textCursor().position(), step.hits.last() + 1);
        EXPECT_FALSE(pane().textCursor().hasSelection());
    }
    EXPECT_TRUE(captured.messages.isEmpty());
}

// One press of Find Next: the state before it, the answer to give, and what must follow. An empty
// question or message means that none may appear, so the two texts also tell a declined wrap from
// a search without any hit.
struct FindCase {
    const char *name;
    QString text;
    bool up;
    int selectionStart, selectionLength;  // where the last find or the user left the caret
    int wrapAnswer;                        // 0 Yes, 1 No, when asked
    int hit;                               // -1: nothing selected afterwards
    QString asked;
    QString message;

    friend std::ostream &operator<<(std::ostream &out, const FindCase &row) { return out << row.name; }
};

class MainFormFindTest : public MainFormTest, public ::testing::WithParamInterface<FindCase> {};

// Hits of "vlan" start at 0, 7, 14 and 22.
TEST_P(MainFormFindTest, FindNextSearchesTheChosenDirectionThenOffersTheOtherEnd)
{
    const FindCase &row = GetParam();
    pane().setConfigurationText("vlan 1\nVLAN 2\nvlans 3\nvlan 4");
    pane().selectRange(row.selectionStart, row.selectionLength);
    FindDialog &find = *form().CfFindDialog;
    find.setSearchText(row.text);
    (row.up ? find.UpBtn : find.DownBtn)->setChecked(true);
    // The answer is queued for every row, and rows that expect no question leave it unused. The
    // check on the button order guards the meaning of the index.
    questions.answers.push_back([answer = row.wrapAnswer](const QStringList &offered) {
        EXPECT_EQ(offered, (QStringList{"&Yes", "&No"}));
        return answer;
    });

    // Clicks the real button rather than calling the form's method, so the connection between the
    // dialog and the form is tested too.
    QTest::mouseClick(find.FindNextBtn, Qt::LeftButton);

    EXPECT_EQ(questions.asked, row.asked.isEmpty() ? QStringList{} : QStringList{row.asked});
    EXPECT_EQ(captured.messages, row.message.isEmpty() ? QStringList{} : QStringList{row.message});
    if (row.hit >= 0) {
        EXPECT_EQ(pane().textCursor().selectionStart(), row.hit);
        // Lower case is needed because the search ignores case here: going up from 14 selects
        // "VLAN" at 7.
        EXPECT_EQ(pane().textCursor().selectedText().toLower(), row.text);
    } else {
        EXPECT_FALSE(pane().textCursor().hasSelection());
    }
}

const QString EndQuestion = "End of document reached. Continue from the beginning?";
const QString BeginningQuestion = "Beginning of document reached. Continue from the end?";

// Going up from 22 finds 14, and from the hit at 14 it finds 7, so the current hit is not found
// again. Past the last hit, Yes selects the one at 0, and before the first hit, Yes selects the
// one at 22. A text that occurs nowhere brings a message and no offer to wrap.
INSTANTIATE_TEST_SUITE_P(
    Directions, MainFormFindTest,
    ::testing::Values(FindCase{"UpFindsTheTextAboveTheCaret", "vlan", true, 22, 0, 0, 14, {}, {}},
                      FindCase{"UpFromAHitFindsTheOneBefore", "vlan", true, 14, 4, 0, 7, {}, {}},
                      FindCase{"DownFromAHitFindsTheOneAfter", "vlan", false, 7, 4, 0, 14, {}, {}},
                      FindCase{"DownPastTheLastHitWrapsOnYes", "vlan", false, 22, 4, 0, 0, EndQuestion, {}},
                      FindCase{"DownPastTheLastHitStaysOnNo", "vlan", false, 22, 4, 1, -1, EndQuestion, {}},
                      FindCase{"UpBeforeTheFirstHitWrapsOnYes", "vlan", true, 0, 4, 0, 22, BeginningQuestion, {}},
                      FindCase{"UpBeforeTheFirstHitStaysOnNo", "vlan", true, 0, 0, 1, -1, BeginningQuestion, {}},
                      FindCase{"DownWithNoHitAnywhere", "router", false, 0, 0, 0, -1, {}, "End of document reached."},
                      FindCase{"UpWithNoHitAnywhere", "router", true, 22, 0, 0, -1, {},
                               "Beginning of document reached."}),
    [](const auto &info) { return std::string(info.param.name); });

const QString DiscardQuestion = "The configuration in the pane has changed: discard the changes?";

// Declared ahead because the two types need each other: the case's functions take the fixture, and
// the fixture's parameter contains the case. A reference inside std::function needs only the name.
class MainFormDiscardTest;

// A command that would replace or close the text, paired with a check that tells whether it really
// went ahead.
struct DiscardCase {
    const char *name;
    std::function<void(MainFormDiscardTest &)> command;
    std::function<bool(MainFormDiscardTest &)> wentOn;

    friend std::ostream &operator<<(std::ostream &out, const DiscardCase &row) { return out << row.name; }
};

// The fixture's members are protected, and the lambdas in the case table are not part of the
// class. The using declarations make the members they need public. The bool in the tuple is the
// user's answer, true for Yes.
class MainFormDiscardTest : public MainFormTest, public ::testing::WithParamInterface<std::tuple<DiscardCase, bool>> {
public:
    using MainFormTest::choosers;
    using MainFormTest::form;
    using MainFormTest::modal;
    using MainFormTest::pane;
    using MainFormTest::writeFile;
};

TEST_P(MainFormDiscardTest, AnEditedPaneIsReplacedOrClosedOnlyAfterYes)
{
    const auto &[row, yes] = GetParam();
    pane().setConfigurationText("hostname core1\n");
    pane().moveCaretToEnd();
    QTest::keyClicks(&pane(), "interface Vlan1");
    // The value is copied under its own name because C++17 does not let a lambda capture a
    // structured binding directly. In this question No comes first, so 1 means Yes, the reverse of
    // the find question.
    questions.answers.push_back([yes = yes](const QStringList &offered) {
        EXPECT_EQ(offered, (QStringList{"&No", "&Yes"}));
        return yes ? 1 : 0;
    });

    row.command(*this);

    EXPECT_EQ(questions.asked, QStringList{DiscardQuestion});
    EXPECT_EQ(row.wentOn(*this), yes);
    if (!yes) {
        // After No the pane must still hold the loaded line and the typed one, so nothing may be
        // cleared before the answer is known.
        EXPECT_EQ(pane().configurationText(), "hostname core1\ninterface Vlan1");
        EXPECT_TRUE(form().isVisible());
    }
}

// Five commands with two answers each make ten tests. For Load the sign of going on is that the
// database picker was shown, since the recorder stands in for it and no text is loaded.
INSTANTIATE_TEST_SUITE_P(
    Commands, MainFormDiscardTest,
    ::testing::Combine(
        ::testing::Values(
            DiscardCase{"Open",
                        [](MainFormDiscardTest &test) {
                            test.choosers.files = {test.writeFile("opened.txt", "hostname opened\n")};
                            test.form().OpenConfClick();
                        },
                        [](MainFormDiscardTest &test) { return test.pane().configurationText() == "hostname opened\n"; }},
            DiscardCase{"Load", [](MainFormDiscardTest &test) { test.form().LoadConf->trigger(); },
                        [](MainFormDiscardTest &test) { return test.modal.shown.contains("TSelectDbForm"); }},
            DiscardCase{"Sample", [](MainFormDiscardTest &test) { test.form().SampleClick(); },
                        [](MainFormDiscardTest &test) {
                            return test.pane().configurationText().contains("LA-WTC-CORE-01");
                        }},
            DiscardCase{"CloseAll", [](MainFormDiscardTest &test) { test.form().CloseAllClick(); },
                        [](MainFormDiscardTest &test) { return test.pane().document()->isEmpty(); }},
            DiscardCase{"Exit", [](MainFormDiscardTest &test) { test.form().Exit->trigger(); },
                        [](MainFormDiscardTest &test) { return !test.form().isVisible(); }}),
        ::testing::Bool()),
    [](const auto &info) {
        // Joins the command and the answer, as in OpenNo and OpenYes, which keeps the names unique
        // across the combinations.
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Yes" : "No");
    });

// A change made to the opened sample, and whether closing must then ask before dropping it.
struct EditCase {
    const char *name;
    std::function<void(ConfigPane &)> change;
    bool asks;

    friend std::ostream &operator<<(std::ostream &out, const EditCase &row) { return out << row.name; }
};

class MainFormEditTest : public MainFormTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(MainFormEditTest, OnlyAChangedTextIsWorthAQuestion)
{
    form().SampleClick();  // opened and analysed: highlighting changes no text
    GetParam().change(pane());
    // Index 1 is Yes, so the close goes through in the rows that ask as well, and the pane ends up
    // empty in all of them.
    questions.answers.push_back([](const QStringList &) { return 1; });

    form().CloseAllClick();

    EXPECT_EQ(questions.asked, GetParam().asks ? QStringList{DiscardQuestion} : QStringList{});
    EXPECT_TRUE(pane().document()->isEmpty());
}

// Undoing back to the opened text counts as unchanged, so the question depends on the state of the
// text and not on keys having been pressed. Text appended from a device counts as a change
// although nobody typed it.
INSTANTIATE_TEST_SUITE_P(
    Changes, MainFormEditTest,
    ::testing::Values(EditCase{"AsOpenedAndAnalysed", [](ConfigPane &) {}, false},
                      EditCase{"Typed", [](ConfigPane &pane) { QTest::keyClicks(&pane, "no shutdown"); }, true},
                      EditCase{"TypedAndUndone",
                               [](ConfigPane &pane) {
                                   QTest::keyClicks(&pane, "x");
                                   QTest::keyClick(&pane, Qt::Key_Z, Qt::ControlModifier);
                               },
                               false},
                      EditCase{"DeviceOutput",
                               [](ConfigPane &pane) { DeviceTextAppender(pane).append("core1#show version\r\n"); },
                               true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainFormTest, FindTakesThePanesSelectionAsItsText)
{
    pane().setConfigurationText("router ospf 1");
    // Seven characters, "router ", come before the four that are selected.
    pane().selectRange(7, 4);
    form().SearchConfClick();
    EXPECT_EQ(form().CfFindDialog->searchText(), "ospf");
}

TEST_F(MainFormTest, HelpOpensTheManualOrSaysItIsMissing)
{
    QList<QUrl> opened;
    // The handler is shared by the whole program. This one records the address and reports
    // success, so no browser starts during the test.
    SetShellOpenHandler([&](const QUrl &url) {
        opened << url;
        return true;
    });
    // However the test ends, no handler is left holding `opened`.
    const auto restoreShellOpen = qScopeGuard([] { SetShellOpenHandler({}); });
    form().HelpContentsClick();
    form().Tutorials->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(DataFolder + "/Tessaly_Manual.html"));
    EXPECT_TRUE(captured.messages.isEmpty());

    // The scratch folder serves as the program folder here and holds no manual, which gives the
    // bare message with no location in it. The recorder collects messages from both sets of
    // windows.
    ProgramWindows elsewhere(scratch.path());
    elsewhere.MainForm->HelpContentsClick();
    EXPECT_EQ(captured.messages, QStringList{"Help file error or not exists."});

    // The manual is there but no browser opens it: the message says where it is.
    SetShellOpenHandler([](const QUrl &) { return false; });
    form().HelpContentsClick();
    // The second message is read by index below, so the test must stop if it was never shown.
    ASSERT_EQ(captured.messages.size(), 2);
    EXPECT_TRUE(captured.messages[1].startsWith("Help file error or not exists.\n"));
    EXPECT_TRUE(captured.messages[1].contains(DataFolder + "/Tessaly_Manual.html")) << captured.messages[1].toStdString();
    EXPECT_TRUE(captured.messages[1].contains("file://")) << captured.messages[1].toStdString();
    form().FeedbackClick();  // the outcome of a web page open is ignored
    EXPECT_EQ(captured.messages.size(), 2);
}

TEST_F(MainFormTest, CloseRunsEveryCloseStepEvenAfterOneFails)
{
    QStringList steps;
    form().addCloseStep([&] {
        // The first step records itself and then throws. The exception must not leave close(),
        // which still returns true, and the second step must still run, in the order of
        // registration.
        steps << "first";
        throw std::runtime_error("dropped connection");
    });
    form().addCloseStep([&] { steps << "second"; });
    EXPECT_TRUE(form().close());
    EXPECT_EQ(steps, (QStringList{"first", "second"}));
}

TEST_F(MainFormTest, TaskCommandsShowTheirWindowsModally)
{
    const struct {
        QAction *command;
        const char *window;
    } cases[] = {{form().AutoTask, "TAutoBkForm"}, {form().AutoTaskCtl, "TAutoTaskControlForm"}};
    for (const auto &taskCommand : cases) {
        SCOPED_TRACE(taskCommand.window);
        // The recorder keeps adding to its list, so without this the second window would be
        // compared with both names.
        modal.shown.clear();
        // Triggering a disabled action does nothing, so this check tells a disabled command from
        // one that shows the wrong window.
        ASSERT_TRUE(taskCommand.command->isEnabled());
        taskCommand.command->trigger();
        EXPECT_EQ(modal.shown, QStringList{taskCommand.window});
    }
}

TEST_F(MainFormTest, CompareRecordsShowsItsPickerModallyFromTheEditMenu)
{
    EXPECT_EQ(form().CompareRecords->text(), "Compare &Records...");
    ASSERT_TRUE(form().CompareRecords->isEnabled());
    form().CompareRecords->trigger();
    EXPECT_EQ(modal.shown, QStringList{"TCompareRecordsForm"});
}

TEST_F(MainFormTest, CloseStopsTheTimersOfConfirmedTasksSoNoRunStarts)
{
    TaskModel &tasks = windows.Tasks.Model;
    // A start one day ahead keeps the timers waiting for the length of the test, so no run can
    // begin before the window closes.
    const QDateTime start = QDateTime::currentDateTime().addDays(1);
    // The first pass confirms a task that runs once and the second one that repeats with a loop of
    // 0 hours and 1 minute. They become tasks 0 and 1, the indexes used below.
    for (bool loop : {false, true}) {
        ATCommand dialogue;
        ASSERT_TRUE(dialogue.AppendSendString("show running-config"));
        ATTask task;
        task.RunOnly = true;
        task.LoopEnabled = loop;
        task.LoopHours = "0";
        task.LoopMinutes = "1";
        task.StartDate = DateText(start.date());
        task.StartTime = TimeText(start.time());
        task.TargetIp = "127.0.0.1";
        ASSERT_EQ(tasks.ConfirmTask(task, dialogue), ConfirmOutcome::Confirmed);
    }
    // Both timers must be running first, otherwise finding them stopped after the close would
    // prove nothing.
    ASSERT_TRUE(tasks.TaskTimerActive(0));
    ASSERT_TRUE(tasks.TaskTimerActive(1));

    EXPECT_TRUE(form().close());
    EXPECT_FALSE(tasks.TaskTimerActive(0));
    EXPECT_FALSE(tasks.TaskTimerActive(1));
}

} // namespace
