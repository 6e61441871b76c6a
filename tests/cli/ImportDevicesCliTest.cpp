// tessaly-cli import-devices against real inventory, template and task files,
// in a network namespace of its own, where a host name that is not in
// /etc/hosts fails to resolve at once.
#include "CliRun.h"

#include "tasks/files/TaskFile.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace {

// Mode 0600, which the command demands of an inventory with passwords. import() uses it unless a
// test asks for other permissions.
constexpr QFile::Permissions Private = QFile::ReadOwner | QFile::WriteOwner;

// A Telnet backup whose login and prompt come from the inventory.
const QByteArray TelnetTemplate = R"([Task]
Method=Telnet
Target=${Address}
Database=${Name}

[Dialogue]
size=4
1\Expect=Username:
1\Send=${User}
2\Expect=Password:
2\Send=${Password}
3\Expect=${Name}>
3\Send=enable
4\Expect=Password:
4\Send=${Enable}
)";

// One column for each placeholder in TelnetTemplate. This line is row 1 in the messages, so the
// first device is row 2 and its password is cell 4.
const QByteArray Header = "Name,Address,User,Password,Enable\n";

// Gives each test an empty program folder and a place for its input files. A test calls import()
// to run the command and then looks at the result through readTask(), Mode() and taskFiles(),
// which all look below the folder's Tasks directory.
class ImportDevicesCliTest : public ::testing::Test {
protected:
    CliRun import(const QByteArray &inventory, const QByteArray &taskTemplate = TelnetTemplate,
                  QStringList options = {}, QFile::Permissions inventoryPermissions = Private)
    {
        const QString inventoryPath = scratch.write(QStringLiteral("devices.csv"), inventory);
        const QString templatePath = scratch.write(QStringLiteral("backup.task"), taskTemplate);
        // Permissions are set outright and not left to how the files were created, because the
        // command looks at those of the inventory. A failure here is reported, as the run after it
        // would be refused for the wrong reason.
        EXPECT_TRUE(QFile::setPermissions(inventoryPath, inventoryPermissions));
        EXPECT_TRUE(QFile::setPermissions(templatePath, Private));
        return RunCli(QStringList{"import-devices", "--folder", folder.path()} + options
                      + QStringList{inventoryPath, templatePath});
    }

    QString tasks() const { return folder.filePath(QStringLiteral("Tasks")); }
    QString taskPath(const QString &name) const { return tasks() + '/' + name + ".task"; }

    // Reads the file back with the program's own reader, so the tests check what a task file means
    // and not how it is spelled. A file that can not be read fails the test but yields an empty
    // task, so the caller never touches an empty optional; the checks that follow may then fail
    // too. It uses EXPECT because googletest's ASSERT only works in functions that return void.
    TaskFileTask readTask(const QString &name) const
    {
        const TaskFileResult read = ReadTaskFile(taskPath(name));
        EXPECT_TRUE(read.task) << name.toStdString() << ": " << read.problem.toStdString();
        return read.task.value_or(TaskFileTask{});
    }

    // Hidden files are listed as well, so a temporary file left behind under a dot name would be
    // noticed. If Tasks does not exist the list is empty, so an empty list alone does not prove
    // that the directory was not made.
    QStringList taskFiles() const { return QDir(tasks()).entryList(QDir::Files | QDir::Hidden); }

    // Removed with its contents when the fixture is destroyed. It starts without a Tasks
    // directory, which the command has to make itself.
    QTemporaryDir folder;
    Scratch scratch;
};

mode_t Mode(const QString &path)
{
    // Starts out zeroed, so that when stat fails the function returns 0 beside the reported
    // failure and not a random value.
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    // Drops the file type and keeps the permission bits with setuid, setgid and sticky: 0100600
    // becomes 0600.
    return status.st_mode & 07777;
}

TEST_F(ImportDevicesCliTest, EachRowBecomesAPrivateTaskFileThatReadsAsItsTask)
{
    const CliRun run = import(Header + "core-1,10.0.0.1,backup,pw1,en1\n"
                                       "edge-2,localhost,netops,pw2,en2\n");

    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    // One path for each row, in the order of the inventory, and nothing else on standard output.
    EXPECT_EQ(run.out, (taskPath("core-1") + '\n' + taskPath("edge-2") + '\n').toUtf8());
    EXPECT_EQ(Mode(tasks()), 0700u);
    EXPECT_EQ(Mode(taskPath("core-1")), 0600u);
    EXPECT_EQ(Mode(taskPath("edge-2")), 0600u);

    const TaskFileTask core = readTask("core-1");
    EXPECT_TRUE(core.task.UseTelnet);
    EXPECT_EQ(core.task.TargetIp, "10.0.0.1");
    // The template says Database=${Name}, and reading the task adds ".db" to the name.
    EXPECT_EQ(core.task.DbFileName, "core-1.db");
    EXPECT_FALSE(core.scheduled);
    EXPECT_EQ(core.dialogue.ExpectCount, 4);
    // The arrays count from 0 and the steps in the file from 1, so SendStrings[0] is 1\Send and
    // ExpectStrings[2] is 3\Expect, where "${Name}>" has become "core-1>".
    EXPECT_EQ(core.dialogue.SendStrings[0], "backup");
    EXPECT_EQ(core.dialogue.SendStrings[1], "pw1");
    EXPECT_EQ(core.dialogue.ExpectStrings[2], "core-1>");
    EXPECT_EQ(core.dialogue.SendStrings[3], "en1");
    // A bitset prints its highest bit first, so the last four characters are steps 4, 3, 2 and 1.
    // "1010" marks step 4 with ${Enable} and step 2 with ${Password}; the fixed word "enable" of
    // step 3 and the user name of step 1 are not secret.
    EXPECT_EQ(core.dialogue.SecretSends.to_string().substr(ATCommand::Capacity - 4), "1010")
        << "the lines of ${Password} and ${Enable} are marked as passwords";

    QFile edge(taskPath("edge-2"));
    ASSERT_TRUE(edge.open(QIODevice::ReadOnly));
    EXPECT_TRUE(edge.readAll().contains("Target=localhost\n")) << "a host name stays one, resolved at each load";
    EXPECT_EQ(readTask("edge-2").task.TargetIp, "127.0.0.1");
}

TEST_F(ImportDevicesCliTest, RowsOverrideTheTemplatesMethodDatabaseAndSshLogin)
{
    // Has no Target, which each row's Address supplies, and brings an SSH login of its own, so the
    // rows can show when a cell wins and when the template stays.
    const QByteArray sshTemplate = R"([Task]
Method=SSH
Database=Fleet
SshUser=template-user
SshPassword=template-password

[Schedule]
Start=2027-01-01 02:00:00
IntervalHours=24

[Dialogue]
size=1
1\Expect=" "
1\Send=show running-config
)";
    // An empty cell keeps the template's value. The first row replaces only the login, the second
    // only the database, and the third changes the method to Telnet.
    const CliRun run = import("Name,Address,Method,Database,User,Password\n"
                              "ssh-own,10.0.0.1,,,row-user,row-password\n"
                              "ssh-kept,10.0.0.2,,Edge,,\n"
                              "telnet,10.0.0.3,Telnet,,row-user,row-password\n",
                              sshTemplate);

    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const TaskFileTask own = readTask("ssh-own");
    EXPECT_FALSE(own.task.UseTelnet);
    EXPECT_EQ(own.task.SshUser, "row-user");
    EXPECT_EQ(own.task.SshPassword, "row-password");
    EXPECT_EQ(own.task.DbFileName, "Fleet.db");
    EXPECT_TRUE(own.scheduled);
    // The template's Start holds a date and a time; StartDate carries only the date, and the hours
    // between two runs are kept as text.
    EXPECT_EQ(own.task.StartDate, "2027-01-01");
    EXPECT_EQ(own.task.LoopHours, "24");

    const TaskFileTask kept = readTask("ssh-kept");
    EXPECT_EQ(kept.task.SshUser, "template-user");
    EXPECT_EQ(kept.task.SshPassword, "template-password");
    EXPECT_EQ(kept.task.DbFileName, "Edge.db");

    const TaskFileTask telnet = readTask("telnet");
    EXPECT_TRUE(telnet.task.UseTelnet);
    // The row turns an SSH template into a Telnet task. Neither the template's SSH user nor the
    // one in the row may remain as its SSH login.
    EXPECT_TRUE(telnet.task.SshUser.isEmpty());
}

struct QuotingCase {
    const char *name;
    QByteArray inventory;
    QByteArray password;  // the cell as the task file must send it
};

// googletest finds this by the type of its argument, so it has to stand in the same namespace as
// QuotingCase. It names the case in failure messages instead of dumping its bytes.
void PrintTo(const QuotingCase &c, std::ostream *out)
{
    *out << c.name;
}

class InventoryQuoting : public ImportDevicesCliTest, public ::testing::WithParamInterface<QuotingCase> {};

TEST_P(InventoryQuoting, CellReachesTheTaskFileAsWritten)
{
    const CliRun run = import(GetParam().inventory);

    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // Exactly one file shows that a quoted line break did not split the row in two and that empty
    // lines did not become devices.
    EXPECT_EQ(taskFiles(), QStringList{"core-1.task"});
    // 2\Send=${Password} is the second step, so index 1 holds the password cell.
    EXPECT_EQ(readTask("core-1").dialogue.SendStrings[1], GetParam().password);
}

// Blanks around a cell or around its quotes are dropped, those inside the quotes are kept, and a
// doubled quote stands for one. The byte order mark has to go before the header is read, or the
// first column would not be called Name. In IniSpecials the four backslashes of the C++ text are
// two in the inventory, and both must come back although a backslash can start an escape in INI
// text.
INSTANTIATE_TEST_SUITE_P(
    Cells, InventoryQuoting,
    ::testing::Values(
        QuotingCase{"Plain", Header + "core-1,10.0.0.1,u,secret,e\n", "secret"},
        QuotingCase{"QuotedComma", Header + "core-1,10.0.0.1,u,\"se,cret\",e\n", "se,cret"},
        QuotingCase{"DoubledQuotes", Header + "core-1,10.0.0.1,u,\"say \"\"hi\"\"\",e\n", "say \"hi\""},
        QuotingCase{"QuotedLineBreak", Header + "core-1,10.0.0.1,u,\"two\r\nlines\",e\n", "two\r\nlines"},
        QuotingCase{"CrLfLineEnds", "Name,Address,User,Password,Enable\r\ncore-1,10.0.0.1,u,secret,e\r\n", "secret"},
        QuotingCase{"ByteOrderMark", "\xEF\xBB\xBF" + Header + "core-1,10.0.0.1,u,secret,e\n", "secret"},
        QuotingCase{"NoLineEndAtTheEnd", Header + "core-1,10.0.0.1,u,secret,e", "secret"},
        QuotingCase{"BlanksAroundCells", "Name , Address,User,Password,Enable\n core-1 , 10.0.0.1 ,u, secret ,e\n",
                    "secret"},
        QuotingCase{"QuotedBlanksKept", Header + "core-1,10.0.0.1,u,\" secret \",e\n", " secret "},
        QuotingCase{"IniSpecials", Header + "core-1,10.0.0.1,u,\"@x, a;b\\\\c\",e\n", "@x, a;b\\\\c"},
        QuotingCase{"NonAscii", Header + "core-1,10.0.0.1,u,pässwörd✓,e\n", "pässwörd✓"},
        QuotingCase{"CrOnlyLineEnds", "Name,Address,User,Password,Enable\rcore-1,10.0.0.1,u,secret,e\r", "secret"},
        QuotingCase{"BlanksAroundQuotes", Header + "core-1,10.0.0.1,u, \"se,cret\" ,e\n", "se,cret"},
        QuotingCase{"EmptyLinesBetween", Header + "\ncore-1,10.0.0.1,u,secret,e\n\n", "secret"},
        QuotingCase{"HeaderInOtherCaseAndOrder", "password,ENABLE,address,user,name\nsecret,e,10.0.0.1,u,core-1\n",
                    "secret"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ImportDevicesCliTest, EveryRowIsCheckedAndEachRefusalHasItsLineWithItsRow)
{
    const CliRun run = import(Header + "core-1,10.0.0.1,u,p,e\n"
                                       "short,10.0.0.2,u\n"
                                       "long,10.0.0.3,u,p,e,extra\n"
                                       "\"multi\nline\",10.0.0.4,u,p,e\n"
                                       "CORE-1,10.0.0.5,u,p,e\n"
                                       "no-user,10.0.0.6,,p,e\n");

    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    // Only the first refusal carries the program's name. CORE-1 clashes with core-1 because names
    // are compared without regard to case, and the message for row 5 repeats the name with its
    // line break.
    EXPECT_EQ(run.err.toStdString(),
              "tessaly-cli: row 3: 3 cells, but the header names 5 columns\n"
              "row 4: 6 cells, but the header names 5 columns\n"
              "row 5: Name \"multi\nline\" holds a control character, which no file name of ours may hold, so it can "
              "not name a task file\n"
              "row 6 (line 7): Name \"CORE-1\" is given in row 2 already\n"
              "row 7 (line 8): User is empty, but the template uses ${User} in [Dialogue] 1\\Send\n"
              "No task file was written. Rows are counted as a spreadsheet counts them, the header being row 1.\n");
    // Row 2 is in order, and still it gets no file: the rows are all checked before anything is
    // written.
    EXPECT_FALSE(QFileInfo::exists(tasks())) << "nothing is made when a row is refused";
}

struct RefusalCase {
    const char *name;
    QByteArray inventory;
    QByteArray problem;  // a line of standard error
    // Cases that leave this out use TelnetTemplate unchanged.
    QByteArray taskTemplate = TelnetTemplate;
};

void PrintTo(const RefusalCase &c, std::ostream *out)
{
    *out << c.name;
}

class ImportRefusal : public ImportDevicesCliTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ImportRefusal, IsToldByItsRowAndWritesNothing)
{
    const RefusalCase &c = GetParam();
    const CliRun run = import(c.inventory, c.taskTemplate);

    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    // The message's first line carries the program's prefix; each refusal is a line.
    ASSERT_TRUE(run.err.startsWith("tessaly-cli: ")) << run.err.toStdString();
    // With the prefix cut off, the first refusal compares like the ones after it. The text is
    // split at line ends, so a problem given in a case must lie within one line.
    const QList<QByteArray> lines = run.err.mid(qstrlen("tessaly-cli: ")).split('\n');
    // Only the start of the line has to match. AddressUnresolvable depends on that: its line goes
    // on with the resolver's own reason, which differs between systems.
    const auto told = [&](const QByteArray &line) { return line.startsWith(c.problem); };
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), told))
        << run.err.toStdString() << "\nexpected: " << c.problem.toStdString();
    EXPECT_TRUE(run.err.endsWith("No task file was written. Rows are counted as a spreadsheet counts them, the header "
                                 "being row 1.\n"))
        << run.err.toStdString();
    EXPECT_TRUE(taskFiles().isEmpty()) << taskFiles().join(' ').toStdString();
}

// A row that is accepted. Put before a faulty one, it moves the fault to row 3 and shows that a
// good row is not written either.
const QByteArray Good = "core-1,10.0.0.1,u,p,e\n";

// Works on a copy, since replace() changes the array it is called on. A text that is not found
// leaves the template as it was, so it must match a line exactly; "Expect=Password:" alone would
// change steps 2 and 4 both. The result can be chained with another replace().
QByteArray TemplateWith(const QByteArray &line, const QByteArray &by)
{
    return QByteArray(TelnetTemplate).replace(line, by);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ImportRefusal,
    ::testing::Values(
        RefusalCase{"NameWithASlash", Header + Good + "../etc,10.0.0.2,u,p,e\n",
                    "row 3: Name \"../etc\" holds \"/\", which no file name of ours may hold, so it can not name "
                    "a task file"},
        RefusalCase{"NameHidden", Header + ".core,10.0.0.2,u,p,e\n",
                    "row 2: Name \".core\" starts with \".\", which would hide its file, so it can not name a task "
                    "file"},
        RefusalCase{"NameEmpty", Header + ",10.0.0.2,u,p,e\n", "row 2: Name is empty"},
        RefusalCase{"NameTwice", Header + Good + Good, "row 3: Name \"core-1\" is given in row 2 already"},
        RefusalCase{"AddressEmpty", Header + "core-1,,u,p,e\n", "row 2: Address is empty"},
        RefusalCase{"AddressWithABlank", Header + "core-1,10.0.0.1 x,u,p,e\n",
                    "row 2: Address \"10.0.0.1 x\" names no device: it holds a blank or a control character"},
        RefusalCase{"AddressUnresolvable", Header + "core-1,no-such-device.invalid,u,p,e\n",
                    "row 2: Address \"no-such-device.invalid\" names no device: the host name "
                    "\"no-such-device.invalid\" does not resolve: "},
        RefusalCase{"AddressWithABadPort", Header + "core-1,10.0.0.1:99999,u,p,e\n",
                    "row 2: Address \"10.0.0.1:99999\" names no device: the port \"99999\" is not a number from 1 to "
                    "65535"},
        RefusalCase{"UsedCellEmpty", Header + "core-1,10.0.0.1,u,p,\n",
                    "row 2: Enable is empty, but the template uses ${Enable} in [Dialogue] 4\\Send"},
        RefusalCase{"MethodUnknown", "Name,Address,User,Password,Enable,Method\ncore-1,10.0.0.1,u,p,e,FTP\n",
                    "row 2: [Task] Method must be Telnet or SSH, not \"FTP\""},
        RefusalCase{"SshWithoutALogin", "Name,Address,User,Password,Enable,Method\ncore-1,10.0.0.1,,p,e,SSH\n",
                    "row 2: [Task] SshUser is missing: an SSH task logs in with it",
                    TemplateWith("1\\Send=${User}", "1\\Send=backup")},
        RefusalCase{"DatabaseUnsafe", "Name,Address,User,Password,Enable,Database\ncore-1,10.0.0.1,u,p,e,a/b\n",
                    "row 2: [Task] Database \"a/b\" holds \"/\", which no file name of ours may hold"},
        RefusalCase{"QuoteNeverClosed", Header + Good + "core-2,10.0.0.2,u,\"p,e\n",
                    "row 3: the \" that opens cell 4 is never closed"},
        RefusalCase{"TextAfterTheClosingQuote", Header + "core-1,10.0.0.1,u,\"p\"x,e\n",
                    "row 2: cell 4 goes on after its closing \": write a quote inside the quotes as \"\""},
        RefusalCase{"QuoteInsideAnUnquotedCell", Header + "core-1,10.0.0.1,u,p\"x,e\n",
                    "row 2: cell 4 holds a \" but does not start with one: write the cell in double quotes, with \"\" "
                    "for each quote in it"},
        RefusalCase{"RowAfterAQuotedLineBreak", Header + "core-1,10.0.0.1,u,\"p\r\nq\",e\r\ncore-2,10.0.0.2,u,p\r\n",
                    "row 3 (line 4): 4 cells, but the header names 5 columns"},
        RefusalCase{"RowNumbersCountEmptyLines", Header + "\n" + "core-1,,u,p,e\n", "row 3: Address is empty"},
        RefusalCase{"SameFaultInEveryRowToldOnce", Header + Good + "core-2,10.0.0.2,u,p,e\n",
                    "every row: [Dialogue] 4\\Expect is empty (write \" \" for the wildcard)",
                    TemplateWith("4\\Expect=Password:", "4\\Expect=")},
        RefusalCase{"NotUtf8", Header + "core-1,10.0.0.1,u,caf\xe9,e\n",
                    "line 2 is not UTF-8 text: save the inventory as UTF-8 CSV"},
        RefusalCase{"OnlyAHeader", Header, "the inventory has no rows below its header"},
        RefusalCase{"Empty", "\n", "the inventory is empty: its first row names the columns"}),
    [](const auto &info) { return std::string(info.param.name); });

// Faults of the header are told as row 1 and those of the template without a row, as they do not
// depend on a device. PlaceholderWithoutItsColumn replaces ${Password} and ${Enable} with fixed
// text, so ${User} is the only placeholder left without a column. With semicolons the header is
// the single cell "Name;Address", so no column is called Name. ColumnTwice gives the second one as
// "name", since case does not matter.
INSTANTIATE_TEST_SUITE_P(
    HeaderAndTemplate, ImportRefusal,
    ::testing::Values(
        RefusalCase{"NoAddressColumn", "Name,User,Password,Enable\ncore-1,u,p,e\n",
                    "row 1: the header names no Address column"},
        RefusalCase{"SemicolonsBetweenCells", "Name;Address\ncore-1;10.0.0.1\n",
                    "row 1: the header names no Name column (cells are separated by commas, not \";\")"},
        RefusalCase{"ColumnTwice", "Name,Address,name\ncore-1,10.0.0.1,x\n", "row 1: column Name is named twice"},
        RefusalCase{"PlaceholderWithoutItsColumn", "Name,Address\ncore-1,10.0.0.1\n",
                    "template: [Dialogue] 1\\Send uses ${User}, but the inventory has no User column",
                    TemplateWith("2\\Send=${Password}", "2\\Send=p").replace("4\\Send=${Enable}", "4\\Send=e")},
        RefusalCase{"UnknownPlaceholder", Header + Good,
                    "template: [Dialogue] 3\\Send uses ${Hostname}, which is none of ${Name}, ${Address}, ${User}, "
                    "${Password}, ${Enable}",
                    TemplateWith("3\\Send=enable", "3\\Send=${Hostname}")},
        RefusalCase{"PlaceholderNeverClosed", Header + Good,
                    "template: [Dialogue] 3\\Send holds \"${\" without its closing \"}\"",
                    TemplateWith("3\\Send=enable", "3\\Send=${Name")},
        RefusalCase{"OneTargetForAll", Header + Good,
                    "template: [Task] Target names no placeholder, so every device would be backed up from one "
                    "target: write ${Address}",
                    TemplateWith("Target=${Address}", "Target=10.0.0.1")},
        RefusalCase{"KeyOfNoTaskFile", Header + Good, "template: [Task] Databse is not a key of a task file",
                    TemplateWith("Database=", "Databse=")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ImportDevicesCliTest, ExistingTaskFileIsReplacedOnlyWithReplace)
{
    // Makes the Tasks directory the way the command does it. The file is then swapped for one with
    // other contents and the default permissions of a new file.
    ASSERT_EQ(import(Header + Good).status, 0);
    QFile::remove(taskPath("core-1"));
    ASSERT_TRUE(QDir(tasks()).exists());
    QFile old(taskPath("core-1"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("hand-made");
    old.close();

    // core-2 would be a new file, but the clash in row 2 holds it back as well, as the listing
    // below confirms.
    const CliRun refused = import(Header + Good + "core-2,10.0.0.2,u,p,e\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.toStdString(),
              "tessaly-cli: row 2: task file " + taskPath("core-1").toStdString()
                  + " is there already\n"
                    "No task file was written. Rows are counted as a spreadsheet counts them, the header being row 1. "
                    "--replace replaces the task files that are there already.\n");
    EXPECT_EQ(taskFiles(), QStringList{"core-1.task"});

    const CliRun replaced = import(Header + Good + "core-2,10.0.0.2,u,p,e\n", TelnetTemplate, {"--replace"});
    EXPECT_EQ(replaced.status, 0) << replaced.err.toStdString();
    // "hand-made" is no task file, so reading the user name of the inventory back proves that the
    // contents were replaced.
    EXPECT_EQ(readTask("core-1").dialogue.SendStrings[0], "u");
    // The old file was created without private permissions, so 0600 shows that the replacement
    // does not take over the mode of the file it replaces.
    EXPECT_EQ(Mode(taskPath("core-1")), 0600u);
    EXPECT_EQ(taskFiles(), (QStringList{"core-1.task", "core-2.task"}));
}

TEST_F(ImportDevicesCliTest, InventoryWithPasswordsMustBePrivate)
{
    constexpr QFile::Permissions GroupReadable = Private | QFile::ReadGroup;
    // Being readable by the group is enough for a refusal, since the Password cell is filled.
    const CliRun refused = import(Header + Good, TelnetTemplate, {}, GroupReadable);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.startsWith("tessaly-cli: the inventory holds passwords (column Password) and can be read or changed "
                                       "by its group or by others: make it private with chmod 600 "))
        << refused.err.toStdString();
    EXPECT_TRUE(taskFiles().isEmpty());

    // The column is there but its cell is empty, and what counts is a password and not the column.
    // The template must not use ${Password} then, because an empty cell that is used would be
    // refused, nor ${Enable}, which has no column here.
    const QByteArray noSecrets = "Name,Address,User,Password\ncore-1,10.0.0.1,u,\n";
    const CliRun accepted = import(noSecrets, TemplateWith("2\\Send=${Password}", "2\\Send=p")
                                                  .replace("4\\Send=${Enable}", "4\\Send=e"),
                                   {}, GroupReadable | QFile::ReadOther);
    EXPECT_EQ(accepted.status, 0) << "an empty password column holds no secret: " << accepted.err.toStdString();
}

// HelpCliTest.cpp has a struct of the same name; the unnamed namespaces keep the two apart when
// both are linked into one program.
struct UsageCase {
    const char *name;
    QStringList arguments;
    const char *error;
};

void PrintTo(const UsageCase &c, std::ostream *out)
{
    *out << c.name;
}

// Needs no fixture, as the arguments are refused before the files are read; the inventories and
// templates named in the cases do not exist.
class ImportUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(ImportUsage, ExitsTwoWithItsReason)
{
    const CliRun run = RunCli(QStringList{"import-devices"} + GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    // The error is compared from the start of the output on, right after the program's name, so a
    // case may leave out whatever follows.
    EXPECT_TRUE(run.err.startsWith("tessaly-cli: " + QByteArray(GetParam().error))) << run.err.toStdString();
}

// The first three cases end with the command's usage line. A missing program folder is told by its
// path alone, and before the missing inventory is noticed.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ImportUsage,
    ::testing::Values(
        UsageCase{"NoTemplate", {"devices.csv"}, "missing argument\nusage: tessaly-cli import-devices "},
        UsageCase{"ThreeFiles", {"a.csv", "b.task", "c"}, "unexpected argument \"c\"\nusage: tessaly-cli import-devices "},
        UsageCase{"UnknownOption", {"--force", "a.csv", "b.task"}, "unknown option \"--force\"\nusage: tessaly-cli import-devices "},
        UsageCase{"NoSuchFolder", {"--folder", "/nonexistent/tessaly", "a.csv", "b.task"},
                  "/nonexistent/tessaly: no such program folder"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
