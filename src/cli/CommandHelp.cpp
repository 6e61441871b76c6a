/*
 * Holds the help texts of the subcommands in one table and builds from it what the command line
 * says about itself: the program's help, a command's help and the usage part of an error. Find
 * looks a command up by name, and UsageLine turns its synopsis into the line that CommandHelp and
 * UsageError share. Paragraphs common to several commands stand once as constants, and the table
 * names them by placeholders such as %FOLDER%, which CommandHelp fills in. The table is constant,
 * so no call has to come before another.
 */
#include "cli/CommandHelp.h"

#include <algorithm>
#include <array>

namespace {

// One row of the table. The members point to string literals, which live as long as the program,
// so rows and pointers to rows can be handed around freely.
struct CommandText {
    // What the user types, compared as a whole and with case by Find. It is read as Latin-1, so
    // keep it to ASCII.
    const char *name;
    // Begins with the command's name again, because it is printed without `name` both in the usage
    // line and in the program's list of commands. Keep it free of line breaks: ProgramHelp gives
    // each synopsis one line of its own. It is read as Latin-1, unlike `help`, so a character
    // beyond ASCII would come out garbled.
    const char *synopsis;  // after "tessaly-cli "
    // UTF-8, since the text for analyze holds an ellipsis. It may hold the four placeholders
    // CommandHelp knows, and it ends with a line break of its own, as nothing is added after it.
    const char *help;      // after the usage line and a blank line
};

// Put in place of %FOLDER%. It brings its own indent and its last line break, so the placeholder
// stands in the table without either; a line break added there would leave a blank line among the
// options. The description starts at column 20, counted from 0, like those of the options around
// it. The texts for analyze, run-task, import-devices and run-tasks describe the folder in their
// own words, so a change here has to be carried over to them by hand.
const char *const FolderOption =
    "  --folder DIR      the program folder: databases are DIR/ConfDB/NAME.db\n"
    "                    (default: the folder of tessaly-cli); a DIR that is not\n"
    "                    there is a usage error\n";

// Put in place of %ESCAPING%. It describes in words what ListField writes, so the two have to
// change together. Backslashes are doubled for the C++ literal: four of them here print as two,
// which is how ListField writes a single one. The texts for run-task and run-tasks word the same
// rule themselves and do not follow a change made here.
const char *const EscapingNote =
    "In names and line texts of tab-separated output a backslash, TAB, LF and CR\n"
    "are written as \\\\, \\t, \\n and \\r, any other control character as \\xHH\n"
    "(ESC as \\x1B), so each value stays one field of one line.\n";

// Put in place of %LINES% for analyze, search and diff, the commands whose output carries line
// numbers. A text that ends a line with a lone CR therefore gets the same numbers from each of
// them, as far as this promise to the user goes; a change to how one of them counts lines touches
// this note.
const char *const LineNumbersNote =
    "Lines are numbered from 1 as the window's configuration pane shows them:\n"
    "CR LF, LF or a lone CR ends a line.\n";

// Put in place of %FORMAT%. The names are the values a user passes after --format, so a format
// added to the parser has to be named here too. The note stands for analyze, databases, records,
// search and diff; audit picks its form with --csv and --html instead and has no such line.
const char *const FormatOption =
    "  --format F        text (the default), tsv (tab-separated rows) or json\n";

// The order of the rows is the order in which ProgramHelp lists the commands; the array takes its
// size from them, so a new command needs only a new row here. Limits, defaults and exit statuses
// in the texts are plain words, not taken from the code that keeps them: the 100 rules and 1000
// lines under analyze, or the 16 jobs under run-tasks, have to be changed here by hand when the
// code changes. A misspelt placeholder is not noticed and would be printed as it stands.
const std::array Commands{
    CommandText{
        "analyze", "analyze [--folder DIR] [--template FILE] [--ranges] [--format F] CONFIG",
        "Analyses the configuration file CONFIG with the rules of a script template,\n"
        "as the window's analysis does, and prints the findings.\n"
        "\n"
        "  CONFIG            a text file (\"-\": standard input): UTF-8 or UTF-16 with\n"
        "                    a byte-order mark, UTF-8, or else Latin-1\n"
        "  --template FILE   the script template to use (default: the default\n"
        "                    template DefaultScript/DefaultScript.txt of DIR)\n"
        "  --folder DIR      the program folder (default: the folder of tessaly-cli)\n"
        "  --ranges          also print the highlighted ranges\n"
        "%FORMAT%"
        "\n"
        "Output (UTF-8), text: the findings tree, one node a line, two blanks of\n"
        "indent per level, a rule's list of at most 1000 lines ending in\n"
        "\"… N more lines\" when more matched; a line \"--\"; the statistics,\n"
        "ID<TAB>KEYWORD<TAB>COUNT; with --ranges a line \"--\" and\n"
        "START<TAB>LENGTH<TAB>BOLD<TAB>COLOUR per highlight (START and LENGTH in\n"
        "characters from 0, line breaks counting one; BOLD 1 or 0; COLOUR the\n"
        "colour value, red in the lowest byte).\n"
        "tsv: RULE<TAB>LINE<TAB>COLUMN<TAB>LENGTH<TAB>TEXT a match, every match of\n"
        "every rule, COLUMN and LENGTH in characters of the rule's name in the line\n"
        "(COLUMN from 1; 0 and 0 when the rule's expression alone matched).\n"
        "json: {\"statistics\": [{id, keyword, count}], \"matches\": [{rule, line,\n"
        "column, length, text}]}.\n"
        "%LINES%"
        "%ESCAPING%"
        "Rules past the 100th of a template are left out, with a warning on\n"
        "standard error.\n"
        "Exit status: 0 analysed; 1 a file cannot be read or the template has an\n"
        "error (the message on standard error); 2 a usage error, or a template\n"
        "that yields no rule (no \"[START]\" line, or no rule after it).\n"
        "Example: tessaly-cli analyze --template rules.txt --format tsv core-switch.txt\n"},
    CommandText{
        "databases", "databases [--folder DIR] [--format F]",
        "Lists the databases of DIR/ConfDB, the default database ConfDB among\n"
        "them; a program folder without ConfDB/ConfDB.db gets it, as at the\n"
        "program's start.\n"
        "\n"
        "%FOLDER%"
        "%FORMAT%"
        "\n"
        "Output: one database name a line, without .db, sorted; json: an array of\n"
        "names.\n"
        "%ESCAPING%"
        "Exit status: 0 listed; 2 a usage error.\n"
        "Example: tessaly-cli databases --folder /srv/tessaly\n"},
    CommandText{
        "records", "records [--folder DIR] [--long] [--format F] DB",
        "Lists the records of the database DB.\n"
        "\n"
        "  DB                a database name without .db: ConfDB or a backup database\n"
        "%FOLDER%"
        "  --long            also print each record's id and size, in the order the\n"
        "                    records were stored (by id)\n"
        "%FORMAT%"
        "\n"
        "Output: one record name a line (UTF-8); with --long or --format tsv\n"
        "ID<TAB>NAME<TAB>BYTES a line, BYTES being the size of the stored\n"
        "configuration text; json: an array of {id, name, bytes}. Names need not\n"
        "be unique; ids are: show, diff and delete take --id.\n"
        "%ESCAPING%"
        "Exit status: 0 listed; 1 the database cannot be read (the message on\n"
        "standard error; when reading stopped midway, the records read before are\n"
        "printed); 2 a usage error.\n"
        "Example: tessaly-cli records --long R1\n"},
    CommandText{
        "show", "show [--folder DIR] [--picture FILE] DB RECORD | --id N DB",
        "Prints the configuration text of RECORD in database DB; of several\n"
        "records of that name, the first stored.\n"
        "\n"
        "  DB                a database name without .db: ConfDB or a backup database\n"
        "  RECORD            a record name, as tessaly-cli records DB prints it\n"
        "  --id N            the record with id N instead (records --long)\n"
        "%FOLDER%"
        "  --picture FILE    also write the record's topology picture to FILE, when\n"
        "                    it has one\n"
        "\n"
        "Output: the stored text, byte for byte.\n"
        "Exit status: 0 shown; 1 no such record, the database cannot be read or\n"
        "FILE cannot be written (the message on standard error); 2 a usage error\n"
        "or standard output cannot be written.\n"
        "Example: tessaly-cli show R1 \"Backup_2026-12-15 10:00:00\" > r1.txt\n"},
    CommandText{
        "save", "save [--folder DIR] [--picture FILE] [--replace] [--print-id] [-q] NAME CONFIG",
        "Saves the configuration file CONFIG as record NAME in the default\n"
        "database ConfDB. A name that is there already is refused unless\n"
        "--replace is given.\n"
        "\n"
        "  NAME              the record name, blanks included\n"
        "  CONFIG            a text file (\"-\": standard input): UTF-8 or UTF-16\n"
        "                    with a byte-order mark, UTF-8, or else Latin-1; stored\n"
        "                    as UTF-8\n"
        "%FOLDER%"
        "  --picture FILE    store FILE (\"-\": standard input) as the record's\n"
        "                    topology picture\n"
        "  --replace         replace the text and picture of the record NAME (of\n"
        "                    several, the first stored), which keeps its id\n"
        "  --print-id        print the saved record's id alone\n"
        "  -q, --quiet       print nothing\n"
        "\n"
        "Output: \"Configuration record NAME has been saved!\", or the id.\n"
        "Exit status: 0 saved; 1 nothing saved: NAME is there already and\n"
        "--replace is not given, an empty file or name, a file that cannot be\n"
        "read, a file holding a NUL byte (its offset on standard error), a picture\n"
        "that cannot be read, a database that cannot be written (the message on\n"
        "standard error); 2 a usage error.\n"
        "Example: tessaly-cli save --picture map.jpg \"core 1\" core1.txt\n"},
    CommandText{
        "delete", "delete [--folder DIR] [-q] DB RECORD | --id N DB",
        "Deletes every record named RECORD from the database DB.\n"
        "\n"
        "  DB                a database name without .db: ConfDB or a backup database\n"
        "  RECORD            a record name, as tessaly-cli records DB prints it\n"
        "  --id N            only the record with id N (records --long)\n"
        "%FOLDER%"
        "  -q, --quiet       print nothing\n"
        "\n"
        "Output: \"Record RECORD has been deleted!\"\n"
        "Exit status: 0 deleted; 1 no such record or the database cannot be\n"
        "written (the message on standard error); 2 a usage error.\n"
        "Example: tessaly-cli delete ConfDB \"core 1\"\n"},
    CommandText{
        "search", "search [--folder DIR] [--case-sensitive] [--max N] [--format F] KEYWORD DB...",
        "Finds every line that holds KEYWORD in every record of the databases DB...,\n"
        "in the order given.\n"
        "\n"
        "  KEYWORD           plain text, blanks included (no pattern)\n"
        "  DB...             one or more database names without .db\n"
        "%FOLDER%"
        "  --case-sensitive  tell capitals from small letters\n"
        "  --max N           at most N hits (default 5000; 0: no limit), with a\n"
        "                    notice on standard error when there were more\n"
        "%FORMAT%"
        "\n"
        "Output (UTF-8): DATABASE<TAB>RECORD<TAB>LINE<TAB>TEXT a hit (text and tsv\n"
        "alike), DATABASE being the file name (R1.db); json: an array of\n"
        "{database, record, line, text}.\n"
        "%LINES%"
        "%ESCAPING%"
        "Exit status, as grep's: 0 found; 1 nothing found (\"No search results!\");\n"
        "2 trouble: a usage error, or a database cannot be searched and the search\n"
        "stopped there (the hits before are printed).\n"
        "Example: tessaly-cli search \"ip route\" ConfDB R1 R2\n"},
    CommandText{
        "diff",
        "diff [--folder DIR] [--context N] [--all-lines] [--stat [--format F]] DB RECORD [DB2] RECORD2"
        " | --id N --id M DB [DB2]",
        "Compares two stored configurations line by line and prints the difference\n"
        "from RECORD of database DB to RECORD2 of database DB2 (of DB when DB2 is\n"
        "left out) as a unified diff. Of several records of one name, the first\n"
        "stored is taken; --id N --id M take records N and M instead. A final line\n"
        "break is no change.\n"
        "%LINES%"
        "\n"
        "Volatile lines, which change on every backup without the configuration\n"
        "changing (timestamps, byte counts), are left out of the comparison: the\n"
        "lines matching any regular expression of the file DiffIgnore.txt in DIR,\n"
        "or beside tessaly-cli when DIR has none. One expression a line; blank lines\n"
        "and lines starting with # are comments. Inside a hunk they stand as\n"
        "context lines from the first record, so patch applies the diff to it.\n"
        "\n"
        "  DB, DB2           database names without .db: ConfDB or backup databases\n"
        "  RECORD, RECORD2   record names, as tessaly-cli records DB prints them\n"
        "  --id N --id M     the records with ids N and M (records --long)\n"
        "%FOLDER%"
        "  --context N       N unchanged lines around each change (default 3)\n"
        "  --all-lines       compare every line: no volatile-line filter\n"
        "  --stat            print the counts of the difference only\n"
        "%FORMAT%"
        "\n"
        "Output: \"--- DB/RECORD\", \"+++ DB2/RECORD2\" (DB/#N for an id), then each\n"
        "hunk: its header \"@@ -START,COUNT +START,COUNT @@\" and its lines, each\n"
        "marked \" \" (in both), \"-\" (only in the first) or \"+\" (only in the\n"
        "second). Nothing when the records do not differ. With --stat:\n"
        "\"A lines added, R lines removed, in H hunks\"; tsv:\n"
        "ADDED<TAB>REMOVED<TAB>HUNKS<TAB>FIRST<TAB>SECOND; json: {first, second,\n"
        "added, removed, hunks}.\n"
        "%ESCAPING%"
        "Exit status, as diff's: 0 no difference; 1 the records differ; 2 trouble:\n"
        "a usage error, a database or record that cannot be read, or a line of\n"
        "DiffIgnore.txt that is no regular expression (its line number on standard\n"
        "error); nothing is compared then.\n"
        "Examples:\n"
        "  tessaly-cli diff R1 \"Backup_2026-12-14 10:00:00\" \"Backup_2026-12-15 10:00:00\"\n"
        "  tessaly-cli diff --all-lines ConfDB core-1 R1 \"Backup_2026-12-15 10:00:00\"\n"
        "  tessaly-cli diff --stat --format json --id 41 --id 42 R1\n"},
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
        "  Target=192.0.2.10             IPv4 address or host name, with :PORT\n"
        "                                for a port other than 23 (Telnet) or\n"
        "                                22 (SSH), as in 192.0.2.10:2001\n"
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
        "  [Schedule]                    optional: when the program runs the task;\n"
        "                                run-task ignores it\n"
        "  Start=2026-12-15 02:00:00     the first start, on the local clock\n"
        "  IntervalHours=24              a looping task: hours (0 to 1000) and\n"
        "  IntervalMinutes=0             minutes (0 to 59), at least a minute\n"
        "  [Dialogue]\n"
        "  size=3\n"
        "  1\\Expect=Username:\n"
        "  1\\Send=backup\n"
        "  2\\Expect=Password:\n"
        "  2\\Send=secret\n"
        "  3\\Expect=#\n"
        "  3\\Send=show running-config\n"
        "  N\\Secret=yes                  optional: line N sends a password that the\n"
        "                                windows mask (the wildcard does not say so)\n"
        "Write values with a comma, a ';' or blanks at either end in double quotes\n"
        "(\" \" is the wildcard expect string) and a backslash as \\\\. A file that\n"
        "holds a password or a send string must not be readable or writable by\n"
        "group or others (chmod 600).\n"
        "\n"
        "Prints Database<TAB>Record of a stored backup (a backslash, TAB, CR and LF\n"
        "written as \\\\, \\t, \\r and \\n, other control characters as \\xHH).\n"
        "Exit status: 0 the run is\n"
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
        "import-devices", "import-devices [--folder DIR] [--replace] INVENTORY TEMPLATE",
        "Makes one task file per device of the inventory INVENTORY from the template\n"
        "task file TEMPLATE, in DIR/Tasks (made private when missing), where the\n"
        "program loads its tasks.\n"
        "\n"
        "  INVENTORY         a CSV file (RFC 4180, UTF-8) whose first row names its\n"
        "                    columns: Name and Address, and any of Method, Database,\n"
        "                    User, Password and Enable\n"
        "  TEMPLATE          a task file (see tessaly-cli run-task --help) whose values\n"
        "                    may use ${Name}, ${Address}, ${User}, ${Password} and\n"
        "                    ${Enable}; one without a Target takes ${Address}\n"
        "  --folder DIR      the program folder: task files go to DIR/Tasks\n"
        "                    (default: the folder of tessaly-cli)\n"
        "  --replace         replace task files that are there already\n"
        "\n"
        "Each row makes the task file DIR/Tasks/NAME.task (mode 600): the template\n"
        "with the row's cells in its placeholders. A row's Method and Database take\n"
        "the place of the template's, and for an SSH task its User and Password\n"
        "those of SshUser and SshPassword; an empty cell keeps the template's.\n"
        "A cell with commas, quotes or line breaks goes in double quotes, with each\n"
        "quote in it doubled (\"\"). An inventory that holds passwords must not be\n"
        "readable or writable by group or others (chmod 600).\n"
        "\n"
        "Every row is checked before anything is written: its number of cells, its\n"
        "Name (a file name, given once), its Address (an IPv4 address or a host\n"
        "name that resolves, with :PORT when needed), the cells the template uses,\n"
        "and the task file it makes, as run-task reads one.\n"
        "\n"
        "Output: the path of each task file written, one a line.\n"
        "Exit status: 0 written; 1 refused and nothing written: the inventory, the\n"
        "template or rows are wrong (one line each on standard error, a row as\n"
        "\"row 3: ...\", rows counted as a spreadsheet counts them, the header as\n"
        "row 1), or a task file could not be written (those before it are);\n"
        "2 a usage error or no such program folder.\n"
        "Example: tessaly-cli import-devices --folder /srv/tessaly devices.csv backup.task\n"},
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
    CommandText{
        "audit", "audit [--folder DIR] [--template FILE] [--all-records] [--csv | --html FILE] [DB...]",
        "Runs the rules of a script template on the latest record (the highest id)\n"
        "of every database and judges each rule's match count by the template's\n"
        "expectations: a line EXPECT PRESENT (at least 1), EXPECT ABSENT (0),\n"
        "EXPECT = N, EXPECT >= N or EXPECT <= N after a rule's option lines.\n"
        "Databases are only read, never made; both processor cores work.\n"
        "\n"
        "  DB...             database names without .db (default: every database of\n"
        "                    DIR/ConfDB)\n"
        "  --template FILE   the script template (default: the default template\n"
        "                    DefaultScript/DefaultScript.txt of DIR)\n"
        "  --all-records     every record of each database, not only the latest\n"
        "%FOLDER%"
        "  --csv             CSV (RFC 4180) with a header row instead of tab-separated\n"
        "                    rows\n"
        "  --html FILE       write a self-contained HTML report to FILE instead: one\n"
        "                    row per record, the failing ones first, one column per\n"
        "                    rule with an expectation, green when met, red when not\n"
        "\n"
        "Output (UTF-8): DATABASE<TAB>RECORD<TAB>RULE<TAB>COUNT<TAB>EXPECTATION<TAB>\n"
        "VERDICT per record and rule, in the order of the databases and then of the\n"
        "records' ids; EXPECTATION as written after EXPECT, VERDICT \"met\" or\n"
        "\"not met\", both empty for a rule without expectation. A record or database\n"
        "that cannot be read is one row with RULE, COUNT and EXPECTATION empty and\n"
        "the VERDICT \"failed: \" and SQLite's words.\n"
        "%ESCAPING%"
        "Exit status: 0 every expectation met; 1 an expectation not met or a record\n"
        "that could not be read (counted on standard error); 2 a usage error, or\n"
        "trouble: the template cannot be read or has an error, the report cannot be\n"
        "written.\n"
        "Example: tessaly-cli audit --html audit.html R1 R2\n"},
};

// Returns the row of a command, or nullptr when the name is unknown, which both callers check
// before they use it. The pointer leads into the constant table, so it stays valid and nobody has
// to free it.
const CommandText *Find(const QString &command)
{
    // The whole name has to match, so "run-task" does not find "run-tasks", and "Diff" or an empty
    // name finds nothing. Names should differ from each other, since the first row that matches
    // wins. A plain search in order is enough for a table this small, looked up when a help or
    // error text is built.
    const auto found = std::find_if(Commands.begin(), Commands.end(),
                                    [&](const CommandText &text) { return command == QLatin1String(text.name); });
    // The end of the array is no row and must not be dereferenced, so it is sorted out before the
    // iterator is turned into a pointer.
    return found == Commands.end() ? nullptr : &*found;
}

// Leaves out the line break at the end, because what follows differs: CommandHelp adds a blank
// line, UsageError the hint about --help. For databases it gives "usage: tessaly-cli databases
// [--folder DIR] [--format F]".
QString UsageLine(const CommandText &text)
{
    return QStringLiteral("usage: tessaly-cli ") + QLatin1String(text.synopsis);
}

} // namespace

// The usage for when no single command is meant: UsageError falls back on it for an unknown name,
// and ProgramHelp opens with it. Like UsageLine it ends without a line break, and both users start
// their next piece with one.
QString ProgramUsage()
{
    // The seven blanks on the later lines are as wide as "usage: ", so the program's name stands
    // in one column.
    return QStringLiteral("usage: tessaly-cli COMMAND [ARGUMENTS]\n"
                          "       tessaly-cli COMMAND --help | help COMMAND\n"
                          "       tessaly-cli --help | -h | --version");
}

// Built in three pieces: the usage with an introduction, one line per command taken from the
// table, and the rules that hold for the whole program. Only the middle piece follows the table by
// itself; a general rule that changes has to be rewritten in the last one.
QString ProgramHelp()
{
    // The first of the two line breaks ends the last usage line, which has none of its own, and
    // the second leaves a blank line below it.
    QString help = ProgramUsage() + QStringLiteral(
                                        "\n\n"
                                        "The analysis, the configuration databases, the comparison of stored\n"
                                        "configurations and the automatic tasks of Tessaly, for scripts.\n"
                                        "\n"
                                        "Commands:\n");
    // The synopsis already starts with the command's name, so nothing else is printed for it.
    // Lines are not wrapped: a long synopsis, such as that of diff with its two forms, stays one
    // long line, and a script can count on one line per command.
    for (const CommandText &text : Commands)
        help += QStringLiteral("  ") + QLatin1String(text.synopsis) + QLatin1Char('\n');
    // These promises are kept elsewhere and have to stay true there: AsksForHelp stops at "--" as
    // told here, Emit writes the "tessaly-cli: " prefix and returns 2 when standard output fails,
    // and the commands give the statuses. That diff, search and audit answer with status 1 is why
    // their trouble is status 2.
    help += QStringLiteral(
        "\n"
        "DIR is the program folder, whose ConfDB folder holds the databases (default:\n"
        "the folder of tessaly-cli). \"--\" ends the options, so that a name starting\n"
        "with \"--\" can be given; --option=VALUE is --option VALUE; \"-\" is standard\n"
        "input wherever a file is read. Messages on standard error start with\n"
        "\"tessaly-cli: \". A failed write to standard output is told there with\n"
        "exit status 2.\n"
        "Exit status: 0 success; 1 failure, told on standard error (for diff: the\n"
        "records differ; for search: nothing found); 2 a usage error (for diff and\n"
        "search: any trouble).\n"
        "Example: tessaly-cli records --help\n");
    return help;
}

// Gives the full help of one command, or no value for an unknown name, so the caller can tell a
// mistyped command from a text to print and choose the error itself.
std::optional<QString> CommandHelp(const QString &command)
{
    const CommandText *text = Find(command);
    // Has to come before the row is used, as Find returns a null pointer for an unknown name.
    if (!text)
        return std::nullopt;
    // Each replace changes the same decoded string, puts its note in at every place the
    // placeholder stands, and does nothing where there is none. For databases, %FOLDER% becomes
    // three lines, %FORMAT% one and %ESCAPING% three, while %LINES% does not occur. The notes hold
    // no placeholders themselves, so the order of the four calls does not matter. The body is
    // decoded as UTF-8 and the notes as Latin-1, so the notes have to stay ASCII.
    return UsageLine(*text) + QStringLiteral("\n\n") +
           QString::fromUtf8(text->help)
               .replace(QStringLiteral("%FOLDER%"), QLatin1String(FolderOption))
               .replace(QStringLiteral("%FORMAT%"), QLatin1String(FormatOption))
               .replace(QStringLiteral("%LINES%"), QLatin1String(LineNumbersNote))
               .replace(QStringLiteral("%ESCAPING%"), QLatin1String(EscapingNote));
}

// Builds the message of a usage error in up to three parts: what was wrong, how the command is
// called, and where to read more. The caller wraps it with CliResult::usage, which adds status 2.
// It has several lines, yet Emit sets its prefix only before the first, so that one should be the
// problem itself; the line break at the very end is Emit's as well.
QString UsageError(const QString &command, const QString &problem)
{
    // May be null: an unknown command is itself a usage error, so this is no failure here but the
    // case that gets the program's usage instead of a command's.
    const CommandText *text = Find(command);
    // An empty problem adds no line break either, so the message then starts with the usage line
    // and not with a blank one. The brackets around both choices are needed, because + binds
    // tighter than ?: and would otherwise pull the following text into one branch. For audit with
    // both report options the result is "--csv and --html cannot be given together", the usage
    // line of audit, and "Try 'tessaly-cli audit --help'."
    return (problem.isEmpty() ? QString() : problem + QLatin1Char('\n')) + (text ? UsageLine(*text) : ProgramUsage()) +
           QStringLiteral("\nTry 'tessaly-cli %1 --help'.").arg(command);
}

// Looks for a request for help without parsing the other options, so it works even when the rest
// of the arguments is incomplete or wrong. Only whole arguments count: "--help" and "-h" do,
// "--html=-h" does not.
bool AsksForHelp(const QStringList &arguments)
{
    // What follows "--" is a name and no option. In "delete -- ConfDB --help" the last word is a
    // record called "--help", and the command must run and not print its help. Without a "--" this
    // is the end of the list, so every argument is looked at.
    const auto optionsEnd = std::find(arguments.begin(), arguments.end(), QStringLiteral("--"));
    // A search that finds nothing returns the end of its range, which is `optionsEnd` and not
    // arguments.end(). Comparing with arguments.end() would take every command line that has a
    // "--" for a request for help.
    return std::find(arguments.begin(), optionsEnd, QStringLiteral("--help")) != optionsEnd
           || std::find(arguments.begin(), optionsEnd, QStringLiteral("-h")) != optionsEnd;
}
