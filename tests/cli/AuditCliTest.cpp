/*
 * Runs the audit command on a temporary program folder and checks its tab-separated rows, its CSV,
 * its HTML report and its exit status. The status is 0 when nothing is amiss, 1 when an
 * expectation is not met or a database cannot be read, and 2 when the command cannot start its
 * work. The AuditCli fixture fills two databases for each test, and the expected counts below
 * follow from those records. The HTML is read back into a Report, so its content is checked apart
 * from its markup.
 */
#include "CliRun.h"
#include "TestFolder.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// The "vlan" rule has no expectation: it is counted in the rows, but has no verdict and cannot
// fail a record.
const QByteArray Rules = "[START]\n"
                         "[IF KEYWORD = \"hostname\"]\n"
                         "FIRST WORD\n"
                         "EXPECT = 1\n"
                         "[IF KEYWORD = \"telnet\"]\n"
                         "EXPECT ABSENT\n"
                         "[IF KEYWORD = \"vlan\"]\n"
                         "[STOP]\n";

// R1's latest record meets every expectation; R2's has telnet.
class AuditCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.write("rules.txt", Rules);
        folder.createBackupDb("R1");
        // The order matters: without --all-records only the record added last is judged, and that
        // one has no telnet. The record names carry a comma and quotes, and for R2 angle brackets
        // and an ampersand, to test the CSV quoting and the HTML escaping.
        folder.addBackup("R1", "core, \"A\"", "hostname a\ntransport input telnet\n");
        folder.addBackup("R1", "core, \"A\"", "hostname a\nvlan 1\n");
        folder.createBackupDb("R2");
        folder.addBackup("R2", "<edge>&", "hostname b\ntransport input telnet\n");
    }

    CliRun audit(QStringList arguments) const
    {
        return RunCli(QStringList{"audit", "--folder", folder.path(), "--template", folder.filePath("rules.txt")} +
                      arguments);
    }

    TestFolder folder;
};

TEST_F(AuditCli, TabSeparatedRowsAndStatusZeroWhenEveryExpectationIsMet)
{
    const CliRun run = audit({"R1"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "R1\tcore, \"A\"\thostname\t1\t= 1\tmet\n"
                       "R1\tcore, \"A\"\ttelnet\t0\tABSENT\tmet\n"
                       "R1\tcore, \"A\"\tvlan\t1\t\t\n");
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST_F(AuditCli, StatusOneWhenAnExpectationIsNotMet)
{
    const CliRun run = audit({"--all-records", "R1", "R2"});
    EXPECT_EQ(run.status, 1);
    // Three records with three rules each give nine rows. R1's older record and R2's only one
    // contain telnet, hence 2 of 3.
    EXPECT_EQ(run.out.count('\n'), 9);
    EXPECT_TRUE(run.out.contains("R1\tcore, \"A\"\ttelnet\t1\tABSENT\tnot met\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("R2\t<edge>&\ttelnet\t1\tABSENT\tnot met\n")) << run.out.toStdString();
    EXPECT_EQ(run.err, "tessaly-cli: 2 of 3 records miss an expectation\n");
}

TEST_F(AuditCli, CsvQuotesWhatNeedsIt)
{
    const CliRun run = audit({"--csv", "R1"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // CSV alone has a header row, and its lines end in CR LF. A field with a comma or quotes is
    // put in quotes and its own quotes are doubled. The rule without an expectation keeps its two
    // empty fields.
    EXPECT_EQ(run.out, "database,record,rule,count,expectation,verdict\r\n"
                       "R1,\"core, \"\"A\"\"\",hostname,1,= 1,met\r\n"
                       "R1,\"core, \"\"A\"\"\",telnet,0,ABSENT,met\r\n"
                       "R1,\"core, \"\"A\"\"\",vlan,1,,\r\n");
}

TEST_F(AuditCli, UnreadableDatabasesAreFailedRowsAndNoDatabaseIsMade)
{
    // The bytes are no SQLite header, so opening fails on the content, while "Missing" fails for
    // want of a file. Opening it must not create one, as SQLite does by default. A failed row
    // keeps all six columns, with the reason in the last.
    folder.write("ConfDB/Broken.db", QByteArray(4096, 'x'));
    const CliRun run = audit({"Broken", "Missing", "R1"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.startsWith("Broken\t\t\t\t\tfailed: file is not a database\n"
                                   "Missing\t\t\t\t\tfailed: unable to open database file\n"))
        << run.out.toStdString();
    EXPECT_EQ(run.err, "tessaly-cli: 2 could not be read\n");
    EXPECT_FALSE(folder.exists("ConfDB/Missing.db"));
}

// A plain TEST, because the fixture's SetUp() would already have made databases. With none to
// audit, the run succeeds and prints nothing.
TEST(AuditCliFolder, NeverMakesTheDefaultDatabase)
{
    TestFolder bare(TestFolder::Bare);
    bare.write("rules.txt", Rules);
    const CliRun run =
        RunCli({"audit", "--folder", bare.path(), "--template", bare.filePath("rules.txt")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_FALSE(bare.exists("ConfDB/ConfDB.db"));
}

struct TroubleCase {
    const char *title;
    QStringList arguments;
    const char *words;
};

std::ostream &operator<<(std::ostream &out, const TroubleCase &c) { return out << c.title; }

class AuditCliTrouble : public AuditCli, public ::testing::WithParamInterface<TroubleCase> {};

TEST_P(AuditCliTrouble, StatusTwoAndTheReason)
{
    folder.write("bad.txt", "[START]\n[IF KEYWORD = \"a\"]\nEXPECT SOME\n");
    QStringList arguments;
    for (const QString &argument : GetParam().arguments)
        arguments << QString(argument).replace("%DIR%", folder.path());
    // Calls RunCli() directly, since audit() would add a valid folder and template, which are just
    // what these cases leave out or spoil.
    const CliRun run = RunCli(QStringList{"audit"} + arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.startsWith("tessaly-cli: ")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(GetParam().words)) << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, AuditCliTrouble,
    ::testing::Values(
        TroubleCase{"csv_and_html", {"--folder", "%DIR%", "--csv", "--html", "%DIR%/a.html"}, "cannot be given together"},
        TroubleCase{"unknown_option", {"--folder", "%DIR%", "--format", "json"}, "unknown option \"--format\""},
        TroubleCase{"no_program_folder", {"--folder", "%DIR%/none"}, "no such program folder"},
        TroubleCase{"malformed_expectation", {"--folder", "%DIR%", "--template", "%DIR%/bad.txt"},
                    "Line 3 of the template: \"EXPECT SOME\" is no expectation"},
        TroubleCase{"template_missing", {"--folder", "%DIR%", "--template", "%DIR%/none.txt"}, "none.txt"},
        TroubleCase{"report_unwritable", {"--folder", "%DIR%", "--template", "%DIR%/rules.txt", "--html", "%DIR%/no/a.html"},
                    "a.html"}),
    [](const auto &info) { return std::string(info.param.title); });

// The report's matrix as read back: per row its cells' text and class.
struct Cell {
    QString text;
    QString cls;
};

struct Report {
    QString title;
    std::vector<QString> headers;
    std::vector<std::vector<Cell>> rows;
};

Report ParseReport(const QByteArray &html)
{
    Report report;
    QXmlStreamReader xml(html);
    // Points at the string that collects characters, or is null between cells, so that white space
    // in the markup is dropped. It points into vectors that may move when they grow, so it is set
    // again after each new header or cell and cleared at the closing tag.
    QString *text = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("title")) {
                text = &report.title;
            } else if (name == QLatin1String("th")) {
                report.headers.emplace_back();
                text = &report.headers.back();
            } else if (name == QLatin1String("tr") && !report.headers.empty()) {
                // The header row's own "tr" comes before any "th" has been seen and so adds no
                // row. Cells can therefore be stored only after a header row.
                report.rows.emplace_back();
            } else if (name == QLatin1String("td")) {
                report.rows.back().push_back({{}, xml.attributes().value("class").toString()});
                text = &report.rows.back().back().text;
            } else if (name == QLatin1String("br") && text) {
                *text += '|';
            }
        } else if (xml.isCharacters() && text) {
            *text += xml.text();
        } else if (xml.isEndElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("title") || name == QLatin1String("th") || name == QLatin1String("td"))
                text = nullptr;
        }
    }
    // The reader also stops at the first error, so this check tells a complete report from one cut
    // short by markup that is not well-formed XML.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return report;
}

TEST_F(AuditCli, HtmlReportParsesBackFailingRowsFirst)
{
    folder.write("ConfDB/Broken.db", QByteArray(4096, 'x'));
    const QString path = folder.filePath("report.html");
    const CliRun run = audit({"--html", path, "--all-records", "R1", "R2", "Broken"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty());
    const QByteArray html = folder.read("report.html");
    EXPECT_FALSE(html.contains("<script")) << "self-contained, nothing to run";
    EXPECT_FALSE(html.contains("http")) << "self-contained, nothing to fetch";

    const Report report = ParseReport(html);
    EXPECT_TRUE(report.title.startsWith("Audit with rules.txt, ")) << report.title.toStdString();
    // "vlan" has no column, as it has no expectation. The "|" stands for the line break between a
    // rule and what it expects.
    EXPECT_EQ(report.headers,
              (std::vector<QString>{"Database", "Record", "Id", "Not met", "hostname|= 1", "telnet|ABSENT"}));
    // ASSERT, because the rows are indexed below: three records and one unreadable database.
    ASSERT_EQ(report.rows.size(), 4u);
    const auto row = [&](std::size_t r) {
        QStringList cells;
        for (const Cell &cell : report.rows[r])
            cells << cell.text + (cell.cls.isEmpty() ? QString() : '=' + cell.cls);
        return cells.join(' ');
    };
    // Each cell reads text=class, so this is id 1, one expectation not met, hostname met and
    // telnet unmet. Records that miss an expectation come first, then the failed database, then
    // those that meet everything, whatever the order of the arguments: "Broken" was given last but
    // stands before R1's record 2.
    EXPECT_EQ(row(0), "R1 core, \"A\" 1=count 1=count unmet 1=count met 1=count unmet");
    EXPECT_EQ(row(1), "R2 <edge>& 1=count 1=count unmet 1=count met 1=count unmet");
    EXPECT_EQ(row(2), "Broken  =count failed: file is not a database=failed");
    EXPECT_EQ(row(3), "R1 core, \"A\" 2=count 0=count met 1=count met 0=count met");
}

} // namespace
