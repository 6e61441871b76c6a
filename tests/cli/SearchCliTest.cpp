/*
 * Runs the command line's search through RunCli and checks its three results together: exit
 * status, standard output and the messages on the error stream. The fixture fills a program folder
 * with a small backup database and a damaged one before each test, and search() puts that folder
 * in front of a test's own arguments. A table of cases covers hits, no hits, trouble and the line
 * limit, and separate tests cover a missing folder, the default limit and JSON. The expected line
 * numbers and counts rest on the fixture's texts, so a change there changes them too.
 */
#include "CliRun.h"
#include "TestFolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// R1 holds three "vlan" lines in two records; Damaged.db is no database.
class SearchCliTest : public ::testing::Test {
protected:
    SearchCliTest()
    {
        folder.createBackupDb("R1");
        folder.addBackup("R1", "monday", "vlan 10\nvlan 20\n");
        folder.addBackup("R1", "tuesday", "a\r\r\nb\r\r\nvlan 30\r\r\n");
        folder.write("ConfDB/Damaged.db", "no database");
    }

    CliRun search(const QStringList &arguments)
    {
        return RunCli(QStringList{"search", "--folder", folder.path()} + arguments);
    }

    TestFolder folder;
};

struct SearchCase {
    const char *title;
    QStringList arguments;  // after "search --folder DIR"
    int status;
    QByteArray out;
    QByteArray err;  // its beginning
};

// Names a failing case by its title instead of dumping the bytes of its fields.
std::ostream &operator<<(std::ostream &out, const SearchCase &c) { return out << c.title; }

class SearchStatus : public SearchCliTest, public ::testing::WithParamInterface<SearchCase> {};

// As grep: 0 hits, 1 none, 2 trouble, so a damaged database is never called clean.
TEST_P(SearchStatus, TellsHitsNoneAndTroubleApart)
{
    const CliRun run = search(GetParam().arguments);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_EQ(run.out.toStdString(), GetParam().out.toStdString());
    // Every text starts with an empty prefix, so this check alone would let unexpected messages
    // pass in the cases that expect none; the next one compares emptiness for that reason.
    EXPECT_TRUE(run.err.startsWith(GetParam().err)) << run.err.toStdString();
    EXPECT_EQ(run.err.isEmpty(), GetParam().err.isEmpty()) << run.err.toStdString();
}

// Tab-separated database, record, line number and text, with the records in the order they were
// added. CutAtMax takes the part before the tuesday row, which leaves the two monday rows.
const QByteArray AllHits = "R1.db\tmonday\t1\tvlan 10\nR1.db\tmonday\t2\tvlan 20\nR1.db\ttuesday\t5\tvlan 30\n";

// A cut result still exits with 0, and a limit equal to the number of hits (--max=3 for three)
// gives no warning. MissingDatabase keeps the hits already found in R1 although the status is 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchStatus,
    ::testing::Values(
        // A line ends at CR LF, LF or a lone CR, as in the pane: "\r\r\n" is two line ends.
        SearchCase{"Hits", {"vlan", "R1"}, 0, AllHits, {}},
        SearchCase{"NoHits", {"ospf", "R1"}, 1, {}, "tessaly-cli: No search results!\n"},
        SearchCase{"NoHitsJson", {"--format", "json", "ospf", "R1"}, 1, "[\n]\n", "tessaly-cli: No search results!\n"},
        SearchCase{"MissingDatabase", {"vlan", "R1", "Typo"}, 2, AllHits,
                   "tessaly-cli: Database Typo.db can not be searched, the search stopped there!"},
        SearchCase{"DamagedDatabaseWithoutHits", {"ospf", "Damaged"}, 2, {},
                   "tessaly-cli: Database Damaged.db can not be searched, the search stopped there!"},
        SearchCase{"CutAtMax", {"--max", "2", "vlan", "R1"}, 0, AllHits.left(AllHits.indexOf("R1.db\ttuesday")),
                   "tessaly-cli: More than 2 lines match: only the first 2 are shown!\n"},
        SearchCase{"MaxNotReached", {"--max=3", "vlan", "R1"}, 0, AllHits, {}},
        SearchCase{"MaxNotACount", {"--max", "-1", "vlan", "R1"}, 2, {},
                   "tessaly-cli: --max needs a count, not \"-1\"\nusage: tessaly-cli search"},
        SearchCase{"UnknownFormat", {"--format", "xml", "vlan", "R1"}, 2, {},
                   "tessaly-cli: --format must be text, tsv or json, not \"xml\"\n"},
        SearchCase{"NoDatabaseGiven", {"vlan"}, 2, {}, "tessaly-cli: missing argument\nusage: tessaly-cli search"}),
    [](const auto &info) { return std::string(info.param.title); });

TEST_F(SearchCliTest, MissingProgramFolderIsTrouble)
{
    const CliRun run = RunCli({"search", "--folder", folder.filePath("nope"), "vlan", "R1"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tessaly-cli: " + folder.filePath("nope").toUtf8() + ": no such program folder\n");
    // A search only reads, so a mistyped folder must not come into being by it.
    EXPECT_FALSE(folder.exists("nope"));
}

// The window's cap of 5000 is the default; --max 0 lifts it.
TEST_F(SearchCliTest, MaxZeroGivesEveryHit)
{
    QByteArray many;
    for (int line = 1; line <= 5001; ++line)
        many += "vlan " + QByteArray::number(line) + '\n';
    // Together with the fixture's three this makes 5001 + 3 = 5004 matching lines, one output line
    // each.
    folder.addBackup("R1", "many", many);

    const CliRun capped = search({"vlan", "R1"});
    EXPECT_EQ(capped.status, 0);
    EXPECT_EQ(capped.out.count('\n'), 5000);
    EXPECT_EQ(capped.err, "tessaly-cli: More than 5000 lines match: only the first 5000 are shown!\n");

    const CliRun all = search({"--max", "0", "vlan", "R1"});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out.count('\n'), 5004);
    EXPECT_TRUE(all.err.isEmpty()) << all.err.toStdString();
}

TEST_F(SearchCliTest, JsonHitsParseBack)
{
    // "30" occurs in only one of the fixture's lines, so the array holds a single object; its line
    // is a number, not a string.
    const CliRun run = search({"--format", "json", "30", "R1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(QJsonDocument::fromJson(run.out).array(),
              QJsonArray({QJsonObject{{"database", "R1.db"}, {"record", "tuesday"}, {"line", 5}, {"text", "vlan 30"}}}));
}

} // namespace
