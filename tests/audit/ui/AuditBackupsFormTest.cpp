/*
 * Drives the audit window through its widgets, as a user would: choosing databases and a template,
 * running, cancelling, exporting and double-clicking a cell. A run goes on after the click that
 * starts it, so the tests wait for running() to turn false before they read the matrix. The matrix
 * is then compared as text, with a mark for the colour of each cell. The last test opens the
 * window from the main form and follows a double click into the configuration pane, the tree and
 * the topology map.
 */
#include "TestFolder.h"
#include "UiCapture.h"
#include "WidgetLookup.h"

#include "audit/AuditReport.h"
#include "audit/ui/AuditBackupsForm.h"
#include "audit/ui/AuditMatrix.h"
#include "workspace/DocumentTree.h"
#include "workspace/MainFrm.h"
#include "workspace/pane/ConfigPane.h"
#include "workspace/topology/TopologyView.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

// Stands outside the unnamed namespace because gtest finds it by the namespace of QString, the
// global one. Without it a failed comparison would not show the text in readable form.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// "vlan" has no expectation and therefore gets no column in the matrix.
const QByteArray Rules = "[START]\n"
                         "[IF KEYWORD = \"hostname\"]\nFIRST WORD\nEXPECT = 1\n"
                         "[IF KEYWORD = \"telnet\"]\nEXPECT ABSENT\n"
                         "[IF KEYWORD = \"vlan\"]\n"
                         "[STOP]\n";

// A cell as "text" followed by "+" on green, "-" on red, nothing uncoloured.
QString CellText(const QTableWidget &table, int row, int column)
{
    const QTableWidgetItem *cell = table.item(row, column);
    // A table widget returns null for a cell that was never set; it reads as empty text without a
    // mark.
    if (!cell)
        return {};
    const QColor colour = cell->background().color();
    // The style is tested first, because a cell without a background still reports a colour. A
    // question mark stands for a colour that is neither of the two expected and makes the
    // comparison fail.
    const QString mark = cell->background().style() == Qt::NoBrush ? QString()
                         : colour == AuditMatrix::MetColor         ? QStringLiteral("+")
                         : colour == AuditMatrix::UnmetColor       ? QStringLiteral("-")
                                                                   : QStringLiteral("?");
    return cell->text() + mark;
}

QStringList Rows(const QTableWidget &table)
{
    QStringList rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table.columnCount(); ++column)
            cells << CellText(table, row, column);
        // A row reads like "R1|r1 (2)|1-|1+|1-": one expectation not met in red, hostname counted
        // once in green, telnet counted once in red.
        rows << cells.join('|');
    }
    return rows;
}

// Needs a header item in every column, since a missing one would be null.
QStringList Headers(const QTableWidget &table)
{
    QStringList headers;
    for (int column = 0; column < table.columnCount(); ++column)
        headers << table.horizontalHeaderItem(column)->text();
    return headers;
}

// A folder with an empty default database, a database whose latest record
// misses an expectation, one that meets them all and a file that is no
// database; the window audits it with a template file.
class AuditBackupsFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper returns only from that helper. The wrapper ends SetUp as
        // well, so no test runs on a half-made folder.
        ASSERT_NO_FATAL_FAILURE(folder.createBackupDb("R1"));
        ASSERT_NO_FATAL_FAILURE(folder.addBackup("R1", "r1", "hostname r1\nvlan 10\n"));
        ASSERT_NO_FATAL_FAILURE(folder.addBackup("R1", "r1", "hostname r1\nline vty 0 4\n transport input telnet\n"));
        ASSERT_NO_FATAL_FAILURE(folder.createBackupDb("S2"));
        ASSERT_NO_FATAL_FAILURE(folder.addBackup("S2", "s2", "hostname s2\n"));
        folder.write("ConfDB/Broken.db", QByteArray(4096, 'x'));
        // Writing returns the path of the file, which chooseTemplateFile later types into the
        // form.
        templatePath = folder.write("audit.txt", Rules);
    }
    void chooseTemplateFile(TAuditBackupsForm &form)
    {
        Find<QRadioButton>(form, "TemplateFile").setChecked(true);
        Find<QLineEdit>(form, "TemplatePath").setText(templatePath);
    }

    // Runs the audit as the Run button does and waits, bounded, for its end.
    static bool RunToEnd(TAuditBackupsForm &form)
    {
        QTest::mouseClick(&Find<QPushButton>(form, "Run"), Qt::LeftButton);
        // Waiting this way keeps the event loop running, so the form can take in the end of the
        // audit. After 60 seconds it gives up and returns false.
        return QTest::qWaitFor([&form] { return !form.running(); }, 60000);
    }

    static AuditMatrix &Matrix(const TAuditBackupsForm &form) { return Find<AuditMatrix>(form, "AuditMatrix"); }

    TestFolder folder;
    QString templatePath;
    // Both helpers are members of the fixture, so they are in place before a test makes its form
    // and outlive it.
    MessageCapture capture;
    ScriptedChoosers choosers;
};

TEST_F(AuditBackupsFormTest, ListsEveryDatabaseCheckedAndTheDefaultTemplateChosen)
{
    TAuditBackupsForm form(folder.path(), {});
    form.ShowWindow();
    const QListWidget &databases = Find<QListWidget>(form, "Databases");
    // The default database comes first and the others follow by name. The unreadable file is
    // listed and checked like the rest; its failure shows only after a run.
    EXPECT_EQ(Entries(databases), (QStringList{"ConfDB", "Broken", "R1", "S2"}));
    for (int row = 0; row < databases.count(); ++row)
        EXPECT_EQ(databases.item(row)->checkState(), Qt::Checked) << row;
    EXPECT_TRUE(Find<QRadioButton>(form, "DefaultTemplate").isChecked());
    EXPECT_FALSE(Find<QCheckBox>(form, "AllRecords").isChecked());
    // There is nothing to export until an audit has ended.
    EXPECT_FALSE(Find<QPushButton>(form, "Export").isEnabled());
}

TEST_F(AuditBackupsFormTest, MatrixShowsFailingRowsFirstWithGreenAndRedCounts)
{
    // "r1 (2)" is the name with the record's id. With every record shown, the older R1 record
    // meets its expectations and so comes after the newer one that does not.
    const struct {
        const char *name;
        bool allRecords;
        QStringList rows;
    } cases[] = {
        {"latest record of each database", false,
         {"Broken||failed-|failed: file is not a database-|", "R1|r1 (2)|1-|1+|1-", "S2|s2 (1)|0+|1+|0+"}},
        {"every record", true,
         {"Broken||failed-|failed: file is not a database-|", "R1|r1 (2)|1-|1+|1-", "R1|r1 (1)|0+|1+|0+",
          "S2|s2 (1)|0+|1+|0+"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TAuditBackupsForm form(folder.path(), {});
        form.ShowWindow();
        chooseTemplateFile(form);
        Find<QCheckBox>(form, "AllRecords").setChecked(c.allRecords);
        ASSERT_TRUE(RunToEnd(form));

        EXPECT_EQ(Headers(Matrix(form)), (QStringList{"Database", "Record", "Not met", "hostname\n= 1", "telnet\nABSENT"}));
        EXPECT_EQ(Rows(Matrix(form)), c.rows);
        // The failure text starts in column 3 and covers both rule columns, which is why the last
        // cell of that row reads as empty.
        EXPECT_EQ(Matrix(form).columnSpan(0, 3), 2);
        EXPECT_TRUE(Find<QPushButton>(form, "Export").isEnabled());
        EXPECT_TRUE(capture.messages.isEmpty());
        EXPECT_TRUE(capture.errors.isEmpty());
    }
}

TEST_F(AuditBackupsFormTest, UncheckedDatabasesAreLeftOut)
{
    TAuditBackupsForm form(folder.path(), {});
    form.ShowWindow();
    chooseTemplateFile(form);
    QListWidget &databases = Find<QListWidget>(form, "Databases");
    // Each name must be in the list, because front() is taken without a check for an empty search
    // result.
    for (const char *name : {"Broken", "R1"})
        databases.findItems(QLatin1String(name), Qt::MatchExactly).front()->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(RunToEnd(form));
    // S2 has one hostname line and no telnet, so both cells are green and its number of unmet
    // expectations is 0.
    EXPECT_EQ(Rows(Matrix(form)), QStringList{"S2|s2 (1)|0+|1+|0+"});
    EXPECT_EQ(Find<QLabel>(form, "Summary").text(),
              "Records audited: 1; with an expectation not met: 0; unreadable: 0.");
}

TEST_F(AuditBackupsFormTest, RunRefusesWhatCannotBeAuditedWithAMessage)
{
    const struct {
        const char *name;
        // A null path keeps the default template. A single blank chooses the template file but
        // names none, which is why isNull is tested below and not isEmpty.
        QString templatePath;
        bool noDatabase;
        QString message;
        // Null when the refusal comes as a message. A malformed template is reported as an error
        // instead, and then the message is empty.
        const char *errorPart;
    } cases[] = {
        {"no database checked", QString(), true, "Check at least one database to audit.", nullptr},
        {"no template file named", QStringLiteral(" "), false, "Choose a template file, or the default template.",
         nullptr},
        {"a malformed expectation", QStringLiteral("bad.txt"), false, {}, "\"EXPECT SOMETIMES\" is no expectation"},
    };
    folder.write("bad.txt", "[START]\n[IF KEYWORD = \"a\"]\nEXPECT SOMETIMES\n[STOP]\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The capture belongs to the fixture and is shared by all the cases, so what an earlier
        // case left has to go.
        capture.messages.clear();
        capture.errors.clear();
        TAuditBackupsForm form(folder.path(), {});
        form.ShowWindow();
        if (!c.templatePath.isNull()) {
            Find<QRadioButton>(form, "TemplateFile").setChecked(true);
            // The blank goes in unchanged: joined to the folder it would become a path and no
            // longer count as unnamed.
            Find<QLineEdit>(form, "TemplatePath")
                .setText(c.templatePath.trimmed().isEmpty() ? c.templatePath : folder.filePath(c.templatePath));
        }
        if (c.noDatabase) {
            QListWidget &databases = Find<QListWidget>(form, "Databases");
            for (int row = 0; row < databases.count(); ++row)
                databases.item(row)->setCheckState(Qt::Unchecked);
        }
        // A refusal happens before any audit starts, so the form is not running when the call
        // returns and no wait is needed.
        form.RunClick();
        EXPECT_FALSE(form.running());
        EXPECT_EQ(capture.messages, c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        if (c.errorPart) {
            ASSERT_EQ(capture.errors.size(), 1);
            EXPECT_TRUE(capture.errors.front().contains(QLatin1String(c.errorPart))) << capture.errors.front().toStdString();
        } else {
            EXPECT_TRUE(capture.errors.isEmpty());
        }
        EXPECT_EQ(Matrix(form).rowCount(), 0);
    }
}

TEST_F(AuditBackupsFormTest, CancelStopsTheAuditBeforeItsRecords)
{
    TAuditBackupsForm form(folder.path(), {});
    form.ShowWindow();
    chooseTemplateFile(form);
    {
        // The audit cannot list the records of a database locked this way until the lock goes.
        RawDb locked(folder.dbPath("R1"));
        // Holds the audit at R1, so it is certain to be still running when Cancel is pressed; a
        // small audit could otherwise end first.
        ASSERT_NO_FATAL_FAILURE(locked.exec("BEGIN EXCLUSIVE;"));
        form.RunClick();
        ASSERT_TRUE(form.running());
        EXPECT_FALSE(Find<QPushButton>(form, "Run").isEnabled());
        // Has to come before the COMMIT: once the lock is gone the audit moves on and might finish
        // uncancelled.
        QTest::mouseClick(&Find<QPushButton>(form, "Cancel"), Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());  // cancelling the run keeps the window
        ASSERT_NO_FATAL_FAILURE(locked.exec("COMMIT;"));
    }
    // Waits only after the lock is released, since the audit cannot reach its end while R1 is
    // locked.
    ASSERT_TRUE(QTest::qWaitFor([&form] { return !form.running(); }, 60000));
    // A cancelled run still leaves a result, marked as cancelled and here without a row.
    ASSERT_TRUE(form.result());
    EXPECT_TRUE(form.result()->cancelled);
    EXPECT_EQ(Matrix(form).rowCount(), 0);
    EXPECT_TRUE(Find<QLabel>(form, "Summary").text().endsWith("The audit was cancelled before its end."));
    EXPECT_TRUE(Find<QPushButton>(form, "Run").isEnabled());

    // With no audit running, Cancel closes the window.
    QTest::mouseClick(&Find<QPushButton>(form, "Cancel"), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(AuditBackupsFormTest, ExportWritesTheReportTheFileNameAsksFor)
{
    TAuditBackupsForm form(folder.path(), {});
    form.ShowWindow();
    chooseTemplateFile(form);
    ASSERT_TRUE(RunToEnd(form));
    const struct {
        const char *file;
        // The function whose output the file must equal byte for byte when it is given the form's
        // own result.
        QByteArray (*report)(const AuditResult &);
    } cases[] = {{"audit.csv", AuditCsv}, {"audit.html", AuditHtml}, {"AUDIT.HTM", AuditHtml}};
    // The ending of the file name chooses the report, whatever its case: AUDIT.HTM gets the HTML
    // one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // The scripted chooser answers with this path, so it has to be queued before Export is
        // pressed.
        choosers.files.push_back(folder.filePath(c.file));
        QTest::mouseClick(&Find<QPushButton>(form, "Export"), Qt::LeftButton);
        EXPECT_EQ(folder.read(c.file), c.report(*form.result()));
    }
    // The latest record of R1 has telnet once, where none is allowed.
    EXPECT_TRUE(folder.read("audit.html").contains("<td class=\"count unmet\">1</td>"));

    // The folder "missing" does not exist, so the file cannot be opened for writing. The single
    // message also shows that the three exports before it reported nothing.
    choosers.files.push_back(folder.filePath("missing/audit.csv"));
    form.ExportClick();
    ASSERT_EQ(capture.messages.size(), 1);
    EXPECT_TRUE(capture.messages.front().startsWith("The report could not be written to " +
                                                     folder.filePath("missing/audit.csv") + ": "));
}

TEST_F(AuditBackupsFormTest, DoubleClickLoadsTheRecordAnalysesItAndSelectsTheRule)
{
    // A stored picture is shown through a file in the working folder.
    QTemporaryDir scratch;
    // The working folder belongs to the whole process, so the old one is kept and set again at the
    // end for the tests that follow.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(scratch.path());
    TMainForm main(folder.path());
    main.show();
    main.AuditBackups->trigger();
    // The form is a child of the main window, which deletes it, so the test must not.
    auto *form = main.findChild<TAuditBackupsForm *>();
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->isVisible());
    chooseTemplateFile(*form);
    ASSERT_TRUE(RunToEnd(*form));

    AuditMatrix &matrix = Matrix(*form);
    const auto doubleClick = [&matrix](int row, int column) {
        // Item views take the mouse on their viewport, and visualRect gives its coordinates there,
        // so the centre can be used as it is.
        const QRect cell = matrix.visualRect(matrix.model()->index(row, column));
        // A double click is a click and then its second press, as a person makes it.
        QTest::mouseClick(matrix.viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(matrix.viewport(), Qt::LeftButton, {}, cell.center());
    };
    // The map of the device shown before; R1's backups hold no picture.
    QImage map(8, 8, QImage::Format_RGB32);
    map.fill(Qt::green);
    // The picture must be on disk before it is shown, because it is passed on as a file name.
    ASSERT_TRUE(map.save(scratch.filePath("other-device.png")));
    main.TopologyFile = scratch.filePath("other-device.png");
    main.TopologyMap->showPicture(main.TopologyFile);
    doubleClick(1, 4);  // R1's latest record, the rule "telnet"

    EXPECT_TRUE(main.TopologyFile.isEmpty()) << "a save would store another device's map with this text";
    EXPECT_TRUE(main.TopologyMap->pixmap().isNull());
    EXPECT_TRUE(main.MyConf->configurationText().contains("transport input telnet"));
    ASSERT_EQ(main.MyTree->topLevelItemCount(), 1);
    // The root carries the name of the audited template file, so the record was analysed with that
    // template and not with the default one.
    EXPECT_EQ(main.MyTree->topLevelItem(0)->text(0), "audit.txt");
    ASSERT_TRUE(main.MyTree->currentItem());
    EXPECT_EQ(main.MyTree->currentItem()->text(0), "telnet");
    // The rule's match is selected in the text as well, in the line "transport input telnet".
    EXPECT_EQ(main.MyConf->textCursor().selectedText(), "telnet");

    // The unreadable database's row says why instead of loading anything.
    doubleClick(0, 3);
    EXPECT_EQ(capture.messages, QStringList{"Broken: file is not a database"});
    EXPECT_TRUE(main.MyConf->configurationText().contains("transport input telnet"));
    EXPECT_TRUE(capture.errors.isEmpty());

    // Edits made since are replaced only after a question; No keeps them.
    QuestionAnswers questions;
    // Typing makes the text in the pane differ from what was loaded, which is what brings up the
    // question on the next double click.
    QTest::keyClicks(main.MyConf, "!edited");
    doubleClick(1, 4);
    EXPECT_EQ(questions.asked, QStringList{"The configuration in the pane has changed: discard the changes?"});
    // The typed text would be gone if the record had been loaded again.
    EXPECT_TRUE(main.MyConf->configurationText().contains("!edited"));
    QDir::setCurrent(previous);
}

} // namespace
