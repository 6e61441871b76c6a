/*
 * Runs SearchDatabases on real database files in a test folder and compares the rows, the way the
 * search ended and the files left behind. The fixture's save() fills the default database ConfDB,
 * while the folder's helpers make the backup databases, which keep their records in another table.
 * The tests cover the order of rows, databases that stop the search, the limit on rows, a file cut
 * short and a very large record. The last two carry a hit on to LoadSearchResult, which needs the
 * row's database and id together to find the record again.
 */
#include "LoadedText.h"
#include "TestFolder.h"

#include "confdb/RecordOperations.h"
#include "search/SearchDatabases.h"
#include "search/SearchMessages.h"
#include "search/LoadSearchResult.h"

#include <QFile>

#include <gtest/gtest.h>

// Beside SRTable, so that the comparisons of the tests find them.
bool operator==(const SRTable &a, const SRTable &b)
{
    // Id and Bytes take no part, so expected rows can be written without them; the test that opens
    // hits by id checks those two itself.
    return a.Database == b.Database && a.Record == b.Record && a.Brief == b.Brief && a.Line == b.Line;
}

void PrintTo(const SRTable &row, std::ostream *out)
{
    *out << row.Database.toStdString() << '|' << row.Record.toStdString() << '|' << row.Line << '|'
         << row.Brief.toStdString();
}

namespace {

class SearchDatabasesTest : public ::testing::Test {
protected:
    // Saving under a name already used adds a second record instead of replacing the first; the
    // tests on row order and on opening by id need this. A failed assertion leaves only this
    // helper, and the test goes on.
    void save(const QByteArray &name, const QByteArray &text)
    {
        ASSERT_EQ(SaveConfigRecord(folder.path(), name, text, {}).outcome, SaveOutcome::Saved);
    }

    SearchResult search(const QStringList &databases, const QByteArray &keyword, bool caseSensitive = true)
    {
        return SearchDatabases(folder.path(), {databases, keyword, caseSensitive});
    }

    TestFolder folder;
};

TEST_F(SearchDatabasesTest, RowsComeByDatabaseInRequestOrderThenRecordThenLine)
{
    save("core", "hostname core\ninterface Gi0/1\n shutdown\ninterface Gi0/2");
    save("edge", "interface Vlan1");
    // The second core is saved after edge, so its row comes last: records follow the order they
    // were saved in, not their names.
    save("core", "interface Gi9/9");
    folder.createBackupDb("R1");
    folder.addBackup("R1", "core", "\ninterface Te1/1");

    // R1 is asked for first and so leads the rows, although ConfDB is the default database.
    const SearchResult result = search({"R1", "ConfDB"}, "interface");

    EXPECT_EQ(result.end, SearchEnd::Completed);
    EXPECT_EQ(result.rows, (QList<SRTable>{{"R1.db", "core", "interface Te1/1", 2},
                                           {"ConfDB.db", "core", "interface Gi0/1", 2},
                                           {"ConfDB.db", "core", "interface Gi0/2", 4},
                                           {"ConfDB.db", "edge", "interface Vlan1", 1},
                                           {"ConfDB.db", "core", "interface Gi9/9", 1}}));
}

TEST_F(SearchDatabasesTest, DefaultDatabaseIsReadThroughConfigRecordAndConfdbThroughBackupData)
{
    save("saved", "match in ConfigRecord");
    // Gives the default database's own file a BackupData table as well. Its matching row must stay
    // out of the result, because the name ConfDB selects ConfigRecord, while confdb, differing
    // only in case, counts as a backup database.
    folder.createBackupDb("ConfDB");
    folder.addBackup("ConfDB", "Backup_hidden", "match in BackupData");
    folder.createBackupDb("confdb");
    folder.addBackup("confdb", "Backup_1", "match in confdb");

    const SearchResult result = search({"ConfDB", "confdb"}, "match");

    EXPECT_EQ(result.end, SearchEnd::Completed);
    EXPECT_EQ(result.rows, (QList<SRTable>{{"ConfDB.db", "saved", "match in ConfigRecord", 1},
                                           {"confdb.db", "Backup_1", "match in confdb", 1}}));
}

TEST_F(SearchDatabasesTest, NothingToFindEndsCompletedWithoutRows)
{
    save("core", "interface Gi0/1");
    EXPECT_TRUE(search({}, "interface").rows.isEmpty());
    // An empty keyword matches no line, rather than each of them, and is not an error.
    const SearchResult emptyKeyword = search({"ConfDB"}, "");
    EXPECT_EQ(emptyKeyword.end, SearchEnd::Completed);
    EXPECT_TRUE(emptyKeyword.rows.isEmpty());
    EXPECT_TRUE(search({"ConfDB"}, "vlan").rows.isEmpty());
}

class UnsearchableDatabase : public SearchDatabasesTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(UnsearchableDatabase, StopsThereKeepingTheRowsFoundBefore)
{
    save("core", "interface Gi0/1");
    folder.createBackupDb("R2");
    // R2 holds a matching line and is searched after Bad, so its absence from the rows shows that
    // the search did not go on.
    folder.addBackup("R2", "after", "interface Te1/1");
    const std::string kind = GetParam();
    if (kind == "NotADatabase")
        folder.write("ConfDB/Bad.db", QByteArray("garbage ").repeated(1000));
    else if (kind == "EmptyFile")
        folder.write("ConfDB/Bad.db", "");
    else if (kind == "Folder")
        QDir(folder.path()).mkpath("ConfDB/Bad.db");
    // Missing takes none of the branches above, so here existed is false and the search must leave
    // it so. For the other kinds the content read here must be unchanged afterwards.
    const bool existed = folder.exists("ConfDB/Bad.db");
    const QByteArray before = folder.read("ConfDB/Bad.db");

    const SearchResult result = search({"ConfDB", "Bad", "R2"}, "interface");

    EXPECT_EQ(result.end, SearchEnd::StoppedAtDatabase);
    EXPECT_EQ(result.stoppedDatabase, "Bad.db");
    EXPECT_FALSE(result.detail.isEmpty());
    EXPECT_TRUE(SearchEndNotice(result).value_or("").startsWith(
        "Database Bad.db can not be searched, the search stopped there! "));
    EXPECT_EQ(result.rows, (QList<SRTable>{{"ConfDB.db", "core", "interface Gi0/1", 1}}));
    EXPECT_EQ(folder.exists("ConfDB/Bad.db"), existed) << "a search makes no file";
    EXPECT_EQ(folder.read("ConfDB/Bad.db"), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnsearchableDatabase, ::testing::Values("Missing", "NotADatabase", "EmptyFile", "Folder"));

struct LimitCase {
    const char *title;
    int matchingLines;
    SearchEnd end;
};

std::ostream &operator<<(std::ostream &out, const LimitCase &c) { return out << c.title; }

class ResultLimit : public SearchDatabasesTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ResultLimit, KeepsTheFirstMaxSearchResultsAndSaysWhenMoreMatch)
{
    const int lines = GetParam().matchingLines;
    QByteArray first, second;
    // All matches but one go into the first record. With exactly MaxSearchResults matches the last
    // row is the one from second; with one more, first alone fills the list and the match in
    // second is the one cut off.
    for (int i = 1; i <= lines - 1; ++i)
        first += "hit " + QByteArray::number(i) + "\n";
    second = "no\nhit last\n";
    save("first", first);
    save("second", second);

    const SearchResult result = search({"ConfDB"}, "hit");

    EXPECT_EQ(result.end, GetParam().end);
    ASSERT_EQ(result.rows.size(), std::min(lines, MaxSearchResults));
    EXPECT_EQ(result.rows.first(), (SRTable{"ConfDB.db", "first", "hit 1", 1}));
    if (lines <= MaxSearchResults)
        EXPECT_EQ(result.rows.last(), (SRTable{"ConfDB.db", "second", "hit last", 2}));
    else
        EXPECT_EQ(result.rows.last().Record, "first");
}

INSTANTIATE_TEST_SUITE_P(Counts, ResultLimit,
                         ::testing::Values(LimitCase{"Exactly", MaxSearchResults, SearchEnd::Completed},
                                           LimitCase{"OneMore", MaxSearchResults + 1, SearchEnd::ListCut}),
                         [](const auto &info) { return std::string(info.param.title); });

QByteArray RecordText(int record)
{
    QByteArray text;
    for (int line = 1; line <= 300; ++line)
        text += "record " + QByteArray::number(record) + " line " + QByteArray::number(line) +
                (line == 150 ? " needle\n" : " hay\n");
    return text;
}

TEST_F(SearchDatabasesTest, TruncatedDatabaseStopsWithOnlyTrueRows)
{
    constexpr int records = 60;
    folder.createBackupDb("R1");
    {
        // Lives in a block of its own, so that this handle is gone before the file is cut in half
        // below.
        RawDb db(folder.dbPath("R1"));
        for (int record = 0; record < records; ++record)
            db.insertBackup("rec" + QByteArray::number(record), RecordText(record));
    }
    QFile file(folder.dbPath("R1"));
    ASSERT_TRUE(file.resize(file.size() / 2));

    const SearchResult result = search({"R1"}, "needle", false);

    EXPECT_EQ(result.end, SearchEnd::StoppedAtDatabase);
    // How many records can still be read from the half file is left open. What counts is that the
    // rows found are the first records in order, each with its right text and line, and that the
    // loss is reported as a stop.
    EXPECT_LT(result.rows.size(), records);
    for (qsizetype i = 0; i < result.rows.size(); ++i)
        EXPECT_EQ(result.rows[i], (SRTable{"R1.db", "rec" + QByteArray::number(i),
                                           "record " + QByteArray::number(i) + " line 150 needle", 150}));
}

TEST_F(SearchDatabasesTest, FiftyMegabyteRecordGivesTheRightLineNumber)
{
    QByteArray text;
    // The 100 spare bytes hold the last line, so the text is not moved while it grows.
    text.reserve(50 * 1024 * 1024 + 100);
    const QByteArray line = QByteArray(98, 'x') + "\r\n";
    int lines = 0;
    while (text.size() < 50 * 1024 * 1024) {
        text += line;
        ++lines;
    }
    text += "Interface Last";
    save("big", text);

    // The exact spelling is searched with the case rule and capitals without it, so both ways of
    // comparing have to count the lines of the large record.
    for (const bool caseSensitive : {true, false}) {
        const SearchResult result = search({"ConfDB"}, caseSensitive ? "Interface" : "INTERFACE", caseSensitive);
        EXPECT_EQ(result.rows, (QList<SRTable>{{"ConfDB.db", "big", "Interface Last", lines + 1}}));
    }
}

TEST_F(SearchDatabasesTest, HitOpensItsOwnRecordByIdThroughTheTableOfItsDatabaseFile)
{
    save("core", "interface Gi0/1");
    save("core", "interface Gi0/2 of the later core");
    folder.createBackupDb("R1");
    folder.addBackup("R1", "core", "backup interface");

    // Ids start again in each database file: the first core and the backup both have id 1, and the
    // two cores share a name. Only database and id together tell the three hits apart.
    const SearchResult result = search({"ConfDB", "R1"}, "interface");
    ASSERT_EQ(result.rows.size(), 3);
    QStringList opened;
    for (const SRTable &row : result.rows)
        opened << QStringLiteral("%1 %2 %3:").arg(row.Database).arg(row.Id).arg(row.Bytes) +
                      QString::fromUtf8(LoadedText(LoadSearchResult(folder.path(), row.Database, row.Id)).value_or("(none)"));
    EXPECT_EQ(opened, (QStringList{"ConfDB.db 1 15:interface Gi0/1", "ConfDB.db 2 33:interface Gi0/2 of the later core",
                                   "R1.db 1 16:backup interface"}));
}

TEST_F(SearchDatabasesTest, HitWhoseRecordWasDeletedLoadsNothing)
{
    save("core", "interface Gi0/1");
    const SearchResult result = search({"ConfDB"}, "interface");
    ASSERT_EQ(result.rows.size(), 1);
    ASSERT_EQ(DeleteConfigRecords(folder.path(), "ConfDB", "core").deletedRows, 1);

    const LoadResult loaded = LoadSearchResult(folder.path(), result.rows[0].Database, result.rows[0].Id);

    // A record that is gone is no failure: the load is done but holds no record, which lets a
    // caller tell it from a database that can not be read.
    EXPECT_TRUE(loaded.status.done());
    EXPECT_FALSE(loaded.record);
}

} // namespace
