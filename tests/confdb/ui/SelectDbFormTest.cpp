/*
 * Drives the database picker from its list to the record dialog that follows it. The mode set on
 * the picker decides whether that is the load or the delete dialog, and Ok, Enter or a double
 * click goes on to it. Showings are answered by functions queued in modal.answers, so a test
 * queues them before it calls ShowModal(). SetUp() puts the record core in ConfDB and one backup
 * in R1; the entries read from the record dialog therefore tell which database was opened.
 */
#include "RecordUiTesting.h"

#include "confdb/RecordOperations.h"
#include "confdb/ui/DelRecordForm.h"
#include "confdb/ui/LoadConfForm.h"
#include "confdb/ui/SelectDbForm.h"

#include <QPushButton>

namespace {

using PickMode = TSelectDbForm::PickMode;

class SelectDbFormTest : public RecordUiTest {
protected:
    void SetUp() override
    {
        // Runs after the picker has been constructed, so these databases can be listed only if the
        // picker reads the folder when it is shown.
        ASSERT_EQ(SaveConfigRecord(folder.path(), "core", "hostname R1", {}).outcome, SaveOutcome::Saved);
        // A fatal failure inside a helper returns only from that helper; the macro makes SetUp()
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(folder.createBackupDb("R1"));
        ASSERT_NO_FATAL_FAILURE(folder.addBackup("R1", "Backup_2026-12-15 14:03:07", "from the device"));
    }

    QListWidget &databases() { return Find<QListWidget>(picker, "LoadDbBox"); }

    // Answers the picker's showing with `pick`, and the record dialog's by taking its list.
    void answerPickerWith(std::function<void()> pick)
    {
        // The dialog is really shown because clicks and keys need a visible widget. pick is
        // captured by value, as the function runs only later, in ShowModal(). The result is
        // whatever pick left in the dialog.
        modal.answers.push_back([this, pick](QDialog &shown) {
            shown.show();
            pick();
            return shown.result();
        });
        // Used only if the picker goes on to a record dialog. It copies the entries while that
        // dialog is being shown and returns Rejected, so nothing is loaded or deleted.
        modal.answers.push_back([this](QDialog &shown) {
            recordsShown = Entries(Find<QListWidget>(shown, "LoadConfBox"));
            return static_cast<int>(QDialog::Rejected);
        });
    }

    TLoadConfForm loadConfForm{workspace()};
    TDelRecordForm delRecordForm{workspace()};
    // Declared after the two record dialogs because it is handed both, and members are constructed
    // in the order of declaration.
    TSelectDbForm picker{loadConfForm, delRecordForm, folder.path()};
    // Also stays empty when no record dialog was shown, so tests that expect it empty check
    // modal.shown or the messages too.
    QStringList recordsShown;
};

TEST_F(SelectDbFormTest, HasItsCaptionSizeAndControls)
{
    EXPECT_EQ(picker.windowTitle(), "Select a Configuration Database");
    EXPECT_EQ(picker.size(), QSize(340, 367));
    EXPECT_EQ(databases().selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(Find<QPushButton>(picker, "Ok").text(), "&Ok");
    EXPECT_EQ(Find<QPushButton>(picker, "Cancel").text(), "&Cancel");
}

// R2.old.db appears as R2 and notes.txt not at all. ConfDB and confdb are two entries, which needs
// a file system that tells upper from lower case.
TEST_F(SelectDbFormTest, ShowingListsEachDatabaseByItsNameBeforeTheFirstDot)
{
    folder.write("ConfDB/confdb.db", {});
    folder.write("ConfDB/R2.old.db", {});
    folder.write("ConfDB/notes.txt", {});
    picker.ShowModal();

    QStringList listed = Entries(databases());
    // Sorted so that the test does not depend on the list's own order; capitals come before small
    // letters, which puts confdb last.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"ConfDB", "R1", "R2", "confdb"}));
    EXPECT_EQ(modal.shown, QStringList{"TSelectDbForm"});
}

TEST_F(SelectDbFormTest, EachShowingRefillsTheListWithTheFirstDatabaseChosen)
{
    picker.ShowModal();
    picker.show();
    ClickEntry(databases(), "R1");
    folder.write("ConfDB/R3.db", {});
    picker.ShowModal();

    // ConfDB, R1 and the new R3. Entries left from the first showing would make it five.
    EXPECT_EQ(databases().count(), 3);
    ASSERT_EQ(databases().selectedItems().size(), 1);
    EXPECT_EQ(databases().selectedItems().front(), databases().item(0));
    // Qt keeps the current row apart from the selection, so both are checked to have left R1 or to
    // stand on the first row.
    EXPECT_EQ(databases().currentRow(), 0);
}

TEST_F(SelectDbFormTest, TheEntryKeysMakeCurrentIsTheChosenOne)
{
    picker.ShowModal();
    picker.show();
    databases().setFocus();
    // End moves the current row, and the selection has to follow it, since the selection is what
    // counts as the choice.
    QTest::keyClick(&databases(), Qt::Key_End);

    ASSERT_EQ(databases().selectedItems().size(), 1);
    EXPECT_EQ(databases().selectedItems().front(), databases().item(databases().count() - 1));
}

// Enter in the picker, where a key press reaches the dialog.
struct EnterCase {
    const char *label;
    bool clearChoice;
    // Class names of the dialogs in the order they were shown.
    QStringList shown;
    QStringList messages;
};

void PrintTo(const EnterCase &c, std::ostream *out)
{
    *out << c.label;
}

class EnterInThePicker : public SelectDbFormTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterInThePicker, ActsOnTheDatabaseShownChosenOrSaysNoneIs)
{
    picker.setMode(PickMode::Load);
    QString first;
    answerPickerWith([this, &first] {
        // The order of the list is not assumed: the test notes which database comes first and
        // derives the expected records from it, the backup for R1 and core for ConfDB.
        first = databases().item(0)->text();
        // clearSelection() leaves the current row where it was, so this case fails if Enter goes
        // by the current row instead of the selection.
        if (GetParam().clearChoice)
            databases().clearSelection();
        databases().setFocus();
        QTest::keyClick(&databases(), Qt::Key_Return);
    });
    picker.ShowModal();

    EXPECT_EQ(modal.shown, GetParam().shown);
    EXPECT_EQ(capture.messages, GetParam().messages);
    if (!GetParam().clearChoice) {
        EXPECT_EQ(recordsShown, first == "R1" ? QStringList{"Backup_2026-12-15 14:03:07"} : QStringList{"core"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, EnterInThePicker,
    ::testing::Values(EnterCase{"FirstDatabaseAsShown", false, {"TSelectDbForm", "TLoadConfForm"}, {}},
                      EnterCase{"NothingChosen", true, {"TSelectDbForm"}, {"Please select a configuration database!"}}),
    [](const auto &info) { return std::string(info.param.label); });

struct PickCase {
    const char *label;
    PickMode mode;
    const char *recordDialog;
};

class PickModes : public SelectDbFormTest, public ::testing::WithParamInterface<PickCase> {};

// Clicks R1 by name instead of relying on the first entry, so the backup in the record dialog
// proves that the clicked database was passed on.
TEST_P(PickModes, OkClosesThePickerAndShowsTheRecordDialogOfTheModeOnTheChosenDatabase)
{
    picker.setMode(GetParam().mode);
    answerPickerWith([this] {
        ClickEntry(databases(), "R1");
        QTest::mouseClick(&Find<QPushButton>(picker, "Ok"), Qt::LeftButton);
    });
    picker.ShowModal();

    EXPECT_EQ(modal.shown, (QStringList{"TSelectDbForm", GetParam().recordDialog}));
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(recordsShown, QStringList{"Backup_2026-12-15 14:03:07"});
}

TEST_P(PickModes, DoubleClickPicksLikeOk)
{
    picker.setMode(GetParam().mode);
    answerPickerWith([this] { DoubleClickEntry(databases(), "ConfDB"); });
    picker.ShowModal();

    EXPECT_EQ(modal.shown, (QStringList{"TSelectDbForm", GetParam().recordDialog}));
    EXPECT_EQ(recordsShown, QStringList{"core"});
}

// Differs from Enter: with nothing selected, Enter gives a message and stays with the picker,
// while OkClick() goes on to a record dialog with no entries and no message.
TEST_P(PickModes, OkWithoutAChoiceShowsTheRecordDialogWithAnEmptyList)
{
    picker.setMode(GetParam().mode);
    answerPickerWith([this] {
        databases().clearSelection();
        picker.OkClick();
    });
    picker.ShowModal();

    EXPECT_EQ(modal.shown, (QStringList{"TSelectDbForm", GetParam().recordDialog}));
    EXPECT_TRUE(recordsShown.isEmpty());
    EXPECT_TRUE(capture.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Modes, PickModes,
                         ::testing::Values(PickCase{"Load", PickMode::Load, "TLoadConfForm"},
                                           PickCase{"Delete", PickMode::Delete, "TDelRecordForm"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(SelectDbFormTest, ModeLastsUntilTheNextCommandSetsIt)
{
    picker.setMode(PickMode::Delete);
    // Each call queues two answers, one for the picker and one for the record dialog. setMode() is
    // not called again before the second round, which must still end in the delete dialog.
    answerPickerWith([this] { picker.OkClick(); });
    picker.ShowModal();
    answerPickerWith([this] { picker.OkClick(); });
    picker.ShowModal();

    EXPECT_EQ(picker.mode(), PickMode::Delete);
    EXPECT_EQ(modal.shown, (QStringList{"TSelectDbForm", "TDelRecordForm", "TSelectDbForm", "TDelRecordForm"}));
}

// The entry R7 stands for R7.old.db, but choosing it addresses R7.db. Opening that must fail
// without creating it, which SQLite can do for a missing file, and must leave the existing file as
// it was.
TEST_F(SelectDbFormTest, AFileWithDotsAddressesTheDatabaseOfItsFirstNameWhichIsNotThere)
{
    folder.write("ConfDB/R7.old.db", "not read");
    picker.setMode(PickMode::Load);
    answerPickerWith([this] { DoubleClickEntry(databases(), "R7"); });
    picker.ShowModal();

    EXPECT_TRUE(recordsShown.isEmpty());
    EXPECT_EQ(capture.messages, QStringList{"Configuration database does not exit or an error occured!"});
    EXPECT_FALSE(folder.exists("ConfDB/R7.db"));
    EXPECT_EQ(folder.read("ConfDB/R7.old.db"), "not read");
}

TEST_F(SelectDbFormTest, CancelShowsNoRecordDialog)
{
    // Queues a single answer of its own, because no record dialog may follow a Cancel.
    modal.answers.push_back([this](QDialog &shown) {
        shown.show();
        QTest::mouseClick(&Find<QPushButton>(picker, "Cancel"), Qt::LeftButton);
        return shown.result();
    });
    picker.ShowModal();

    EXPECT_EQ(modal.shown, QStringList{"TSelectDbForm"});
    EXPECT_FALSE(picker.isVisible());
}

} // namespace
