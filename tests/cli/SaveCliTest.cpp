/*
 * Runs the save command on real files and standard input, then reads the database back with
 * records and show, so that a message of success or refusal is checked against what was stored.
 * Most cases are rows of a table: placeholder words in the arguments become scratch files, the
 * command runs, and its status, both outputs and the list of records are compared exactly. Tests
 * of their own cover pictures, a file name that is not UTF-8 and a name that is already stored.
 * Each test has its own folder, so the first record saved has id 1.
 */
#include "CliRun.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

namespace {

// The length is given because the third byte is a NUL, at which a plain C string would end after
// two bytes.
const QByteArray Picture("\xFF\xD8\x00picture\xFF\xD9", 12);

struct SaveCase {
    const char *title;
    QStringList arguments;  // after "save --folder DIR"; CONFIG, PICTURE and FOLDER name scratch files
    QByteArray config;      // the bytes of CONFIG
    QByteArray input;       // standard input
    int status;
    QByteArray out;
    QByteArray err;         // {CONFIG} and {FOLDER} stand for their paths
    // One line for each record with its id, name and size in bytes, parted by tabs; empty when the
    // save must leave nothing behind.
    QByteArray stored;      // records --long ConfDB afterwards
};

// Makes GoogleTest print a case by its title rather than by its raw bytes.
std::ostream &operator<<(std::ostream &out, const SaveCase &c) { return out << c.title; }

class SaveCli : public ::testing::TestWithParam<SaveCase> {
protected:
    // The list is taken by value, so the shared parameter stays as it is. A scratch file is
    // written only when its word occurs: a case that reads "-" has no CONFIG file at all. The
    // picture is recognised only in its joined form, "--picture=PICTURE".
    QStringList filled(QStringList arguments)
    {
        for (QString &argument : arguments) {
            if (argument == "CONFIG")
                argument = scratch.write("c.txt", GetParam().config);
            else if (argument == "--picture=PICTURE")
                argument = "--picture=" + scratch.write("map.jpg", Picture);
            else if (argument == "FOLDER")
                argument = folder.path();
        }
        return arguments;
    }

    TestFolder folder;
    Scratch scratch;
};

// Nothing is stored short while "saved" is said; a refused save stores nothing.
TEST_P(SaveCli, StoresEveryByteOrNothing)
{
    const CliRun run =
        RunCli(QStringList{"save", "--folder", folder.path()} + filled(GetParam().arguments), GetParam().input);

    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_EQ(run.out.toStdString(), GetParam().out.toStdString());
    QByteArray err = GetParam().err;
    // The name c.txt must be the one that filled() writes, or the path in the expected message
    // would not match.
    err.replace("{CONFIG}", scratch.path("c.txt").toUtf8()).replace("{FOLDER}", folder.path().toUtf8());
    EXPECT_EQ(run.err.toStdString(), err.toStdString());
    // Asked after each case, also after a refusal, so a message that nothing was saved is held
    // against the database itself.
    EXPECT_EQ(RunCli({"records", "--folder", folder.path(), "--long", "ConfDB"}).out.toStdString(),
              GetParam().stored.toStdString());
}

const QByteArray Saved = "Configuration record n has been saved!\n";
const QByteArray NothingSaved = ". Nothing was saved.\n";

// The offsets count bytes from 0: "hostname r1" and its line end take 12, so the NUL behind them
// is at 12. In the UTF-16 text the zero at offset 3 is half of the letter "a"; the first real NUL
// character starts at 4. That literal is split before the "a", which would otherwise be read as
// another hex digit of the escape. Given lengths keep the NULs in the test data.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveCli,
    ::testing::Values(
        SaveCase{"Whole", {"n", "CONFIG"}, "vlan 1\r\n", {}, 0, Saved, {}, "1\tn\t8\n"},
        SaveCase{"NulInTheMiddle", {"n", "CONFIG"}, QByteArray("hostname r1\n\0rest\n", 18), {}, 1, {},
                 "tessaly-cli: File \"{CONFIG}\" holds a NUL byte at offset 12, which a record cannot keep" + NothingSaved,
                 {}},
        SaveCase{"OnlyNuls", {"n", "CONFIG"}, QByteArray(3, '\0'), {}, 1, {},
                 "tessaly-cli: File \"{CONFIG}\" holds a NUL byte at offset 0, which a record cannot keep" + NothingSaved,
                 {}},
        SaveCase{"NulInUtf16", {"n", "CONFIG"}, QByteArray("\xFF\xFE" "a\0\0\0", 6), {}, 1, {},
                 "tessaly-cli: File \"{CONFIG}\" holds a NUL byte at offset 4, which a record cannot keep" + NothingSaved,
                 {}},
        SaveCase{"NulFromStdin", {"n", "-"}, {}, QByteArray("ab\0", 3), 1, {},
                 "tessaly-cli: File \"-\" holds a NUL byte at offset 2, which a record cannot keep" + NothingSaved, {}},
        SaveCase{"MissingPicture", {"--picture", "/nonexistent/map.jpg", "n", "CONFIG"}, "vlan 1\n", {}, 1, {},
                 "tessaly-cli: Cannot open file \"/nonexistent/map.jpg\". No such file or directory" + NothingSaved,
                 {}},
        SaveCase{"PictureIsAFolder", {"--picture", "FOLDER", "n", "CONFIG"}, "vlan 1\n", {}, 1, {},
                 "tessaly-cli: Cannot open file \"{FOLDER}\". Is a directory" + NothingSaved, {}},
        SaveCase{"ConfigFromStdin", {"n", "-"}, {}, "vlan 1\n", 0, Saved, {}, "1\tn\t7\n"},
        SaveCase{"PictureFromStdin", {"--picture", "-", "n", "CONFIG"}, "vlan 1\n", Picture, 0, Saved, {},
                 "1\tn\t7\n"},
        SaveCase{"StdinTwice", {"--picture", "-", "n", "-"}, {}, "vlan 1\n", 2, {},
                 "tessaly-cli: standard input can be read once only\n"
                 "usage: tessaly-cli save [--folder DIR] [--picture FILE] [--replace] [--print-id] [-q] NAME CONFIG\n"
                 "Try 'tessaly-cli save --help'.\n",
                 {}},
        SaveCase{"PrintId", {"--print-id", "n", "CONFIG"}, "vlan 1\n", {}, 0, "1\n", {}, "1\tn\t7\n"},
        SaveCase{"Quiet", {"-q", "n", "CONFIG"}, "vlan 1\n", {}, 0, {}, {}, "1\tn\t7\n"},
        SaveCase{"QuietLong", {"--quiet", "n", "CONFIG"}, "vlan 1\n", {}, 0, {}, {}, "1\tn\t7\n"},
        SaveCase{"OptionWithEquals", {"--picture=PICTURE", "n", "CONFIG"}, "vlan 1\n", {}, 0, Saved, {},
                 "1\tn\t7\n"},
        SaveCase{"ExtraArgument", {"n", "CONFIG", "more"}, "vlan 1\n", {}, 2, {},
                 "tessaly-cli: unexpected argument \"more\"\n"
                 "usage: tessaly-cli save [--folder DIR] [--picture FILE] [--replace] [--print-id] [-q] NAME CONFIG\n"
                 "Try 'tessaly-cli save --help'.\n",
                 {}}),
    [](const auto &info) { return std::string(info.param.title); });

// EmptyPicture's message names the file; checked apart for its path.
TEST(SaveCliPicture, EmptyPictureIsNamed)
{
    TestFolder folder;
    Scratch scratch;
    // The file exists and can be opened, so it is its emptiness that gets it refused, unlike the
    // missing picture in the table.
    const QString empty = scratch.write("empty.jpg", {});
    const CliRun run = RunCli({"save", "--folder", folder.path(), "--picture", empty, "n", scratch.write("c", "x\n")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tessaly-cli: Picture file \"" + empty.toUtf8() + "\" is empty. Nothing was saved.\n");
}

TEST(SaveCliPicture, PictureFromStdinIsStoredWhole)
{
    TestFolder folder;
    Scratch scratch;
    ASSERT_EQ(RunCli({"save", "--folder", folder.path(), "--picture", "-", "n", scratch.write("c", "x\n")}, Picture)
                  .status,
              0);
    // Written to a file and read back in full, since the picture holds a NUL and bytes that are
    // not text.
    ASSERT_EQ(RunCli({"show", "--folder", folder.path(), "--picture", scratch.path("out.jpg"), "ConfDB", "n"}).status,
              0);
    QFile written(scratch.path("out.jpg"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), Picture);
}

// A file name in an old 8-bit code page is opened by its bytes.
TEST(SaveCliFileName, ThatIsNotUtf8Opens)
{
    TestFolder folder;
    Scratch scratch;
    // The byte FC cannot stand alone in UTF-8. The name is therefore put together as bytes and the
    // file made with fopen, without a QString in between.
    const QByteArray name = QFile::encodeName(scratch.path("Z")) + "\xFCrich.txt";
    FILE *file = std::fopen(name.constData(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("vlan 1\n", file);
    std::fclose(file);

    // The shell's printf makes the same byte from octal 374, which is 252 or hex FC. The odd byte
    // thus reaches the program from the shell and never passes through Qt's argument list.
    const QString oddName = QStringLiteral("\"$(printf '%1\\374rich.txt')\"").arg(scratch.path("Z"));
    const QString rules = scratch.write("t.txt", "[START]\n[IF KEYWORD = \"vlan\"]\nSUM\n");
    for (const QString &command : {"save --folder \"$1\" n " + oddName, "analyze --template \"$2\" " + oddName}) {
        QProcess shell;
        // With sh -c the words after the script become $0, $1 and $2: the program, the folder and
        // the template. Because of exec the program takes the shell's place, so the exit code is
        // its own.
        shell.start("/bin/sh", {"-c", "exec \"$0\" " + command, TESSALY_CLI, folder.path(), rules});
        ASSERT_TRUE(shell.waitForFinished(60000));
        EXPECT_EQ(shell.exitCode(), 0) << command.toStdString() << ": " << shell.readAllStandardError().toStdString();
    }
    // An exit code of 0 alone would not show that the right file was read; its text must have
    // arrived in the record.
    EXPECT_EQ(RunCli({"show", "--folder", folder.path(), "ConfDB", "n"}).out, "vlan 1\n");
}

} // namespace

namespace {

// A name already stored is refused without --replace; with it, that record takes the new text and keeps its id.
TEST(SaveCliSameName, IsRefusedUnlessReplaced)
{
    TestFolder folder;
    Scratch scratch;
    const QStringList save{"save", "--folder", folder.path()};
    ASSERT_EQ(RunCli(save + QStringList{"core", scratch.write("a.txt", "vlan 1\n")}).status, 0);
    const QString second = scratch.write("b.txt", "vlan 1\nvlan 2\n");
    // A lambda, so that each call asks the database anew, once after the refusal and once after
    // the replacement.
    const auto records = [&] { return RunCli({"records", "--folder", folder.path(), "--long", "ConfDB"}).out; };

    const CliRun refused = RunCli(save + QStringList{"core", second});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "tessaly-cli: Configuration record core already exists in database ConfDB (id 1)! "
                           "Nothing was saved; --replace replaces it.\n");
    // Still the first text with its 7 bytes; the refused one would have 14.
    EXPECT_EQ(records(), "1\tcore\t7\n");

    const CliRun replaced = RunCli(save + QStringList{"--replace", "--print-id", "core", second});
    EXPECT_EQ(replaced.status, 0);
    // The id is the same as before, so the record was changed in place and not deleted and added
    // again under a new one.
    EXPECT_EQ(replaced.out, "1\n");
    EXPECT_EQ(records(), "1\tcore\t14\n");
    EXPECT_EQ(RunCli({"show", "--folder", folder.path(), "ConfDB", "core"}).out, "vlan 1\nvlan 2\n");
}

} // namespace
