/*
 * Runs the program for its help, its version and its usage errors, and checks the exit status and
 * which stream gets the text. Help that is asked for goes to standard output with status 0, while
 * a usage error leaves standard output empty and writes to standard error with status 2. The
 * Commands table drives the CommandHelp suite, so each of its tests runs once for each command
 * listed there. Most texts are compared by fragments, and other ways to ask for help are compared
 * with the output of --help itself.
 */
#include "CliRun.h"
#include "TestFolder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct CommandCase {
    const char *command;
    QStringList arguments;  // every name the help must explain
};

std::ostream &operator<<(std::ostream &out, const CommandCase &c) { return out << c.command; }

// Each entry runs through all tests of CommandHelp. The arguments are searched as plain text,
// blanks included, so "--id N --id M" has to stand in the help just like that, and a change of
// wording there needs one here. A new command is only tested once it has an entry.
const CommandCase Commands[] = {
    {"analyze", {"CONFIG", "--template FILE", "--ranges", "--format F"}},
    {"databases", {"--folder DIR", "--format F"}},
    {"records", {"DB", "--folder DIR", "--long", "--format F"}},
    {"show", {"DB", "RECORD", "--folder DIR", "--picture FILE", "--id N"}},
    {"save", {"NAME", "CONFIG", "--folder DIR", "--picture FILE", "--print-id", "-q, --quiet"}},
    {"delete", {"DB", "RECORD", "--folder DIR", "--id N", "-q, --quiet"}},
    {"search", {"KEYWORD", "DB...", "--folder DIR", "--case-sensitive", "--max N", "--format F"}},
    {"diff",
     {"DB, DB2", "RECORD, RECORD2", "--folder DIR", "--context N", "--all-lines", "DiffIgnore.txt", "--id N --id M",
      "--stat", "--format F"}},
    {"run-task",
     {"TASKFILE", "--folder DIR", "[Task]", "[Alarm]", "MailChanges", "MailSecurity", "SmtpPort", "VerifyCertificate",
      "PlainPassword", "[Schedule]", "[Dialogue]"}},
    {"import-devices",
     {"INVENTORY", "TEMPLATE", "--folder DIR", "--replace", "Name", "Address", "Method", "Database", "User",
      "Password", "Enable", "${Name}", "row 1"}},
    {"run-tasks", {"TASKFILE", "FOLDER", "--folder DIR", "--jobs N", "Tasks"}},
    {"audit", {"DB...", "--folder DIR", "--template FILE", "--all-records", "--csv", "--html FILE", "EXPECT"}},
};

class CommandHelp : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandHelp, ExitsZeroAndTellsArgumentsOutputStatusesAndAnExample)
{
    const QString command = GetParam().command;

    const CliRun run = RunCli({command, "--help"});

    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    const QString help = QString::fromUtf8(run.out);
    // The blank after the command matters: without it the help of run-tasks would also pass as
    // that of run-task.
    EXPECT_TRUE(help.startsWith("usage: tessaly-cli " + command + ' ')) << help.toStdString();
    for (const QString &argument : GetParam().arguments)
        EXPECT_TRUE(help.contains(argument)) << argument.toStdString();
    EXPECT_TRUE(help.contains("Exit status")) << help.toStdString();
    EXPECT_TRUE(help.contains("2 a usage error") || help.contains("2 trouble")) << help.toStdString();
    // "\\s+" also spans line breaks, so the example may stand on the line below its heading. The
    // command is escaped because it goes into a pattern, and the closing blank again keeps
    // run-task apart from run-tasks.
    const QRegularExpression example("Examples?:\\s+tessaly-cli " + QRegularExpression::escape(command) + ' ');
    EXPECT_TRUE(help.contains(example)) << help.toStdString();
}

// The help wins wherever it stands among the options, before any other check.
TEST_P(CommandHelp, IsGivenAlsoAfterOtherArguments)
{
    // The folder does not exist and a stray name stands before --help, so a check made ahead of
    // the search for --help could end the run with another status.
    const CliRun run = RunCli({GetParam().command, "--folder", "/nonexistent", "unexpected", "--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.startsWith("usage: tessaly-cli " + QByteArray(GetParam().command))) << run.out.toStdString();
}

TEST_P(CommandHelp, ProgramHelpListsTheCommandWithItsSynopsis)
{
    const CliRun program = RunCli({"--help"});
    const CliRun command = RunCli({GetParam().command, "--help"});
    // Cuts the first line of the command's help down to what follows the program's name. The
    // program's help must hold exactly that text, indented by two blanks and alone on its line, so
    // the synopsis has to fit on one line and the two helps can not drift apart.
    const QByteArray usageLine = command.out.left(command.out.indexOf('\n'));
    const QByteArray synopsis = usageLine.mid(QByteArray("usage: tessaly-cli ").size());

    EXPECT_EQ(program.status, 0);
    EXPECT_TRUE(program.out.contains("\n  " + synopsis + '\n')) << program.out.toStdString();
}

TEST_P(CommandHelp, UsageErrorExitsTwoAndPointsToTheHelp)
{
    const CliRun run = RunCli({GetParam().command, "--no-such-option"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    // The order is fixed: first the reason, then the usage line of the command that was called,
    // not that of the program.
    EXPECT_TRUE(run.err.startsWith("tessaly-cli: unknown option \"--no-such-option\"\nusage: tessaly-cli "
                                   + QByteArray(GetParam().command)))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("tessaly-cli " + QByteArray(GetParam().command) + " --help")) << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, CommandHelp, ::testing::ValuesIn(Commands), [](const auto &info) {
    std::string name = info.param.command;
    // googletest allows only letters, digits and underscores in test names, so "run-task" becomes
    // "run_task".
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

TEST(ProgramHelp, ExitsZeroAndTellsTheExitStatuses)
{
    const CliRun run = RunCli({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.startsWith("usage: tessaly-cli COMMAND")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("Exit status: 0")) << run.out.toStdString();
}

struct UsageCase {
    const char *title;
    QStringList arguments;
};

std::ostream &operator<<(std::ostream &out, const UsageCase &c) { return out << c.title; }

class ProgramUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(ProgramUsage, ExitsTwoWithTheUsageOnStderr)
{
    const CliRun run = RunCli(GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("usage: tessaly-cli COMMAND")) << run.err.toStdString();
}

// In HelpOfNoCommand the unknown command outweighs the --help after it: there is no help to print,
// so it ends with status 2 like the others.
INSTANTIATE_TEST_SUITE_P(Errors, ProgramUsage,
                         ::testing::Values(UsageCase{"NoCommand", {}}, UsageCase{"UnknownCommand", {"compare"}},
                                           UsageCase{"HelpOfNoCommand", {"compare", "--help"}}),
                         [](const auto &info) { return std::string(info.param.title); });

// After "--", "--help" is a name like any other.
TEST(CommandHelpAfterOptionsEnd, IsARecordName)
{
    TestFolder folder;
    const CliRun run = RunCli({"show", "--folder", folder.path(), "--", "ConfDB", "--help"});
    // Status 1 and not 2: the arguments are well formed, and only the record they name is missing.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("Configuration record --help is not in database ConfDB!")) << run.err.toStdString();
}

// Every command that prints line numbers says how it counts lines; every
// tab-separated output says how it escapes.
TEST(CommandHelpTexts, SayTheLineRuleAndTheEscapingWhereTheyApply)
{
    for (const char *command : {"analyze", "search", "diff"})
        EXPECT_TRUE(RunCli({command, "--help"}).out.contains("CR LF, LF or a lone CR ends a line")) << command;
    // The doubled backslash is one in the text searched for, which is \xHH.
    for (const char *command : {"analyze", "databases", "records", "search", "diff", "run-task"})
        EXPECT_TRUE(RunCli({command, "--help"}).out.contains("as \\xHH")) << command;
}

struct HelpWayCase {
    const char *title;
    QStringList arguments;
    QByteArray sameAs;  // the command whose --help it prints; empty: the program's
};

std::ostream &operator<<(std::ostream &out, const HelpWayCase &c) { return out << c.title; }

class HelpWays : public ::testing::TestWithParam<HelpWayCase> {};

TEST_P(HelpWays, PrintTheHelpAndExitZero)
{
    const CliRun run = RunCli(GetParam().arguments);
    // An empty sameAs leaves out the command and asks for the program's own help. Comparing two
    // runs keeps the wording out of this test, so the help can change without it.
    const QStringList original =
        GetParam().sameAs.isEmpty() ? QStringList{"--help"} : QStringList{GetParam().sameAs, "--help"};
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_EQ(run.out, RunCli(original).out);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HelpWays,
    ::testing::Values(HelpWayCase{"ShortOption", {"-h"}, {}}, HelpWayCase{"HelpCommand", {"help"}, {}},
                      HelpWayCase{"HelpOfACommand", {"help", "diff"}, "diff"},
                      HelpWayCase{"ShortOptionOfACommand", {"records", "-h"}, "records"}),
    [](const auto &info) { return std::string(info.param.title); });

TEST(ProgramVersion, IsPrintedOnStdout)
{
    const CliRun run = RunCli({"--version"});
    EXPECT_EQ(run.status, 0);
    // The whole output is compared, so a new version number has to be entered here as well.
    EXPECT_EQ(run.out, "tessaly-cli 1.0.0\n");
}

TEST(HelpOfNoCommand, IsAUsageErrorNamingIt)
{
    const CliRun run = RunCli({"help", "compare"});
    EXPECT_EQ(run.status, 2);
    // The message bears the name of the help command, and the usage below it is the program's,
    // since "compare" has none of its own.
    EXPECT_TRUE(run.err.startsWith("tessaly-cli: help: no such command \"compare\"\nusage: tessaly-cli COMMAND"))
        << run.err.toStdString();
}

} // namespace
