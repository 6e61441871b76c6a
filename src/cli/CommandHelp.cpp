#include "cli/CommandHelp.h"

#include <algorithm>
#include <array>

namespace {

struct CommandText {
    const char *name;
    const char *synopsis;  // after "tessaly-cli "
    const char *help;      // after the usage line and a blank line
};

const char *const FolderOption =
    "  --folder DIR      the program folder: databases are DIR/ConfDB/NAME.db\n"
    "                    (default: the folder of tessaly-cli)\n";

const std::array Commands{
    CommandText{
        "analyze", "analyze [--template FILE] [--ranges] CONFIG",
        "Analyses the configuration file CONFIG with the rules of a script template,\n"
        "as the window's analysis does, and prints the findings.\n"
        "\n"
        "  CONFIG            a text file: UTF-8 or UTF-16 with a byte-order mark,\n"
        "                    UTF-8, or else Latin-1\n"
        "  --template FILE   the script template to use (default: the default\n"
        "                    template DefaultScript/DefaultScript.txt beside\n"
        "                    tessaly-cli)\n"
        "  --ranges          also print the highlighted ranges\n"
        "\n"
        "Output (UTF-8): the findings tree, one node a line, two blanks of indent per\n"
        "level; a line \"--\"; the statistics, ID<TAB>KEYWORD<TAB>COUNT; with --ranges\n"
        "a line \"--\" and START<TAB>LENGTH<TAB>BOLD<TAB>COLOUR per highlight (START\n"
        "and LENGTH in characters from 0, line breaks counting one; BOLD 1 or 0;\n"
        "COLOUR the colour value, red in the lowest byte).\n"
        "A backslash, TAB, CR and LF in a name or text are written as \\\\, \\t, \\r\n"
        "and \\n, so each value stays one field of one line.\n"
        "Exit status: 0 analysed; 1 a file cannot be read or the template has an\n"
        "error (the message on standard error); 2 a usage error.\n"
        "Example: tessaly-cli analyze --template rules.txt core-switch.txt\n"},
    CommandText{
        "databases", "databases [--folder DIR]",
        "Lists the databases of DIR/ConfDB, the default database ConfDB among\n"
        "them; a program folder without ConfDB/ConfDB.db gets it, as at the\n"
        "program's start.\n"
        "\n"
        "%FOLDER%"
        "\n"
        "Output: one database name a line, without .db, in the order the folder\n"
        "lists them.\n"
        "Exit status: 0 listed; 2 a usage error.\n"
        "Example: tessaly-cli databases --folder /srv/tessaly\n"},
    CommandText{
        "records", "records [--folder DIR] [--long] DB",
        "Lists the records of the database DB.\n"
        "\n"
        "  DB                a database name without .db: ConfDB or a backup database\n"
        "%FOLDER%"
        "  --long            also print each record's id and size, in the order the\n"
        "                    records were stored (by id)\n"
        "\n"
        "Output: one record name a line (UTF-8); with --long\n"
        "ID<TAB>NAME<TAB>BYTES a line, BYTES being the size of the stored\n"
        "configuration text. Names need not be unique; ids are.\n"
        "A backslash, TAB, CR and LF in a name or text are written as \\\\, \\t, \\r\n"
        "and \\n, so each value stays one field of one line.\n"
        "Exit status: 0 listed; 1 the database cannot be read (the message on\n"
        "standard error; when reading stopped midway, the records read before are\n"
        "printed); 2 a usage error.\n"
        "Example: tessaly-cli records --long R1\n"},
    CommandText{
        "show", "show [--folder DIR] [--picture FILE] DB RECORD",
        "Prints the configuration text of RECORD in database DB; of several\n"
        "records of that name, the first stored.\n"
        "\n"
        "  DB                a database name without .db: ConfDB or a backup database\n"
        "  RECORD            a record name, as tessaly-cli records DB prints it\n"
        "%FOLDER%"
        "  --picture FILE    also write the record's topology picture to FILE, when\n"
        "                    it has one\n"
        "\n"
        "Output: the stored text, byte for byte.\n"
        "Exit status: 0 shown; 1 no such record, the database cannot be read or\n"
        "FILE cannot be written (the message on standard error); 2 a usage error.\n"
        "Example: tessaly-cli show R1 \"Backup_2026-12-15 10:00:00\" > r1.txt\n"},
    CommandText{
        "save", "save [--folder DIR] [--picture FILE] NAME CONFIG",
        "Saves the configuration file CONFIG as record NAME in the default\n"
        "database ConfDB.\n"
        "\n"
        "  NAME              the record name, blanks included\n"
        "  CONFIG            a text file: UTF-8 or UTF-16 with a byte-order mark,\n"
        "                    UTF-8, or else Latin-1; stored as UTF-8\n"
        "%FOLDER%"
        "  --picture FILE    store FILE as the record's topology picture\n"
        "\n"
        "Output: \"Configuration record NAME has been saved!\"\n"
        "Exit status: 0 saved; 1 nothing saved: an empty file or name, a file that\n"
        "cannot be read, a database that cannot be written (the message on\n"
        "standard error); 2 a usage error.\n"
        "Example: tessaly-cli save --picture map.jpg \"core 1\" core1.txt\n"},
    CommandText{
        "delete", "delete [--folder DIR] DB RECORD",
        "Deletes every record named RECORD from the database DB.\n"
        "\n"
        "  DB                a database name without .db: ConfDB or a backup database\n"
        "  RECORD            a record name, as tessaly-cli records DB prints it\n"
        "%FOLDER%"
        "\n"
        "Output: \"Record RECORD has been deleted!\"\n"
        "Exit status: 0 deleted; 1 no such record or the database cannot be\n"
        "written (the message on standard error); 2 a usage error.\n"
        "Example: tessaly-cli delete ConfDB \"core 1\"\n"},
    CommandText{
        "search", "search [--folder DIR] [--case-sensitive] KEYWORD DB...",
        "Finds every line that holds KEYWORD in every record of the databases DB...,\n"
        "in the order given.\n"
        "\n"
        "  KEYWORD           plain text, blanks included (no pattern)\n"
        "  DB...             one or more database names without .db\n"
        "%FOLDER%"
        "  --case-sensitive  tell capitals from small letters\n"
        "\n"
        "Output (UTF-8): DATABASE<TAB>RECORD<TAB>LINE<TAB>TEXT a hit, DATABASE\n"
        "being the file name (R1.db) and LINE counting from 1; at most 5000 hits,\n"
        "with a notice on standard error when there were more.\n"
        "A backslash, TAB, CR and LF in a name or text are written as \\\\, \\t, \\r\n"
        "and \\n, so each value stays one field of one line.\n"
        "Exit status: 0 found; 1 nothing found (\"No search results!\"), or a\n"
        "database cannot be searched and the search stopped there (the hits before\n"
        "are printed); 2 a usage error.\n"
        "Example: tessaly-cli search \"ip route\" ConfDB R1 R2\n"},
    CommandText{
        "diff", "diff [--folder DIR] [--context N] [--all-lines] DB RECORD [DB2] RECORD2",
        "Compares two stored configurations line by line and prints the difference\n"
        "from RECORD of database DB to RECORD2 of database DB2 (of DB when DB2 is\n"
        "left out) as a unified diff. Of several records of one name, the first\n"
        "stored is taken. CR LF and LF end a line alike, and a final line break is\n"
        "no change.\n"
        "\n"
        "Volatile lines, which change on every backup without the configuration\n"
        "changing (timestamps, byte counts), are left out of both sides: the lines\n"
        "matching any regular expression of the file DiffIgnore.txt in DIR, or\n"
        "beside tessaly-cli when DIR has none. One expression a line; blank lines\n"
        "and lines starting with # are comments.\n"
        "\n"
        "  DB, DB2           database names without .db: ConfDB or backup databases\n"
        "  RECORD, RECORD2   record names, as tessaly-cli records DB prints them\n"
        "%FOLDER%"
        "  --context N       N unchanged lines around each change (default 3)\n"
        "  --all-lines       compare every line: no volatile-line filter\n"
        "\n"
        "Output: \"--- DB/RECORD\", \"+++ DB2/RECORD2\", then each hunk: its header\n"
        "\"@@ -START,COUNT +START,COUNT @@\" and its lines, each marked \" \" (in both),\n"
        "\"-\" (only in the first) or \"+\" (only in the second). Nothing when the\n"
        "records do not differ.\n"
        "Exit status, as diff's: 0 no difference; 1 the records differ; 2 trouble:\n"
        "a usage error, a database or record that cannot be read, or a line of\n"
        "DiffIgnore.txt that is no regular expression (its line number on standard\n"
        "error); nothing is compared then.\n"
        "Examples:\n"
        "  tessaly-cli diff R1 \"Backup_2026-12-14 10:00:00\" \"Backup_2026-12-15 10:00:00\"\n"
        "  tessaly-cli diff --all-lines ConfDB core-1 R1 \"Backup_2026-12-15 10:00:00\"\n"},
    CommandText{
        "run-task", "run-task [--folder DIR] TASKFILE",
        "Runs the task TASKFILE describes once, now, as a scheduled run would, and\n"
        "writes the run to DIR/TaskRuns.log. DIR is the program folder (default: the\n"
        "folder of tessaly-cli): databases in DIR/ConfDB, SSH host keys in\n"
        "DIR/known_hosts.\n"
        "\n"
        "TASKFILE is an INI file in QSettings' format:\n"
        "  [Task]\n"
        "  Method=Telnet                 Telnet or SSH\n"
        "  Target=192.0.2.10             IPv4 address or host name\n"
        "  Database=CoreBackups          without .db; empty or absent: run only\n"
        "  SshUser=...  SshPassword=...  SSH only, both needed\n"
        "  LineSeconds=30                Telnet: how long a dialogue line waits\n"
        "                                for its expect string (default 30)\n"
        "  QuietSeconds=30               Telnet: after the last line, a device\n"
        "                                silent this long ends the capture\n"
        "                                (default 30); the prompt awaited last,\n"
        "                                back after the output, or the device\n"
        "                                closing ends it sooner\n"
        "  [Alarm]                       optional; all six keys when present\n"
        "                                (Keyword optional with MailChanges=yes)\n"
        "  Keyword=...  MailTo=\"a@example.org,NOC <b@example.org>\"  SmtpServer=...\n"
        "  SmtpUser=...  SmtpPassword=...  Sender=...\n"
        "                                MailTo and Sender: addr or Name <addr>\n"
        "  MailSecurity=starttls         starttls (default): TLS before the login\n"
        "                                or no mail at all; tls: TLS from the\n"
        "                                start (smtps); none: plain SMTP\n"
        "  SmtpPort=587                  default 465 with tls, else 25\n"
        "  VerifyCertificate=no          starttls and tls: do not check the\n"
        "                                server's certificate, for a lab server\n"
        "                                (default yes)\n"
        "  PlainPassword=yes             none: let the password travel readable\n"
        "                                (needed with none; default no)\n"
        "  MailChanges=yes               mail the difference from the previous\n"
        "                                backup (default no; needs Database;\n"
        "                                Keyword may then be left out)\n"
        "  [Dialogue]\n"
        "  size=3\n"
        "  1\\Expect=Username:\n"
        "  1\\Send=backup\n"
        "  2\\Expect=Password:\n"
        "  2\\Send=secret\n"
        "  3\\Expect=#\n"
        "  3\\Send=show running-config\n"
        "Write values with a comma, a ';' or blanks at either end in double quotes\n"
        "(\" \" is the wildcard expect string) and a backslash as \\\\. A file that\n"
        "holds a password or a send string must not be readable or writable by\n"
        "group or others (chmod 600).\n"
        "\n"
        "Prints Database<TAB>Record of a stored backup (a backslash, TAB, CR and LF\n"
        "written as \\\\, \\t, \\r and \\n). Exit status: 0 the run is\n"
        "complete; 1 the run failed and stored nothing (a broken connection, a\n"
        "line without its answer, its time limit; the reason on standard error),\n"
        "or did not start because a run of the same task file is under way;\n"
        "2 a usage error, no such program folder, or the task file is wrong (the\n"
        "key at fault on standard error) and nothing ran; 3 the run is complete\n"
        "(and its backup stored) but its alarm or change mail failed or its\n"
        "comparison did not run (one line on standard error). DiffIgnore.txt is\n"
        "read from DIR, else from the folder of tessaly-cli. The run log names\n"
        "the run after TASKFILE.\n"
        "Example: tessaly-cli run-task --folder /srv/tessaly core-backup.ini\n"},
    CommandText{
        "run-tasks", "run-tasks [--folder DIR] [--jobs N] [TASKFILE|FOLDER...]",
        "Runs many task files once, now, N at a time, each as run-task runs it, and\n"
        "writes every run to DIR/TaskRuns.log under its task file's name. Without\n"
        "TASKFILE or FOLDER: every *.task file in DIR/Tasks.\n"
        "\n"
        "  TASKFILE          a task file, as run-task --help describes it\n"
        "  FOLDER            a folder: its *.task files\n"
        "  --folder DIR      the program folder (default: the folder of tessaly-cli)\n"
        "  --jobs N          runs at once, 1 to 256 (default 16)\n"
        "\n"
        "Output: one line per task file as its run ends, its fields separated by\n"
        "TAB: TASKFILE, target, outcome (stored, run only, not stored, failed, not\n"
        "started, bad task file), database, record, bytes received, change (changed,\n"
        "unchanged, first backup, not compared; empty when the task does not mail\n"
        "its changes); a backslash, TAB, CR and LF written as \\\\, \\t, \\r and \\n.\n"
        "Why a file or a run failed goes to standard error, and a summary at the\n"
        "end; on a terminal also a progress line. A task file whose run is still\n"
        "under way (from the window's scheduler or another run-tasks) is not\n"
        "started, and the run log says so.\n"
        "Exit status: 0 every run is complete; 1 a task file is wrong or cannot be\n"
        "read, or a run failed or did not start (the others still run);\n"
        "2 a usage error, no such program folder or no DIR/Tasks, and nothing ran;\n"
        "3 every backup stored, but an alarm or change mail failed or a comparison\n"
        "did not run.\n"
        "Example: tessaly-cli run-tasks --folder /srv/tessaly --jobs 50\n"},
};

const CommandText *Find(const QString &command)
{
    const auto found = std::find_if(Commands.begin(), Commands.end(),
                                    [&](const CommandText &text) { return command == QLatin1String(text.name); });
    return found == Commands.end() ? nullptr : &*found;
}

QString UsageLine(const CommandText &text)
{
    return QStringLiteral("usage: tessaly-cli ") + QLatin1String(text.synopsis);
}

} // namespace

QString ProgramUsage()
{
    return QStringLiteral("usage: tessaly-cli COMMAND [ARGUMENTS]\n"
                          "       tessaly-cli COMMAND --help\n"
                          "       tessaly-cli --help");
}

QString ProgramHelp()
{
    QString help = ProgramUsage() + QStringLiteral(
                                        "\n\n"
                                        "The analysis, the configuration databases, the comparison of stored\n"
                                        "configurations and the automatic tasks of Tessaly, for scripts.\n"
                                        "\n"
                                        "Commands:\n");
    for (const CommandText &text : Commands)
        help += QStringLiteral("  ") + QLatin1String(text.synopsis) + QLatin1Char('\n');
    help += QStringLiteral(
        "\n"
        "DIR is the program folder, whose ConfDB folder holds the databases (default:\n"
        "the folder of tessaly-cli). \"--\" ends the options, so that a name starting\n"
        "with \"--\" can be given.\n"
        "Exit status: 0 success; 1 failure, told on standard error (for diff: the\n"
        "records differ); 2 a usage error (for diff: any trouble).\n"
        "Example: tessaly-cli records --help\n");
    return help;
}

std::optional<QString> CommandHelp(const QString &command)
{
    const CommandText *text = Find(command);
    if (!text)
        return std::nullopt;
    return UsageLine(*text) + QStringLiteral("\n\n") +
           QString::fromUtf8(text->help).replace(QStringLiteral("%FOLDER%"), QLatin1String(FolderOption));
}

QString UsageError(const QString &command)
{
    const CommandText *text = Find(command);
    return (text ? UsageLine(*text) : ProgramUsage()) +
           QStringLiteral("\nTry 'tessaly-cli %1 --help'.").arg(command);
}

bool AsksForHelp(const QStringList &arguments)
{
    const auto optionsEnd = std::find(arguments.begin(), arguments.end(), QStringLiteral("--"));
    return std::find(arguments.begin(), optionsEnd, QStringLiteral("--help")) != optionsEnd;
}
