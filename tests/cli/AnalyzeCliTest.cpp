/*
 * Runs the analyze command as a separate process and checks its exit status, standard output and
 * standard error. Each test writes its template and configuration into a Scratch folder, which
 * must outlive the run, and passes their paths. Two tables of cases feed parameterized tests, one
 * for failures that end in status 1 and one for complete reports, warnings and usage errors. Most
 * texts are compared whole, so a change of wording or layout shows up here.
 */
#include "CliRun.h"

#include <gtest/gtest.h>

namespace {

// The rules differ on purpose. "interface" lists its matching lines and is counted, "shutdown" is
// neither listed nor counted, and the last is counted without a list. Its keyword is UTF-8 here
// but Latin-1 in Config, so it matches only if each text is decoded in its own encoding.
const QByteArray Template = "[START]\n"
                            "[IF KEYWORD = \"interface\"]\n"
                            "[EXPRESSION = ^interface]\n"
                            "BOLD\n"
                            "COLOR = 255\n"
                            "DUPLICATE\n"
                            "SUM\n"
                            "[IF KEYWORD = \"shutdown\"]\n"
                            "COLOR = $FF000008\n"
                            "[IF KEYWORD = \"Z\xC3\xBCrich\"]\n"
                            "BOLD\n"
                            "SUM\n"
                            "[STOP]\n";

// An 8-bit file (Latin-1 "\xE9" and "\xFC"), read as Latin-1 and printed as UTF-8.
const QByteArray Config = "hostname a\r\n"
                          "interface Gi0/1\r\n"
                          " shutdown\r\n"
                          "interface Gi0/2 caf\xE9\r\n"
                          "description Z\xFCrich\r\n";

TEST(AnalyzeCliTest, PrintsTreeStatisticsAndRangesInUtf8)
{
    Scratch scratch;
    const CliRun run = RunCli({"analyze", "--ranges", "--template", scratch.write("t.txt", Template),
                               scratch.write("c.txt", Config)});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // Statistics rows are numbered among the counted rules, so the third rule is number 2. A range
    // is start, length, bold and colour, with starts counted from 0 in characters and each CR LF
    // as one: "hostname a" takes 10 + 1, so "interface" starts at 11; the next line starts at 27
    // and its "shutdown" at 28. $FF000008 is printed as a signed 32-bit number, 4278190088 -
    // 4294967296 = -16777208.
    EXPECT_EQ(run.out.toStdString(), "Import Script Template\n"
                                     "  interface\n"
                                     "    interface Gi0/1\n"
                                     "    interface Gi0/2 caf\xC3\xA9\n"
                                     "  shutdown\n"
                                     "  Z\xC3\xBCrich\n"
                                     "--\n"
                                     "1\tinterface\t2\n"
                                     "2\tZ\xC3\xBCrich\t1\n"
                                     "--\n"
                                     "11\t9\t1\t255\n"
                                     "28\t8\t0\t-16777208\n"
                                     "37\t9\t1\t255\n"
                                     "70\t6\t1\t0\n");
    EXPECT_TRUE(run.err.isEmpty());
}

TEST(AnalyzeCliTest, EmptyConfigurationPrintsNoTree)
{
    Scratch scratch;
    const CliRun run = RunCli({"analyze", "--template", scratch.write("t.txt", Template), scratch.write("c.txt", "")});
    EXPECT_EQ(run.status, 0);
    // The separator before the statistics is printed even with nothing to count; only the tree and
    // its title line are left out.
    EXPECT_EQ(run.out.toStdString(), "--\n");
}

// A null templateText, unlike an empty one, means that no template is written and the run gets a
// path to a file that does not exist.
struct FailureCase {
    const char *title;
    QByteArray templateText;
    const char *message;
};

std::ostream &operator<<(std::ostream &out, const FailureCase &c) { return out << c.title; }

class AnalyzeCliFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(AnalyzeCliFailures, PrintTheMessageOnStderrAndNothingOnStdout)
{
    Scratch scratch;
    const QString templatePath = GetParam().templateText.isNull() ? scratch.path("missing.txt")
                                                                  : scratch.write("t.txt", GetParam().templateText);
    // The configuration is the one that succeeds above, so the failure can only come from the
    // template.
    const CliRun run = RunCli({"analyze", "--ranges", "--template", templatePath, scratch.write("c.txt", Config)});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(GetParam().message)) << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Errors, AnalyzeCliFailures,
    ::testing::Values(FailureCase{"UnreadableTemplate", QByteArray(), "missing.txt"},
                      FailureCase{"BadColour", "[START]\n[IF KEYWORD = \"a\"]\nCOLOR = 25 5\n", "'25 5' is not a valid integer value"},
                      FailureCase{"InvalidExpression", "[START]\n[IF KEYWORD = \"a\"]\n[EXPRESSION = [a-]\n", "[a-"}),
    [](const auto &info) { return std::string(info.param.title); });

TEST(AnalyzeCliTest, MissingConfigurationIsAnError)
{
    const CliRun run = RunCli({"analyze", "/nonexistent/config.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("/nonexistent/config.txt"));
}

// The file's final line break ends its last line: no blank line after it is counted.
TEST(AnalyzeCliTest, AFinalLineBreakAddsNoBlankLine)
{
    Scratch scratch;
    // The expression also matches blank lines, so the count shows how many lines were seen: "end",
    // a blank one and "end" make 3. A blank line counted after the final CR LF would make it 4.
    const QByteArray blankOrEnd = "[START]\n"
                                  "[IF KEYWORD = \"end\"]\n"
                                  "[EXPRESSION = ^$|^end]\n"
                                  "DUPLICATE\n"
                                  "SUM\n"
                                  "[STOP]\n";
    const CliRun run = RunCli({"analyze", "--template", scratch.write("t.txt", blankOrEnd),
                               scratch.write("c.txt", "end\r\n\r\nend\r\n")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "Import Script Template\n"
                                     "  end\n"
                                     "    end\n"
                                     "--\n"
                                     "1\tend\t3\n");
}

// The closing "#" keeps keywords apart: without it, rule 1 would also match a line meant for rule
// 10 or 101.
QByteArray ManyRules(int count)
{
    QByteArray rules = "[START]\n";
    for (int rule = 1; rule <= count; ++rule)
        rules += "[IF KEYWORD = \"#" + QByteArray::number(rule) + "#\"]\nSUM\n";
    return rules;
}

QByteArray ManyLines(int count)
{
    QByteArray lines;
    for (int line = 1; line <= count; ++line)
        lines += "vlan " + QByteArray::number(line) + '\n';
    return lines;
}

// The options go before the template and configuration paths, which the test adds itself.
struct ReportCase {
    const char *title;
    QStringList options;
    QByteArray templateText;
    QByteArray config;
    int status;
    QByteArray out;  // its end when `tail`
    QByteArray err;  // {TEMPLATE} stands for the template's path
    bool tail = false;
};

std::ostream &operator<<(std::ostream &out, const ReportCase &c) { return out << c.title; }

class AnalyzeCliReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(AnalyzeCliReport, SaysWhatItCutOrCouldNotUse)
{
    Scratch scratch;
    const QString templatePath = scratch.write("t.txt", GetParam().templateText);
    const CliRun run =
        RunCli(GetParam().options + QStringList{"--template", templatePath, scratch.write("c.txt", GetParam().config)});
    EXPECT_EQ(run.status, GetParam().status);
    if (GetParam().tail)
        EXPECT_TRUE(run.out.endsWith(GetParam().out)) << run.out.right(200).toStdString();
    else
        EXPECT_EQ(run.out.toStdString(), GetParam().out.toStdString());
    // Compared whole, so a case with no `err` also demands that nothing was written there. The
    // copy is needed because replace() works in place and the parameter is const. The template's
    // path is known only once Scratch has made its folder.
    EXPECT_EQ(run.err.toStdString(), QByteArray(GetParam().err).replace("{TEMPLATE}", templatePath.toUtf8()).toStdString());
}

const QByteArray CollectVlans = "[START]\n[IF KEYWORD = \"vlan\"]\nDUPLICATE\nSUM\n";
const QByteArray NoRule = ": it needs a line \"[START]\" and rules after it (\"[IF KEYWORD = ...]\").\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, AnalyzeCliReport,
    ::testing::Values(
        ReportCase{"ListCutIsMarked", {"analyze"}, CollectVlans, ManyLines(1003), 0,
                   "    vlan 1000\n    … 3 more lines\n--\n1\tvlan\t1003\n", {}, true},
        ReportCase{"FullListHasNoMark", {"analyze"}, CollectVlans, ManyLines(1000), 0,
                   "    vlan 1000\n--\n1\tvlan\t1000\n", {}, true},
        ReportCase{"RulesPastTheHundredthAreWarnedOf", {"analyze"}, ManyRules(102), "#1#\n#101#\n", 0,
                   "Import Script Template\n  #1#\n--\n1\t#1#\t1\n",
                   "tessaly-cli: warning: template \"{TEMPLATE}\" has 2 rules past the 100th, which were left out.\n"},
        ReportCase{"NoStartLine", {"analyze"}, "[IF KEYWORD = \"vlan\"]\nSUM\n", "vlan 1\n", 2, {},
                   "tessaly-cli: Template \"{TEMPLATE}\" yields no rule" + NoRule},
        ReportCase{"NotATemplate", {"analyze"}, "hostname r1\ninterface Gi0/1\n", "vlan 1\n", 2, {},
                   "tessaly-cli: Template \"{TEMPLATE}\" yields no rule" + NoRule},
        // Every match in line order, rules in table order within a line; an expression-only match has column and length 0.
        ReportCase{"Tsv", {"analyze", "--format", "tsv"},
                   "[START]\n[IF KEYWORD = \"vlan\"]\nDUPLICATE\n[IF KEYWORD = \"uplink\"]\n[EXPRESSION = ^ desc]\n",
                   "vlan 10\r\n description uplink vlan\r\rvlan 20\n description core\n", 0,
                   "vlan\t1\t1\t4\tvlan 10\n"
                   "vlan\t2\t21\t4\t description uplink vlan\n"
                   "uplink\t2\t14\t6\t description uplink vlan\n"
                   "vlan\t4\t1\t4\tvlan 20\n"
                   "uplink\t5\t0\t0\t description core\n",
                   {}},
        ReportCase{"TsvIsNotCut", {"analyze", "--format=tsv"}, CollectVlans, ManyLines(1003), 0,
                   "vlan\t1003\t1\t4\tvlan 1003\n", {}, true},
        ReportCase{"UnknownOption", {"analyze", "--colour"}, CollectVlans, "vlan 1\n", 2, {},
                   "tessaly-cli: unknown option \"--colour\"\n"
                   "usage: tessaly-cli analyze [--folder DIR] [--template FILE] [--ranges] [--format F] CONFIG\n"
                   "Try 'tessaly-cli analyze --help'.\n"}),
    [](const auto &info) { return std::string(info.param.title); });

TEST(AnalyzeCliTest, ConfigurationFromStandardInput)
{
    Scratch scratch;
    // "-" as the configuration stands for standard input. RunCli() closes the channel after
    // writing, which gives the command its end of input.
    const CliRun run = RunCli({"analyze", "--template", scratch.write("t.txt", CollectVlans), "-"}, "vlan 7\n");
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Import Script Template\n  vlan\n    vlan 7\n--\n1\tvlan\t1\n");
}

} // namespace
