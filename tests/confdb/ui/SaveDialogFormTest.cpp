/*
 * Drives the save dialog through its own widgets and checks what a save leaves behind: the
 * message, whether the dialog closed, and the rows in the database ConfDB. The fixtures show the
 * dialog before each test body; save() then fills the configuration pane and the name and clicks
 * Ok. storedRows() and storedPicture() read the database with SQL of their own, so the dialog's
 * code is not checked against itself. A test sets topologyFile and queues replies in
 * questions.answers before the click that uses them, and reads capture.messages and
 * questions.asked after it.
 */
#include "RecordUiTesting.h"

#include "confdb/RecordOperations.h"
#include "confdb/ui/SaveDialogForm.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class SaveDialogFormTest : public RecordUiTest {
protected:
    // Shown up front, so that a later isVisible() of false means the dialog was closed by the
    // test's action.
    SaveDialogFormTest() { dialog.show(); }

    void save(const QString &paneText, const QString &name)
    {
        // A save that succeeds closes the dialog, which is why tests that save twice call show()
        // in between.
        pane.setConfigurationText(paneText);
        Find<QLineEdit>(dialog, "ConfRecordName").setText(name);
        QTest::mouseClick(&Find<QPushButton>(dialog, "Ok"), Qt::LeftButton);
    }

    // Name and text of every row of ConfigRecord, in insertion order.
    QByteArray storedRows() const
    {
        // The subquery sorts because group_concat has no order of its own. A row with a null name
        // or text would drop out, as || with null gives null; with no rows the tests expect an
        // empty result.
        return RawDb(folder.dbPath("ConfDB"))
            .scalar("select group_concat(RecordName || '=' || ConfText, '|') from (select * from ConfigRecord order by id)");
    }

    QByteArray storedPicture(const char *name) const
    {
        // hex() turns the picture into plain digits, so zero bytes in a JPEG cannot cut the value
        // short on its way through a text result.
        const auto query = QByteArray("select hex(TpMap) from ConfigRecord where RecordName = '") + name + "'";
        return QByteArray::fromHex(RawDb(folder.dbPath("ConfDB")).scalar(query.constData()));
    }

    // Built after the base class, whose workspace() it needs, and before the constructor body that
    // shows it.
    TSaveDialogForm dialog{workspace()};
};

TEST_F(SaveDialogFormTest, HasItsCaptionSizeAndControls)
{
    EXPECT_EQ(dialog.windowTitle(), "Save to Configuration Database");
    EXPECT_EQ(dialog.size(), QSize(338, 123));
    EXPECT_EQ(Find<QGroupBox>(dialog, "NameGrp").title(), "Select a record name");
    EXPECT_EQ(Find<QPushButton>(dialog, "Ok").text(), "&Ok");
    EXPECT_EQ(Find<QPushButton>(dialog, "Cancel").text(), "&Cancel");
}

struct SaveCase {
    const char *label;
    const char *paneText;
    const char *typedName;
    const char *message;
    bool closes;
    // In the format of storedRows(), name=text; empty where nothing may be stored.
    const char *storedRows;
};

class SaveCases : public SaveDialogFormTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveCases, ChecksThePaneFirstThenTheNameAndStoresAsTyped)
{
    const SaveCase &c = GetParam();
    save(QString::fromUtf8(c.paneText), QString::fromUtf8(c.typedName));

    // Comparing the whole list also proves that there was just one message.
    EXPECT_EQ(capture.messages, QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(dialog.isVisible(), !c.closes);
    EXPECT_EQ(storedRows(), c.storedRows);
}

// The first row breaks both rules and expects only the pane's message, which fixes the order of
// the checks. Three blanks count as a name and are not trimmed: with the blank on either side, the
// message has five in a row. The quote in the fifth row would end an SQL literal if the name were
// pasted into a statement.
INSTANTIATE_TEST_SUITE_P(
    Inputs, SaveCases,
    ::testing::Values(
        SaveCase{"PaneAndNameEmpty", "", "", "Configuration document null or error!", false, ""},
        SaveCase{"PaneEmpty", "", "core", "Configuration document null or error!", false, ""},
        SaveCase{"NameEmpty", "hostname R1", "", "Configuration record name null or error!", false, ""},
        SaveCase{"NameOfBlanks", "hostname R1", "   ", "Configuration record     has been saved!", true,
                 "   =hostname R1"},
        SaveCase{"Plain", "hostname R1\ninterface Gi0/1", "core", "Configuration record core has been saved!", true,
                 "core=hostname R1\ninterface Gi0/1"},
        SaveCase{"QuotesAndPercent", "hostname R1", "it's \"core\" 100%_", 
                 "Configuration record it's \"core\" 100%_ has been saved!", true, "it's \"core\" 100%_=hostname R1"},
        SaveCase{"NotAscii", "description Zürich", "Zürich", "Configuration record Zürich has been saved!", true,
                 "Zürich=description Zürich"}),
    [](const auto &info) { return std::string(info.param.label); });

struct SameNameCase {
    const char *label;
    int answer;  // 0: No, 1: Yes
    bool closes;
    const char *storedRows;
    // A list, since the answer No must leave no message at all.
    QStringList messages;
};

// GoogleTest finds this by argument type when it prints a parameter; without it, it would dump the
// raw bytes of the struct.
void PrintTo(const SameNameCase &c, std::ostream *out)
{
    *out << c.label;
}

class SavingUnderATakenName : public SaveDialogFormTest, public ::testing::WithParamInterface<SameNameCase> {};

TEST_P(SavingUnderATakenName, AsksAndReplacesThatRecordKeepingItsIdOrStaysOpen)
{
    topologyFile = pictureFile("lan.jpg", JpegOf(Qt::red));
    save("first", "core");
    topologyFile.clear();
    // Drops the message of the first save, so that the list compared below belongs to the second
    // alone.
    capture.messages.clear();
    dialog.show();
    const int answer = GetParam().answer;
    // Queued before the save because the question comes up while the click on Ok is still being
    // handled.
    questions.answers.push_back([answer](const QStringList &) { return answer; });
    save("second", "core");

    EXPECT_EQ(questions.asked, QStringList{"Configuration record core already exists: replace it?"});
    // The order of the buttons gives the answers their meaning: index 0 is No, 1 is Yes. The inner
    // parentheses keep the macro from splitting its arguments at the comma, which braces do not
    // prevent.
    EXPECT_EQ(questions.offered, QList<QStringList>{(QStringList{"&No", "&Yes"})});
    EXPECT_EQ(dialog.isVisible(), !GetParam().closes);
    EXPECT_EQ(storedRows(), GetParam().storedRows);
    // One id, still 1, for both answers: the second save adds no row beside the first.
    EXPECT_EQ(RawDb(folder.dbPath("ConfDB")).scalar("select group_concat(id) from ConfigRecord"), "1");
    EXPECT_EQ(capture.messages, GetParam().messages);
    EXPECT_EQ(Find<QLineEdit>(dialog, "ConfRecordName").text(), "core");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SavingUnderATakenName,
    ::testing::Values(SameNameCase{"No", 0, false, "core=first", {}},
                      SameNameCase{"Yes", 1, true, "core=second", {"Configuration record core has been saved!"}}),
    [](const auto &info) { return std::string(info.param.label); });

// The first save stores a picture and the second has none. After Yes the column must be null, not
// still hold the red picture beside the new text.
TEST_F(SaveDialogFormTest, ReplacingTakesThePictureOfTheSaveToo)
{
    topologyFile = pictureFile("lan.jpg", JpegOf(Qt::red));
    save("first", "core");
    topologyFile.clear();
    dialog.show();
    questions.answers.push_back([](const QStringList &) { return 1; });
    save("second", "core");

    EXPECT_EQ(RawDb(folder.dbPath("ConfDB")).scalar("select count(*) from ConfigRecord where TpMap is null"), "1");
}

TEST_F(SaveDialogFormTest, StoresTheBytesOfTheTopologyFile)
{
    const QByteArray jpeg = JpegOf(Qt::red);
    topologyFile = pictureFile("lan.jpg", jpeg);
    save("hostname R1", "with picture");

    // Equal byte for byte, so the file is stored as it is and not decoded and encoded again.
    EXPECT_EQ(storedPicture("with picture"), jpeg);
}

// Covers an empty topologyFile, then a path where no file exists. Neither stops the save; both
// rows get null. The second save leaves the pane alone, so its row repeats the text of the first.
TEST_F(SaveDialogFormTest, WithoutATopologyFileOrWithAnUnreadableOneStoresNoPicture)
{
    save("hostname R1", "never opened");
    topologyFile = scratch.filePath("gone.jpg");
    dialog.show();
    Find<QLineEdit>(dialog, "ConfRecordName").setText("file gone");
    QTest::mouseClick(&Find<QPushButton>(dialog, "Ok"), Qt::LeftButton);

    EXPECT_EQ(storedRows(), "never opened=hostname R1|file gone=hostname R1");
    EXPECT_EQ(RawDb(folder.dbPath("ConfDB")).scalar("select count(*) from ConfigRecord where TpMap is null"), "2");
}

TEST_F(SaveDialogFormTest, CancelClosesWithoutSaving)
{
    pane.setConfigurationText("hostname R1");
    Find<QLineEdit>(dialog, "ConfRecordName").setText("core");
    QTest::mouseClick(&Find<QPushButton>(dialog, "Cancel"), Qt::LeftButton);

    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(storedRows(), "");
    EXPECT_TRUE(capture.messages.isEmpty());
}

TEST_F(SaveDialogFormTest, ShowModalGoesThroughTheModalShowing)
{
    // The constructor has already shown the dialog; it is hidden so that ShowModal() starts from a
    // closed one.
    dialog.hide();
    dialog.ShowModal();
    EXPECT_EQ(modal.shown, QStringList{"TSaveDialogForm"});
}

// Has its own fixture because the base class must be given TestFolder::Bare, which
// SaveDialogFormTest does not pass on.
class SaveWithoutDatabaseFolder : public RecordUiTest {
protected:
    SaveWithoutDatabaseFolder() : RecordUiTest(TestFolder::Bare) { dialog.show(); }
    TSaveDialogForm dialog{workspace()};
};

// A file where the folder ConfDB belongs: no database can be made.
TEST_F(SaveWithoutDatabaseFolder, TellsTheDatabaseCannotBeOpenedAndStaysOpen)
{
    folder.write("ConfDB", "not a folder");
    pane.setConfigurationText("hostname R1");
    Find<QLineEdit>(dialog, "ConfRecordName").setText("core");
    dialog.OkClick();

    EXPECT_EQ(capture.messages, QStringList{"Configuration database does not exit or an error occured!"});
    EXPECT_TRUE(dialog.isVisible());
}

// An empty ConfDB.db, as a crash or a full disk leaves it, is made whole by
// the save instead of failing every save after it.
TEST_F(SaveWithoutDatabaseFolder, DefaultDatabaseWithoutItsTableIsMadeWholeAndTakesTheRecord)
{
    // SQLite takes a file of zero bytes for a valid database without tables, so the missing table
    // shows only when it is used.
    folder.write("ConfDB/ConfDB.db", {});
    pane.setConfigurationText("hostname R1");
    Find<QLineEdit>(dialog, "ConfRecordName").setText("core");
    dialog.OkClick();

    EXPECT_EQ(capture.messages, QStringList{"Configuration record core has been saved!"});
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(RawDb(folder.dbPath("ConfDB")).scalar("select ConfText from ConfigRecord"), "hostname R1");
}

} // namespace
