/*
 * Runs the tessaly-cli program and checks its standard output from three sides: failed writes,
 * control characters in values, and JSON. The base fixture builds a program folder and scratch
 * files for each test, and a second fixture adds a database whose names and lines hold control
 * characters. Most checks are table-driven: a row holds an argument list with placeholder words, a
 * helper swaps these for real paths or names, and the test compares status and output.
 * Placeholders are needed because the folder and files exist only once a test's fixture has been
 * built.
 */
#include "CliRun.h"
#include "TestFolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Its keyword occurs in the "vlan 30" line that filled() writes for CONFIG, so analyze has a match
// to report.
const QByteArray Template = "[START]\n[IF KEYWORD = \"vlan\"]\nDUPLICATE\nSUM\n[STOP]\n";

// A program folder whose ConfDB holds "core" and whose backup database R1 holds two records.
class OutputCliTest : public ::testing::Test {
protected:
    OutputCliTest()
    {
        // The two records differ in their single line, so a diff of monday and tuesday has a
        // change to write.
        folder.createBackupDb("R1");
        folder.addBackup("R1", "monday", "vlan 10\n");
        folder.addBackup("R1", "tuesday", "vlan 20\n");
        RunCli({"save", "--folder", folder.path(), "core", scratch.write("core.txt", "vlan 1\n")});
    }

    // The arguments with the folder and the scratch files put in: "DIR", "CONFIG", "TEMPLATE".
    QStringList filled(QStringList arguments)
    {
        // Only an argument that is exactly a placeholder is replaced. The list is taken by value,
        // so the parameter table stays as it is for the next call.
        for (QString &argument : arguments) {
            if (argument == "DIR")
                argument = folder.path();
            else if (argument == "CONFIG")
                argument = scratch.write("c.txt", "vlan 30\n");
            else if (argument == "TEMPLATE")
                argument = scratch.write("t.txt", Template);
        }
        return arguments;
    }

    TestFolder folder;
    Scratch scratch;
};

struct WriteCase {
    const char *title;
    QStringList arguments;
};

// gtest prints a failing parameter through this operator. It has to stand in the namespace of the
// type to be found.
std::ostream &operator<<(std::ostream &out, const WriteCase &c) { return out << c.title; }

class FailedWrite : public OutputCliTest, public ::testing::WithParamInterface<WriteCase> {};

// A full disk or a closed stdout must not look like a good export.
TEST_P(FailedWrite, IsToldOnStderrWithStatusTwo)
{
    // The Delete row needs a record it can remove. The other rows do not name it.
    folder.addBackup("R1", "doomed", "x\n");
    // /dev/full can be opened, but writing to it fails with ENOSPC, which gives the message
    // expected below.
    const CliRun full = RunCliWritingTo("/dev/full", filled(GetParam().arguments));
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.err, "tessaly-cli: cannot write standard output: No space left on device\n");

    // Added again so that the second Delete run finds a record even when the first run removed it
    // before its output failed.
    folder.addBackup("R1", "doomed", "x\n");
    // With no descriptor behind stdout a write fails with EBADF, so the same error path must give
    // a different reason text.
    const CliRun closed = RunCliWithoutStdout(filled(GetParam().arguments));
    EXPECT_EQ(closed.status, 2);
    EXPECT_EQ(closed.err, "tessaly-cli: cannot write standard output: Bad file descriptor\n");
}

// The title becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits or underscores. A new row for a command with output goes here; it names its own
// --folder, as filled() adds no options.
INSTANTIATE_TEST_SUITE_P(
    EveryCommand, FailedWrite,
    ::testing::Values(WriteCase{"Analyze", {"analyze", "--template", "TEMPLATE", "CONFIG"}},
                      WriteCase{"AnalyzeTsv", {"analyze", "--format", "tsv", "--template", "TEMPLATE", "CONFIG"}},
                      WriteCase{"Databases", {"databases", "--folder", "DIR"}},
                      WriteCase{"Records", {"records", "--folder", "DIR", "R1"}},
                      WriteCase{"RecordsJson", {"records", "--folder", "DIR", "--format", "json", "R1"}},
                      WriteCase{"Show", {"show", "--folder", "DIR", "R1", "monday"}},
                      WriteCase{"Search", {"search", "--folder", "DIR", "vlan", "R1"}},
                      WriteCase{"Diff", {"diff", "--folder", "DIR", "R1", "monday", "tuesday"}},
                      WriteCase{"DiffStat", {"diff", "--folder", "DIR", "--stat", "R1", "monday", "tuesday"}},
                      WriteCase{"Save", {"save", "--folder", "DIR", "--replace", "n", "CONFIG"}},
                      WriteCase{"Delete", {"delete", "--folder", "DIR", "R1", "doomed"}},
                      WriteCase{"Help", {"--help"}}),
    [](const auto &info) { return std::string(info.param.title); });

// "tessaly-cli show ... | head" stays the quiet end of any filter.
TEST_F(OutputCliTest, ClosedPipeEndsTheProgramBySigpipeWithoutAMessage)
{
    // One MiB is more than a Linux pipe holds by default (64 KiB), so the program cannot finish
    // writing before head has gone.
    folder.addBackup("R1", "big", QByteArray(1 << 20, 'x'));
    QProcess shell;
    // With -c, bash takes the next argument as $0 and the rest as $@, so no path needs quoting.
    // PIPESTATUS[0] is the status of the program; without it the shell would exit with that of
    // head.
    shell.start("/bin/bash", {"-c", "\"$0\" \"$@\" | head -c 0; exit \"${PIPESTATUS[0]}\"", TESSALY_CLI, "show",
                              "--folder", folder.path(), "R1", "big"});
    ASSERT_TRUE(shell.waitForFinished(60000));
    // A shell reports death by a signal as 128 plus its number: SIGPIPE is 13, so 141 is expected.
    // A program that caught the write error itself would exit with 2 instead.
    EXPECT_EQ(shell.exitCode(), 128 + SIGPIPE);
    EXPECT_TRUE(shell.readAllStandardError().isEmpty());
}

// A database, a record and a line holding TAB, a line break and ESC.
const QString OddDatabase = QStringLiteral("D\t\x1B");
// Six bytes: n, TAB, m, line feed, e, ESC. Unescaped in a row it would add a column and split the
// row in two.
const QByteArray OddRecord = "n\tm\ne\x1B";
// Thirteen bytes, and the fixture adds a line feed, which makes the 14 bytes that the listings
// expect. The final CR thereby becomes half of a CR LF line ending.
const QByteArray OddLine = "vlan\t10 \x1B[2J\r";
// The escaped texts are spelled out by hand rather than computed, so the tests do not depend on
// the escaping they check.
const QByteArray EscapedDatabase = "D\\t\\x1B";
const QByteArray EscapedRecord = "n\\tm\\ne\\x1B";
// There is no escaped CR at the end, because the CR belongs to the line ending and is not part of
// the reported line.
const QByteArray EscapedLine = "vlan\\t10 \\x1B[2J";

class OddNames : public OutputCliTest {
protected:
    OddNames()
    {
        // The base fixture has already run, so this database stands beside ConfDB and R1. Its
        // records get the ids 1 and 2 in the order they are added here.
        folder.createBackupDb(OddDatabase);
        folder.addBackup(OddDatabase, OddRecord, OddLine + "\n");
        folder.addBackup(OddDatabase, "plain", "vlan 20\n");
    }

    CliRun run(const QString &command, const QStringList &arguments)
    {
        return RunCli(QStringList{command, "--folder", folder.path()} + arguments);
    }

    // "ODD-CONFIG" and "ODD-TEMPLATE" become files with ESC and TAB in a line and in a rule's name.
    CliRun runFilled(QStringList arguments)
    {
        for (QString &argument : arguments) {
            if (argument == "ODD-CONFIG")
                argument = oddConfig();
            else if (argument == "ODD-TEMPLATE")
                argument = oddTemplate();
            else if (argument == "ODD-DB")
                argument = OddDatabase;
            else if (argument == "ODD-RECORD")
                argument = QString::fromUtf8(OddRecord);
        }
        // The command must come off the list first, since run() puts --folder between it and the
        // remaining arguments.
        const QString command = arguments.takeFirst();
        return run(command, arguments);
    }

    QString oddConfig() { return scratch.write("odd.txt", "\x1B" + OddLine + "\n"); }
    QString oddTemplate() { return scratch.write("odd-rule.txt", "[START]\n[IF KEYWORD = \"\x1Bvlan\t\"]\nSUM\n"); }
};

struct EscapeCase {
    const char *title;
    QStringList arguments;  // after the command, --folder DIR is put in
    QByteArray expected;
    // Rows leave this at 0 except for a diff that finds differences, which exits with 1.
    int status = 0;
};

std::ostream &operator<<(std::ostream &out, const EscapeCase &c) { return out << c.title; }

class EscapedOutput : public OddNames, public ::testing::WithParamInterface<EscapeCase> {};

// Every tab-separated output keeps each value one field of one row, and no ESC reaches a terminal.
TEST_P(EscapedOutput, KeepsEachValueOneFieldOfOneRow)
{
    const CliRun run = runFilled(GetParam().arguments);
    EXPECT_EQ(run.status, GetParam().status) << run.err.toStdString();
    // Compared as std::string, which gtest prints as readable text with the control characters
    // escaped.
    EXPECT_EQ(run.out.toStdString(), GetParam().expected.toStdString());
}

// The sizes are bytes in storage: 14 for the odd line with its line feed, 8 for "vlan 20" with its
// own. A search for "10" hits only the odd record, as "vlan 20" does not contain it.
INSTANTIATE_TEST_SUITE_P(
    EveryTabSeparatedOutput, EscapedOutput,
    ::testing::Values(
        EscapeCase{"Databases", {"databases"}, "ConfDB\n" + EscapedDatabase + "\nR1\n"},
        EscapeCase{"DatabasesTsv", {"databases", "--format", "tsv"}, "ConfDB\n" + EscapedDatabase + "\nR1\n"},
        EscapeCase{"Records", {"records", "ODD-DB"}, EscapedRecord + "\nplain\n"},
        EscapeCase{"RecordsLong", {"records", "--long", "ODD-DB"}, "1\t" + EscapedRecord + "\t14\n2\tplain\t8\n"},
        EscapeCase{"RecordsTsv", {"records", "--format=tsv", "ODD-DB"}, "1\t" + EscapedRecord + "\t14\n2\tplain\t8\n"},
        EscapeCase{"Search", {"search", "10", "ODD-DB"},
                   EscapedDatabase + ".db\t" + EscapedRecord + "\t1\t" + EscapedLine + "\n"},
        EscapeCase{"SearchTsv", {"search", "--format", "tsv", "10", "ODD-DB"},
                   EscapedDatabase + ".db\t" + EscapedRecord + "\t1\t" + EscapedLine + "\n"},
        // The tree above "--" is the window's, as it is; the statistics below are rows.
        EscapeCase{"AnalyzeStatistics", {"analyze", "--template", "ODD-TEMPLATE", "ODD-CONFIG"},
                   "Import Script Template\n  \x1Bvlan\t\n--\n1\t\\x1Bvlan\\t\t1\n"},
        EscapeCase{"AnalyzeTsv", {"analyze", "--format", "tsv", "--template", "ODD-TEMPLATE", "ODD-CONFIG"},
                   "\\x1Bvlan\\t\t1\t1\t6\t\\x1B" + EscapedLine + "\n"},
        EscapeCase{"DiffStatTsv", {"diff", "--stat", "--format", "tsv", "ODD-DB", "ODD-RECORD", "plain"},
                   "1\t1\t1\t" + EscapedDatabase + "/" + EscapedRecord + "\t" + EscapedDatabase + "/plain\n", 1}),
    [](const auto &info) { return std::string(info.param.title); });

// A parse error is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The caller then gets an empty object, which fails its comparison too.
QJsonValue ParsedJson(const CliRun &run)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// JSON carries the values unescaped: parsed back they are the stored names and lines.
TEST_F(OddNames, JsonParsesBackToTheValuesThemselves)
{
    const QString record = QString::fromUtf8(OddRecord);
    // Drops the CR, which is part of the line ending and not of the text that search and analyze
    // report.
    const QString line = QString::fromUtf8(OddLine.chopped(1));

    const QJsonValue databases = ParsedJson(run("databases", {"--format", "json"}));
    EXPECT_EQ(databases, QJsonArray({"ConfDB", OddDatabase, "R1"}));

    const QJsonValue records = ParsedJson(run("records", {"--format", "json", OddDatabase}));
    EXPECT_EQ(records, QJsonArray({QJsonObject{{"id", 1}, {"name", record}, {"bytes", 14}},
                                   QJsonObject{{"id", 2}, {"name", "plain"}, {"bytes", 8}}}));

    const QJsonValue hits = ParsedJson(run("search", {"--format", "json", "10", OddDatabase}));
    EXPECT_EQ(hits, QJsonArray({QJsonObject{
                        {"database", OddDatabase + ".db"}, {"record", record}, {"line", 1}, {"text", line}}}));

    // Called through RunCli directly, because analyze works here on two scratch files and needs no
    // program folder.
    const QJsonValue analysis =
        ParsedJson(RunCli({"analyze", "--format", "json", "--template", oddTemplate(), oddConfig()}));
    EXPECT_EQ(analysis["statistics"], QJsonArray({QJsonObject{{"id", 1}, {"keyword", "\x1Bvlan\t"}, {"count", 1}}}));
    EXPECT_EQ(analysis["matches"],
              QJsonArray({QJsonObject{{"rule", "\x1Bvlan\t"}, {"line", 1}, {"column", 1}, {"length", 6},
                                      {"text", "\x1B" + line}}}));

    const CliRun stat = run("diff", {"--stat", "--format", "json", OddDatabase, OddRecord, "plain"});
    // Status 1 means that differences were found; the JSON is still written in full.
    EXPECT_EQ(stat.status, 1);
    EXPECT_EQ(ParsedJson(stat), QJsonObject({{"first", OddDatabase + "/" + record},
                                             {"second", OddDatabase + "/plain"},
                                             {"added", 1},
                                             {"removed", 1},
                                             {"hunks", 1}}));
}

} // namespace
