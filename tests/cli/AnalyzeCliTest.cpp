#include "CliRun.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(run.out.toStdString(), "--\n");
}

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

} // namespace
