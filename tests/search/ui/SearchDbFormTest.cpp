/*
 * Drives the search dialog through its widgets, from keyword and database list to the results
 * window that follows. The fixture fills two databases, shows the dialog, and queues an answer
 * that copies the rows of the results window, since the test can not look into a modal window
 * after it has closed. The search goes on after the dialog has closed, so tests that start one
 * call waitForSearchEnd before they read rows or messages. One test goes through the main window's
 * command instead, and the last class hands a finished search straight to ShowSearchResults.
 */
#include "SearchUiTesting.h"

#include "app/WindowCommands.h"
#include "confdb/RecordOperations.h"
#include "search/ui/SearchCompletion.h"
#include "search/ui/SearchDbForm.h"
#include "workspace/MainFrm.h"

#include <QAction>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

namespace {

constexpr int SearchWaitMs = 60000;

class SearchDbFormTest : public RecordUiTest {
protected:
    SearchDbFormTest()
    {
        save("core", "hostname R1\ninterface GigabitEthernet0/1\n ip route 10.0.0.0 255.0.0.0 10.0.0.254\n");
        save("edge", "\ninterface Vlan1\nip and route apart");
        folder.createBackupDb("R1");
        folder.addBackup("R1", "Backup_1", "interface GigabitEthernet0/1\r\nINTERFACE Gi0/2");
    }

    // The next modal showing, the results window, is answered by keeping its rows and the messages told before it.
    void answerResultsWindow()
    {
        // The grid is read while the window still exists. Copying the messages at the same moment
        // lets a test prove that a notice came before the list and not after it.
        modal.answers.push_back([this](QDialog &window) {
            shownRows = GridRows(Find<QTableWidget>(window, "ResultTable"));
            messagesBeforeResults = capture.messages;
            return static_cast<int>(QDialog::Accepted);
        });
    }

    void save(const QByteArray &name, const QByteArray &text)
    {
        ASSERT_EQ(SaveConfigRecord(folder.path(), name, text, {}).outcome, SaveOutcome::Saved);
    }

    // Shows the dialog as its command does (the showing answered at once) and keeps it up to be used.
    void showDialog()
    {
        // With no answer queued, the dialog's own showing can not use up the one meant for the
        // results window; that one is added only after ShowModal has returned. The form is then
        // shown again without blocking, so that the test can click in it.
        modal.answers.clear();
        form.ShowModal();
        form.show();
        answerResultsWindow();
    }

    void fill(const QByteArray &keyword, bool caseSensitive, const QStringList &databases)
    {
        Find<QLineEdit>(form, "DefKW").setText(QString::fromUtf8(keyword));
        Find<QCheckBox>(form, "CaseSensitive").setChecked(caseSensitive);
        // Showing the dialog chooses the first entry, and a Ctrl+click switches an entry over.
        // Without this step, asking for the first database would take it out of the choice.
        list().clearSelection();
        for (const QString &database : databases)
            ClickEntry(list(), database, Qt::ControlModifier);
    }

    // Waits, bounded, until the completion has shown its last window or message.
    bool waitForSearchEnd()
    {
        // A search ends in one of two ways, with the results window or with the message that there
        // is nothing to show. A notice about a stopped or cut search comes before either, so it
        // does not end the wait.
        return QTest::qWaitFor(
            [this] {
                return modal.shown.contains("TSearchResultForm") || capture.messages.contains("No search results!");
            },
            SearchWaitMs);
    }

    QListWidget &list() { return Find<QListWidget>(form, "LoadDbBox"); }

    // Members are built before the constructor's body runs, so the form exists before the
    // databases are written, and the tests rely on each showing to fill the list.
    TSearchDbForm form{workspace()};
    QStringList shownRows;
    QStringList messagesBeforeResults;
};

TEST_F(SearchDbFormTest, HasThePickersLayoutWithTheKeywordGroupAboveAMultipleChoiceList)
{
    EXPECT_EQ(form.windowTitle(), "Search The Database");
    EXPECT_EQ(form.size(), QSize(340, 367));
    EXPECT_EQ(Find<QGroupBox>(form, "KeywordGrp").title(), "Define keywords to be searched");
    EXPECT_EQ(Find<QLineEdit>(form, "DefKW").width(), 195);
    const auto &caseSensitive = Find<QCheckBox>(form, "CaseSensitive");
    EXPECT_EQ(caseSensitive.text(), "Case Sensitive");
    EXPECT_FALSE(caseSensitive.isChecked());
    EXPECT_EQ(caseSensitive.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(list().selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(Find<QPushButton>(form, "Ok").text(), "&Ok");
    EXPECT_EQ(Find<QPushButton>(form, "Cancel").text(), "&Cancel");
    EXPECT_EQ(form.focusWidget(), &Find<QLineEdit>(form, "DefKW"));
}

TEST_F(SearchDbFormTest, ShowingRefillsTheListWithTheFirstDatabaseChosenButKeepsKeywordAndCaseRule)
{
    showDialog();
    fill("ip route", true, {"R1"});
    // An empty file is enough to be listed: the list goes by the files in the folder, here ConfDB,
    // R1 and R2.
    folder.write("ConfDB/R2.db", {});
    showDialog();

    EXPECT_EQ(list().count(), 3);
    // R1 was chosen before the second showing. Only the first entry is chosen now, so the old
    // choice has not survived the refill.
    EXPECT_EQ(form.Request().databases, QStringList{list().item(0)->text()});
    EXPECT_EQ(list().currentRow(), 0);
    EXPECT_EQ(Find<QLineEdit>(form, "DefKW").text(), "ip route");
    EXPECT_TRUE(Find<QCheckBox>(form, "CaseSensitive").isChecked());
}

// A keyword typed and Enter, as a user searches: the first database is the one shown chosen.
TEST_F(SearchDbFormTest, EnterInTheKeywordSearchesTheDatabaseShownChosen)
{
    showDialog();
    const QString first = list().item(0)->text();
    auto &keyword = Find<QLineEdit>(form, "DefKW");
    keyword.setFocus();
    QTest::keyClicks(&keyword, "interface GigabitEthernet0/1");
    QTest::keyClick(&keyword, Qt::Key_Return);

    ASSERT_TRUE(waitForSearchEnd());
    EXPECT_FALSE(form.isVisible());
    // The keyword is on one line in each of the two databases, so one row shows that just one
    // database was searched, whichever the list puts first.
    ASSERT_EQ(shownRows.size(), 1);
    EXPECT_TRUE(shownRows[0].startsWith("1|" + first + ".db|")) << shownRows[0].toStdString();
}

TEST_F(SearchDbFormTest, EnterWithNoDatabaseChosenSaysSoAndStaysOpen)
{
    showDialog();
    fill("interface", false, {});
    list().setFocus();
    // The Enter key of the number pad, a key code of its own beside Key_Return, pressed with the
    // focus in the list rather than in the keyword.
    QTest::keyClick(&list(), Qt::Key_Enter, Qt::KeypadModifier);

    EXPECT_EQ(capture.messages, QStringList{"Please select a configuration database!"});
    EXPECT_TRUE(form.isVisible()) << "no search was started";
}

TEST_F(SearchDbFormTest, RequestTakesTheChosenDatabasesInListOrderAndTheKeywordAsTyped)
{
    folder.write("ConfDB/R2.db", {});
    showDialog();
    const QStringList listOrder = Entries(list());
    // Clicked in the order third, first; the request must still give them as the list does. The
    // outer and double blanks of the keyword must come through untouched.
    fill(" ip  route ", true, {listOrder[2], listOrder[0]});

    const SearchRequest request = form.Request();
    EXPECT_EQ(request.databases, (QStringList{listOrder[0], listOrder[2]}));
    EXPECT_EQ(request.keyword, " ip  route ");
    EXPECT_TRUE(request.caseSensitive);
}

TEST_F(SearchDbFormTest, OkClosesTheDialogAtOnceAndTheResultsWindowFollows)
{
    showDialog();
    fill("hostname", false, {"ConfDB"});
    QTest::mouseClick(&Find<QPushButton>(form, "Ok"), Qt::LeftButton);
    // Checked before any waiting: the dialog is closed by the click itself, not by the end of the
    // search.
    EXPECT_FALSE(form.isVisible());

    ASSERT_TRUE(waitForSearchEnd());
    // The fields are the hit's number, database, record, line text, line number and the caption of
    // the button in the last column.
    EXPECT_EQ(shownRows, QStringList{"1|ConfDB.db|core|hostname R1|1|Go to..."});
    EXPECT_TRUE(capture.messages.isEmpty());
}

TEST_F(SearchDbFormTest, DoubleClickSearchesTheEntry)
{
    showDialog();
    // Nothing is chosen beforehand, so the double click alone has to choose R1 and start the
    // search.
    fill("interface", false, {});
    DoubleClickEntry(list(), "R1");

    ASSERT_TRUE(waitForSearchEnd());
    EXPECT_EQ(shownRows, (QStringList{"1|R1.db|Backup_1|interface GigabitEthernet0/1|1|Go to...",
                                      "2|R1.db|Backup_1|INTERFACE Gi0/2|2|Go to..."}));
}

// A file named R7.old.db is listed as R7, whose own file is not there: the search
// stops there without making it.
TEST_F(SearchDbFormTest, ADatabaseThatIsNotThereStopsTheSearchAndIsNotMade)
{
    folder.write("ConfDB/R7.old.db", "not read");
    showDialog();
    fill("interface", false, {"R7"});
    QTest::mouseClick(&Find<QPushButton>(form, "Ok"), Qt::LeftButton);

    ASSERT_TRUE(waitForSearchEnd());
    // With no rows to keep, the user is told twice, first why the search stopped and then that
    // there is nothing to show.
    ASSERT_EQ(capture.messages.size(), 2);
    EXPECT_TRUE(capture.messages[0].startsWith("Database R7.db can not be searched, the search stopped there! "))
        << capture.messages[0].toStdString();
    EXPECT_EQ(capture.messages[1], "No search results!");
    EXPECT_FALSE(folder.exists("ConfDB/R7.db"));
}

TEST_F(SearchDbFormTest, DatabasesAreSearchedInListOrder)
{
    showDialog();
    const QStringList listOrder = Entries(list());
    // Each database has this text on one line, so row 1 must come from the first entry of the list
    // and row 2 from the second.
    fill("GigabitEthernet0/1", true, listOrder);
    QTest::mouseClick(&Find<QPushButton>(form, "Ok"), Qt::LeftButton);

    ASSERT_TRUE(waitForSearchEnd());
    ASSERT_EQ(shownRows.size(), 2);
    EXPECT_TRUE(shownRows[0].startsWith("1|" + listOrder[0] + ".db|"));
    EXPECT_TRUE(shownRows[1].startsWith("2|" + listOrder[1] + ".db|"));
}

TEST_F(SearchDbFormTest, TheMainWindowsCommandSearchesAndAHitOpensInItsPane)
{
    TMainForm mainForm(folder.path());
    TSearchDbForm searchDbForm(mainForm.recordWorkspace());
    ConnectSearchCommand(mainForm, searchDbForm);
    // The two answers are used in the order the windows appear. This one plays the user in the
    // search dialog, where the double click closes it and sets the result handed back.
    modal.answers.push_back([](QDialog &dialog) {
        dialog.show();
        Find<QLineEdit>(dialog, "DefKW").setText("vlan1");
        DoubleClickEntry(Find<QListWidget>(dialog, "LoadDbBox"), "ConfDB");
        return dialog.result();
    });
    modal.answers.push_back([](QDialog &results) {
        // Column 5 holds the Go to button of the row; a click on it opens the hit and closes the
        // window.
        qobject_cast<QPushButton *>(Find<QTableWidget>(results, "ResultTable").cellWidget(0, 5))->click();
        return results.result();
    });
    ASSERT_TRUE(mainForm.SearchDB->isEnabled());
    mainForm.SearchDB->trigger();

    ASSERT_TRUE(QTest::qWaitFor([this] { return modal.shown.size() == 2; }, SearchWaitMs));
    EXPECT_EQ(modal.shown, (QStringList{"TSearchDbForm", "TSearchResultForm"}));
    EXPECT_EQ(mainForm.MyConf->configurationText(), "\ninterface Vlan1\nip and route apart");
    EXPECT_EQ(LineMarkOf(*mainForm.MyConf).block, 1);
}

struct SearchCase {
    const char *label;
    const char *keyword;
    bool caseSensitive;
    QStringList databases;
    QStringList rows;  // "Database|Record|Brief|Line", in any order; none: "No search results!"
};

void PrintTo(const SearchCase &c, std::ostream *out)
{
    *out << c.label;
}

class SearchCases : public SearchDbFormTest, public ::testing::WithParamInterface<SearchCase> {};

// OkClick is called directly, so a request with no database chosen runs as a search that finds
// nothing, whereas Enter in the dialog asks for a database first.
TEST_P(SearchCases, ShowTheirRowsOrNoSearchResults)
{
    const SearchCase &c = GetParam();
    showDialog();
    fill(c.keyword, c.caseSensitive, c.databases);
    form.OkClick();
    ASSERT_TRUE(waitForSearchEnd());

    QStringList rows;
    // Cuts off the hit's number and the button caption: "2|ConfDB.db|edge|interface Vlan1|2|Go
    // to..." becomes "ConfDB.db|edge|interface Vlan1|2". The number depends on the order of the
    // databases, which these cases leave open, and so both lists are sorted.
    for (const QString &row : shownRows)
        rows << row.section('|', 1, 4);
    rows.sort();
    QStringList expected = c.rows;
    expected.sort();
    EXPECT_EQ(rows, expected);
    // Rows come without any message, and no rows come with exactly one.
    EXPECT_EQ(capture.messages, c.rows.isEmpty() ? QStringList{"No search results!"} : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Requests, SearchCases,
    ::testing::Values(
        SearchCase{"WithoutCaseRuleEveryCaseMatches", "INTERFACE", false, {"ConfDB", "R1"},
                   {"ConfDB.db|core|interface GigabitEthernet0/1|2", "ConfDB.db|edge|interface Vlan1|2",
                    "R1.db|Backup_1|interface GigabitEthernet0/1|1", "R1.db|Backup_1|INTERFACE Gi0/2|2"}},
        SearchCase{"WithCaseRuleOnlyTheExactCase", "INTERFACE", true, {"ConfDB", "R1"},
                   {"R1.db|Backup_1|INTERFACE Gi0/2|2"}},
        SearchCase{"BlanksBelongToTheKeyword", "ip route", false, {"ConfDB"},
                   {"ConfDB.db|core| ip route 10.0.0.0 255.0.0.0 10.0.0.254|3"}},
        SearchCase{"EmptyKeyword", "", false, {"ConfDB", "R1"}, {}},
        SearchCase{"NoDatabaseChosen", "interface", false, {}, {}},
        SearchCase{"NothingMatches", "router bgp", false, {"ConfDB", "R1"}, {}}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(SearchDbFormTest, MoreThan5000MatchingLinesAreCutAndTheUserIsToldBeforeTheList)
{
    QByteArray many;
    for (int line = 1; line <= 5001; ++line)
        many += "interface Vlan" + QByteArray::number(line) + "\n";
    save("many", many);
    showDialog();
    fill("Vlan", true, {"ConfDB"});
    form.OkClick();
    ASSERT_TRUE(waitForSearchEnd());

    const QString notice = "More than 5000 lines match: only the first 5000 are shown!";
    EXPECT_EQ(messagesBeforeResults, QStringList{notice});
    ASSERT_EQ(shownRows.size(), 5000);
    EXPECT_EQ(shownRows.front(), "1|ConfDB.db|edge|interface Vlan1|2|Go to...");
    EXPECT_EQ(shownRows.back(), "5000|ConfDB.db|many|interface Vlan4999|4999|Go to...");
}

// The completion step over a search whose databases come in a known order.
class SearchStoppedAtADatabase : public SearchDbFormTest {
protected:
    // Runs after the base constructor, so ConfDB and R1 are already filled. No dialog is shown in
    // these tests, so the answer for the results window is queued here.
    SearchStoppedAtADatabase()
    {
        folder.write("ConfDB/broken.db", "not a database");
        answerResultsWindow();
    }

    void complete(const QStringList &databases)
    {
        // Searches on the test's own thread and passes the result on, so there is nothing to wait
        // for when it returns.
        ShowSearchResults(SearchDatabases(folder.path(), {databases, "interface", false}), workspace());
    }

    QString notice() const
    {
        return capture.messages.isEmpty() ? QString() : capture.messages.front();
    }
};

TEST_F(SearchStoppedAtADatabase, ShowsTheRowsFoundBeforeItAfterTellingTheUser)
{
    // R1 also has matching lines but comes after the broken database, so the rows must end with
    // those of ConfDB.
    complete({"ConfDB", "broken", "R1"});

    ASSERT_EQ(messagesBeforeResults.size(), 1);
    EXPECT_TRUE(messagesBeforeResults[0].startsWith("Database broken.db can not be searched, the search stopped there! "))
        << messagesBeforeResults[0].toStdString();
    EXPECT_EQ(shownRows, (QStringList{"1|ConfDB.db|core|interface GigabitEthernet0/1|2|Go to...",
                                      "2|ConfDB.db|edge|interface Vlan1|2|Go to..."}));
}

TEST_F(SearchStoppedAtADatabase, WithNothingFoundBeforeItTellsTheStopThenNoResults)
{
    complete({"broken", "ConfDB"});

    ASSERT_EQ(capture.messages.size(), 2);
    EXPECT_TRUE(notice().startsWith("Database broken.db can not be searched")) << notice().toStdString();
    EXPECT_EQ(capture.messages[1], "No search results!");
    // Having nothing to list, the completion opens no results window, and the queued answer stays
    // unused.
    EXPECT_FALSE(modal.shown.contains("TSearchResultForm"));
}

} // namespace
