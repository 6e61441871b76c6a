/*
 * Checks saving a record under a name that may already be taken, and the text by which a list
 * tells such records apart. The parameterized cases fill a fresh database, save once under a name
 * with a choice of refusing or replacing, and compare the outcome, the returned id and the whole
 * table. Two plain tests cover the checks made before the database is touched and the list
 * entries.
 */
#include "TestFolder.h"

#include "confdb/NamedSave.h"
#include "confdb/RecordEntries.h"
#include "confdb/RecordOperations.h"

#include <gtest/gtest.h>

namespace {

// "id=name:text:picture" of every row, by id.
QByteArray Rows(const TestFolder &folder)
{
    // A row without a picture shows "-", as in "2=core:new:-". Without ifnull the NULL would make
    // the whole joined string NULL, and group_concat would leave that row out. The inner select
    // puts the rows in id order for the concatenation.
    return RawDb(folder.dbPath("ConfDB"))
        .scalar("select group_concat(id || '=' || RecordName || ':' || ConfText || ':' || ifnull(TpMap, '-'), '|') "
                "from (select * from ConfigRecord order by id)");
}

struct NamedSaveCase {
    const char *label;
    QList<QByteArray> before;  // names saved first, each with the text "old" and the picture "P"
    QByteArray name;
    SameName sameName;
    SaveOutcome outcome;
    // After Saved, the id of the row added or replaced; after NameTaken, the id of the row that
    // already holds the name.
    qint64 id;
    QByteArray rows;
};

void PrintTo(const NamedSaveCase &c, std::ostream *out)
{
    *out << c.label;
}

class NamedSaves : public ::testing::TestWithParam<NamedSaveCase> {};

TEST_P(NamedSaves, AddANewNameAndRefuseOrReplaceATakenOne)
{
    const NamedSaveCase &c = GetParam();
    TestFolder folder;
    // This save adds a row even when the name exists, so {"core", "core"} gives two rows with ids
    // 1 and 2.
    for (const QByteArray &name : c.before)
        ASSERT_EQ(SaveConfigRecordWithPicture(folder.path(), name, "old", "P").outcome, SaveOutcome::Saved);

    // No picture is passed, so a replaced row must go from "P" to "-": replacing does not keep the
    // old picture.
    const SaveResult result = SaveConfigRecordUnderName(folder.path(), c.name, "new", {}, c.sameName);

    EXPECT_EQ(result.outcome, c.outcome) << result.detail.toStdString();
    EXPECT_EQ(result.id, c.id);
    EXPECT_EQ(Rows(folder), c.rows);
}

// In TakenRefused the name belongs to row 2, so id 2 comes back and both rows keep their old text.
// With "core" stored twice, only row 1 changes and row 2 stays as it was. The stored names "co%"
// and "c_re" would both match "core" as LIKE patterns; getting the new id 3 under Refuse shows
// that they are not used as such.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamedSaves,
    ::testing::Values(
        NamedSaveCase{"NewNameRefusing", {"edge"}, "core", SameName::Refuse, SaveOutcome::Saved, 2,
                      "1=edge:old:P|2=core:new:-"},
        NamedSaveCase{"NewNameReplacing", {"edge"}, "core", SameName::Replace, SaveOutcome::Saved, 2,
                      "1=edge:old:P|2=core:new:-"},
        NamedSaveCase{"TakenRefused", {"edge", "core"}, "core", SameName::Refuse, SaveOutcome::NameTaken, 2,
                      "1=edge:old:P|2=core:old:P"},
        NamedSaveCase{"TakenReplacedKeepingItsId", {"core", "edge"}, "core", SameName::Replace, SaveOutcome::Saved, 1,
                      "1=core:new:-|2=edge:old:P"},
        NamedSaveCase{"OfSeveralTheFirstStoredIsReplaced", {"core", "core"}, "core", SameName::Replace,
                      SaveOutcome::Saved, 1, "1=core:new:-|2=core:old:P"},
        NamedSaveCase{"NameByItsBytesNotAPattern", {"co%", "c_re"}, "core", SameName::Refuse, SaveOutcome::Saved, 3,
                      "1=co%:old:P|2=c_re:old:P|3=core:new:-"}),
    [](const auto &info) { return std::string(info.param.label); });

// The first call has both text and name empty and reports the text, which fixes the order of the
// two checks. Neither refused save may create the ConfDB folder.
TEST(NamedSaveChecks, ComeBeforeTheDatabaseAsForAnyOtherSave)
{
    TestFolder folder(TestFolder::Bare);
    EXPECT_EQ(SaveConfigRecordUnderName(folder.path(), "", "", {}, SameName::Refuse).outcome, SaveOutcome::EmptyText);
    EXPECT_EQ(SaveConfigRecordUnderName(folder.path(), "", "t", {}, SameName::Refuse).outcome, SaveOutcome::EmptyName);
    EXPECT_FALSE(folder.exists("ConfDB"));
    // An empty file left by a crash is made whole, not taken for a database without its table.
    folder.write("ConfDB/ConfDB.db", {});
    // Replace with nothing to replace simply adds the record.
    EXPECT_EQ(SaveConfigRecordUnderName(folder.path(), "n", "t", {}, SameName::Replace).outcome, SaveOutcome::Saved);
    EXPECT_EQ(RawDb(folder.dbPath("ConfDB")).scalar("select ConfText from ConfigRecord"), "t");
}

TEST(RecordEntries, ANameSharedInTheListShowsItsIdAndSize)
{
    const QList<QByteArray> names{"core", "edge", "core", "caf\xC3\xA9 %2"};
    // One count for each position, in the order of the list: "core" stands at the first and third
    // places, so both get 2.
    EXPECT_EQ(NameSharing(names), (QList<int>{2, 1, 2, 1}));
    EXPECT_EQ(RecordEntryText("core", 7, 1234, true), "core (id 7, 1234 bytes)");
    EXPECT_EQ(RecordEntryText("edge", 8, 10, false), "edge");
    // The "%2" in the name must come through as it stands; filling the id and size in by chained
    // QString::arg calls after the name would overwrite it.
    EXPECT_EQ(RecordEntryText("caf\xC3\xA9 %2", 9, 5, true), QString::fromUtf8("caf\xC3\xA9 %2 (id 9, 5 bytes)"));
}

} // namespace
