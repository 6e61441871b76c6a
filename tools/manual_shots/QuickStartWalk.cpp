/*
 * Drives the real windows through one continuous scenario and photographs them at chosen points.
 * The usual pattern in a step is to queue a handler with onNextWindow, trigger the menu action
 * that opens the window, then check that the queue is empty and which messages came. Steps build
 * on each other through the program's own state: the loaded sample, the saved record, the backup
 * task and its run log. Failures throw std::runtime_error, so a picture is not taken from a state
 * the walk did not expect.
 */
#include "QuickStartWalk.h"

#include "Camera.h"
#include "DemoRouter.h"
#include "WindowDriver.h"
#include "WidgetLookup.h"

#include "analysis/ui/KWStatForm.h"
#include "audit/ui/AuditBackupsForm.h"
#include "app/ProgramWindows.h"
#include "changes/ui/CompareRecordsForm.h"
#include "changes/ui/CompareResultForm.h"
#include "confdb/ui/SaveDialogForm.h"
#include "search/ui/SearchDbForm.h"
#include "search/ui/SearchResultForm.h"
#include "tasks/ui/AutoBkForm.h"
#include "tasks/ui/AutoTaskControlForm.h"
#include "tasks/ui/InteractionControl.h"
#include "tasks/ui/RadioGroup.h"
#include "terminal/TelnetDevForm.h"
#include "workspace/DocumentTree.h"
#include "workspace/MainFrm.h"
#include "workspace/pane/ConfigPane.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolTip>
#include <QTreeWidget>

#include <stdexcept>

namespace {

// Typed into the wizard by defineBackupTask() and looked up again by compareBackups(), so both
// must use the same text.
const QString BackupDatabase = QStringLiteral("lab-r1");
const QString SavedRecord = QStringLiteral("LA-WTC core");
const QString SearchedText = QStringLiteral("ip route");
// The line under "password 7" that the Quick start has the reader click.
constexpr int TreeLineShown = 2;
// The search hit whose "Go to..." is pressed: the default route of the sample.
constexpr int OpenedHit = 2;

// Keys a line into a widget and ends it with Enter, as a user types.
void TypeLine(QWidget &field, const QString &line)
{
    QTest::keyClicks(&field, line);
    QTest::keyClick(&field, Qt::Key_Return);
}

// Searches the whole pane, not just its last line. A wait built on this is met at once by text
// that is already there, so the text waited for must be new at that point.
bool PaneShows(ConfigPane &pane, const QString &text)
{
    return pane.configurationText().contains(text);
}

// The node of the tree's first level with that text.
QTreeWidgetItem *KeywordNode(QTreeWidget &tree, const QString &keyword)
{
    // An empty tree gives a null root; the loop is then skipped and the throw below reports the
    // missing node.
    const QTreeWidgetItem *root = tree.topLevelItem(0);
    for (int index = 0; root && index < root->childCount(); ++index) {
        if (root->child(index)->text(0) == keyword)
            return root->child(index);
    }
    throw std::runtime_error("the sample's tree has no node " + keyword.toStdString());
}

// The main window without the picture view, whose right edge is the pane's.
QRect TreeAndPane(const TMainForm &window)
{
    // The pane's right edge is mapped into window coordinates because the pane may be nested in
    // other widgets. A pane 500 wide starting at x 300 ends at 800, and the picture becomes 808
    // wide.
    const int paneRight = window.MyConf->mapTo(&window, QPoint(window.MyConf->width(), 0)).x();
    return QRect(0, 0, paneRight + 8, window.height());
}

int StatusColumn(const QTableWidget &grid)
{
    for (int column = 0; column < grid.columnCount(); ++column) {
        if (grid.horizontalHeaderItem(column)->text() == QStringLiteral("Status"))
            return column;
    }
    throw std::runtime_error("the monitor has no Status column");
}

// Qt keeps its tool tip widget class private, so the tip is recognised by class name among the
// visible top-level windows.
QWidget *ShownToolTip()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->inherits("QTipLabel"))
            return window;
    }
    throw std::runtime_error("no tool tip shown");
}

} // namespace

QuickStartWalk::QuickStartWalk(ProgramWindows &windows, const QString &programFolder, WindowDriver &driver,
                               Camera &camera, DemoRouter &router)
    : windows_(windows), programFolder_(programFolder), driver_(driver), camera_(camera), router_(router)
{
}

// The order matters. The tree, the save and the search need the sample, the monitor needs the
// task, and the comparison needs the two backups with the router change between them.
void QuickStartWalk::run()
{
    start();
    loadSample();
    readTree();
    save();
    search();
    telnetSession();
    defineBackupTask();
    watchMonitor();
    compareBackups();
    auditBackups();
    changeMailOption();
}

void QuickStartWalk::start()
{
    WindowDriver::ShowAndWait(*windows_.MainForm);
    camera_.shoot(QStringLiteral("qs-start"), *windows_.MainForm);
}

void QuickStartWalk::loadSample()
{
    // Queued before the trigger, because the window is answered while the action is still running.
    driver_.onNextWindow<TKWStatForm>([this](TKWStatForm &statistics) {
        camera_.shootScreen(QStringLiteral("qs-sample"), {windows_.MainForm.get(), &statistics});
        Find<QPushButton>(statistics, "Ok").click();
    });
    windows_.MainForm->SampleCisco->trigger();
    driver_.expectAllWindowsShown("the sample");
    driver_.expectNoMessages("the sample");
}

void QuickStartWalk::readTree()
{
    QTreeWidget &tree = *windows_.MainForm->MyTree;
    QTreeWidgetItem *keyword = KeywordNode(tree, QStringLiteral("password 7"));
    keyword->setExpanded(true);
    // A line near the end: the first jump from the tree scrolls five lines
    // past a hit higher up, out of sight (the manual's step says which line).
    if (keyword->childCount() <= TreeLineShown)
        throw std::runtime_error("the sample's tree lists too few lines under password 7");
    // Index 2 is the third child, hence the check above for at least three. Making it current
    // stands in for the reader's click and brings the pane to that line.
    tree.setCurrentItem(keyword->child(TreeLineShown));
    camera_.shootPart(QStringLiteral("qs-tree"), *windows_.MainForm, TreeAndPane(*windows_.MainForm));
}

void QuickStartWalk::save()
{
    driver_.onNextWindow<TSaveDialogForm>([this](TSaveDialogForm &dialog) {
        auto &name = Find<QLineEdit>(dialog, "ConfRecordName");
        // Whatever name the dialog proposes is removed first, so the record name is exactly the
        // typed text, which the message check below relies on.
        name.clear();
        QTest::keyClicks(&name, SavedRecord);
        camera_.shoot(QStringLiteral("qs-save"), dialog);
        Find<QPushButton>(dialog, "Ok").click();
    });
    windows_.MainForm->SaveToBase->trigger();
    driver_.expectAllWindowsShown("the save");
    // takeMessages() returns errors too, so comparing with a one-element list demands this
    // confirmation and rejects any additional message or error.
    const QStringList said = driver_.takeMessages();
    if (said != QStringList{QStringLiteral("Configuration record %1 has been saved!").arg(SavedRecord)})
        throw std::runtime_error("the save said " + said.join(" | ").toStdString());
}

void QuickStartWalk::search()
{
    driver_.onNextWindow<TSearchDbForm>([](TSearchDbForm &dialog) {
        auto &keyword = Find<QLineEdit>(dialog, "DefKW");
        keyword.clear();
        QTest::keyClicks(&keyword, SearchedText);
        auto &databases = Find<QListWidget>(dialog, "LoadDbBox");
        const QList<QListWidgetItem *> found = databases.findItems(QStringLiteral("ConfDB"), Qt::MatchExactly);
        if (found.isEmpty())
            throw std::runtime_error("the search lists no ConfDB");
        // The search is limited to what is selected in this list, so ConfDB must be found and
        // selected before Ok.
        found.first()->setSelected(true);
        Find<QPushButton>(dialog, "Ok").click();
    });
    // The results may appear after the trigger has returned, so this flag, set by the handler, is
    // what the walk waits for instead of checking the queue at once.
    bool resultsShown = false;
    driver_.onNextWindow<TSearchResultForm>([this, &resultsShown](TSearchResultForm &results) {
        resultsShown = true;
        camera_.shoot(QStringLiteral("qs-search"), results);
        auto &grid = Find<QTableWidget>(results, "ResultTable");
        if (grid.rowCount() <= OpenedHit)
            throw std::runtime_error("the search found too few lines");
        // The button is a cell widget in the last column. The cast gives null both for an empty
        // cell and for another kind of widget, and the check covers both.
        auto *goTo = qobject_cast<QPushButton *>(grid.cellWidget(OpenedHit, grid.columnCount() - 1));
        if (!goTo)
            throw std::runtime_error("no Go to... button in the results");
        goTo->click();
    });
    windows_.MainForm->SearchDB->trigger();
    WindowDriver::WaitUntil([&] { return resultsShown; }, 30, "the search results");
    driver_.expectNoMessages("the search");
    camera_.shootPart(QStringLiteral("search-goto"), *windows_.MainForm, TreeAndPane(*windows_.MainForm));
}

void QuickStartWalk::telnetSession()
{
    windows_.MainForm->CloseAll->trigger();
    driver_.onNextWindow<TTelnetDevForm>([](TTelnetDevForm &dialog) {
        QTest::keyClicks(dialog.TelnetIpIpt, QStringLiteral("127.0.0.1:2323"));
        dialog.TelnetOk->click();
    });
    windows_.MainForm->Telnet->trigger();
    driver_.expectAllWindowsShown("the Telnet connection");
    driver_.expectNoMessages("the Telnet connection");

    // Each line is typed only after the device's question for it has appeared in the pane; keys
    // sent earlier could arrive before the session is ready for them.
    ConfigPane &pane = *windows_.MainForm->MyConf;
    WindowDriver::WaitUntil([&] { return PaneShows(pane, QStringLiteral("Username: ")); }, 10, "the login prompt");
    TypeLine(pane, QString::fromLatin1(RouterSession::Username));
    WindowDriver::WaitUntil([&] { return PaneShows(pane, QStringLiteral("Password: ")); }, 10, "the password prompt");
    TypeLine(pane, QString::fromLatin1(RouterSession::Password));
    WindowDriver::WaitUntil([&] { return PaneShows(pane, QString::fromLatin1(DemoRouter::Prompt)); }, 10,
                            "the prompt");
    TypeLine(pane, QStringLiteral("show version"));
    WindowDriver::WaitUntil([&] { return PaneShows(pane, QStringLiteral("Configuration register")); }, 10,
                            "the answer to show version");
    camera_.shootPart(QStringLiteral("qs-telnet"), *windows_.MainForm, TreeAndPane(*windows_.MainForm));

    // Close All would ask to disconnect first; "exit" on the device ends the session.
    TypeLine(pane, QStringLiteral("exit"));
    // Waits for the connection itself to end, not for text, so later steps do not start with a
    // live session.
    WindowDriver::WaitUntil([&] { return !windows_.TelnetDevForm->Terminal().isConnected(); }, 10,
                            "the session's end after exit");
    driver_.expectNoMessages("the Telnet session");
}

void QuickStartWalk::defineBackupTask()
{
    // Date and time come from one moment, so a start that crosses midnight stays right: 23:59:50
    // plus 20 seconds gives 00:00:10 with the next day's date. The margin leaves time to work
    // through the wizard before the task is due.
    const QDateTime start = QDateTime::currentDateTime().addSecs(20);
    driver_.onNextWindow<TAutoBkForm>([this, start](TAutoBkForm &wizard) {
        wizard.TaskSelect->Item(1)->click();
        QTest::keyClicks(wizard.DbName, BackupDatabase);
        wizard.NextBtn->click();

        wizard.TimeSelect->Item(1)->click();
        wizard.DatePicker->setDate(start.date());
        wizard.TimePicker->setTime(start.time());
        // Zero hours and one minute between runs, so the second backup follows soon enough for
        // compareBackups() to wait for it.
        wizard.HourIntEdit->setValue(0);
        wizard.MinIntEdit->setValue(1);
        wizard.NextBtn->click();

        wizard.MethodSelect->Item(0)->click();
        wizard.NextBtn->click();

        QTest::keyClicks(wizard.Target, QStringLiteral("127.0.0.1:2323"));
        wizard.Interaction->IBtn->click();
        const QString user = QString::fromLatin1(RouterSession::Username);
        const QString password = QString::fromLatin1(RouterSession::Password);
        const QString prompt = QString::fromLatin1(DemoRouter::Prompt);
        // The answers go in threes: the text to expect from the device, the line to send, and
        // whether this was the last exchange. Five exchanges make fifteen answers, and only the
        // one sending "exit" says yes. A missing or extra entry would shift every answer after it.
        for (const QString &answer : {QStringLiteral("Username:"), user, QStringLiteral("no"),
                                      QStringLiteral("Password:"), password, QStringLiteral("no"), prompt,
                                      QStringLiteral("terminal length 0"), QStringLiteral("no"), prompt,
                                      QStringLiteral("show running-config"), QStringLiteral("no"), prompt,
                                      QStringLiteral("exit"), QStringLiteral("yes")})
            TypeLine(*wizard.Interaction->IntCtl, answer);
        camera_.shoot(QStringLiteral("qs-task"), wizard);
        wizard.NextBtn->click();

        wizard.AlarmSelect->Item(0)->click();
        wizard.ConfirmBtn->click();
    });
    windows_.MainForm->AutoTask->trigger();
    driver_.expectAllWindowsShown("the task wizard");
    // Confirm says when the task first runs, and nothing else.
    const QStringList said = driver_.takeMessages();
    // Only the start of the message is compared, because the rest depends on the time chosen
    // above.
    if (said.size() != 1 || !said.front().startsWith(QStringLiteral("The task will first run at ")))
        throw std::runtime_error("the task wizard: the program said " + said.join(" | ").toStdString());
}

// Counts the tab-enclosed word "stored" in the whole log. A log that cannot be opened counts as
// zero, so callers can poll before the first run has created it.
int QuickStartWalk::loggedBackups() const
{
    QFile log(QDir(programFolder_).filePath(QStringLiteral("TaskRuns.log")));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    return static_cast<int>(log.readAll().count("\tstored\t"));
}

void QuickStartWalk::watchMonitor()
{
    // The count must be exactly one: were the second backup already stored, the change below would
    // come too late to show up in it. The log must therefore hold no stored run when the walk
    // begins.
    WindowDriver::WaitUntil([&] { return loggedBackups() == 1; }, 60, "the first backup in the run log");
    // The configuration changes on the device before the next backup.
    router_.changeConfiguration();
    driver_.onNextWindow<TAutoTaskControlForm>([this](TAutoTaskControlForm &monitor) {
        // The status's hint is the task's last line in the run log.
        QTableWidget &grid = *monitor.TaskGrid;
        const QTableWidgetItem *status = grid.item(0, StatusColumn(grid));
        // The rectangle is in viewport coordinates, so it is the viewport, not the grid with its
        // headers, that maps it to the screen.
        const QRect cell = grid.visualItemRect(status);
        const QPoint below = grid.viewport()->mapToGlobal(cell.bottomRight());
        QToolTip::showText(below, status->toolTip(), grid.viewport());
        // Kept inside the monitor, so the picture holds nothing else.
        QWidget *tip = ShownToolTip();
        // Aligns the tip's right edge with the cell's: with the cell ending at x 800 and a tip 300
        // wide, the tip starts at 500. It sits 4 pixels below the cell.
        tip->move(below.x() - tip->width(), below.y() + 4);
        camera_.shootScreen(QStringLiteral("qs-monitor"), {&monitor, tip});
        QToolTip::hideText();
        monitor.Ok->click();
    });
    windows_.MainForm->AutoTaskCtl->trigger();
    driver_.expectAllWindowsShown("the monitor");
    driver_.expectNoMessages("the monitor");
}

void QuickStartWalk::compareBackups()
{
    // The second run is due about a minute after the first, and 90 seconds leave some slack. This
    // backup is the one that holds the router's changed configuration.
    WindowDriver::WaitUntil([&] { return loggedBackups() == 2; }, 90, "the second backup in the run log");
    driver_.onNextWindow<TCompareRecordsForm>([this](TCompareRecordsForm &dialog) {
        auto &database = Find<QComboBox>(dialog, "FirstDatabase");
        const int index = database.findText(BackupDatabase);
        if (index < 0)
            throw std::runtime_error("Compare Records lists no database " + BackupDatabase.toStdString());
        database.setCurrentIndex(index);
        camera_.shoot(QStringLiteral("compare-choose"), dialog);
        Find<QPushButton>(dialog, "Compare").click();
    });
    windows_.MainForm->CompareRecords->trigger();
    driver_.expectAllWindowsShown("Compare Records");
    driver_.expectNoMessages("Compare Records");

    // The result window outlives the dialog and does not pass through the driver's queue, so it is
    // looked up among the visible top-level windows.
    TCompareResultForm *result = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *shown = qobject_cast<TCompareResultForm *>(window); shown && shown->isVisible())
            result = shown;
    }
    if (!result)
        throw std::runtime_error("no comparison window");
    // The window can be visible before its comparison is finished; a picture taken now might lack
    // the result.
    WindowDriver::WaitUntil([&] { return result->hasResult(); }, 30, "the comparison");
    result->resize(900, 560);
    camera_.shoot(QStringLiteral("qs-compare"), *result);
    result->close();
}

void QuickStartWalk::auditBackups()
{
    windows_.MainForm->AuditBackups->trigger();
    // Found as a child of the main window, since this window is not queued with the driver; the
    // walk shows, runs and closes it itself.
    auto *audit = windows_.MainForm->findChild<TAuditBackupsForm *>();
    if (!audit)
        throw std::runtime_error("no audit window");
    WindowDriver::ShowAndWait(*audit);
    audit->resize(1000, 420);
    audit->RunClick();
    // The audit goes on after RunClick() returns, so the matrix is photographed only once
    // running() turns false.
    WindowDriver::WaitUntil([audit] { return !audit->running(); }, 60, "the audit");
    driver_.expectNoMessages("the audit");
    camera_.shoot(QStringLiteral("audit-matrix"), *audit);
    audit->close();
}

void QuickStartWalk::changeMailOption()
{
    // Opens the task wizard a second time, only for its mail settings. It leaves through CancelBtn
    // instead of ConfirmBtn, and so expects no message about a first run.
    driver_.onNextWindow<TAutoBkForm>([this](TAutoBkForm &wizard) {
        wizard.AlarmSelect->Item(0)->click();
        wizard.MailChangesBox->setChecked(true);
        for (auto [field, text] : {std::pair{wizard.MailEdit, "noc@example.net"},
                                   std::pair{wizard.UserEdit, "tessaly"}, std::pair{wizard.PWEdit, "mail-pass"},
                                   std::pair{wizard.SenderEdit, "tessaly@example.net"},
                                   std::pair{wizard.SMTPEdit, "192.0.2.25"}}) {
            // Fields may already hold text, and typed keys would be added to it.
            field->clear();
            QTest::keyClicks(field, QString::fromLatin1(text));
        }
        camera_.shoot(QStringLiteral("wizard-mail-changes"), wizard);
        wizard.CancelBtn->click();
    });
    windows_.MainForm->AutoTask->trigger();
    driver_.expectAllWindowsShown("the change mail option");
    driver_.expectNoMessages("the change mail option");
}
