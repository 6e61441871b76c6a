/*
 * Turns a CSV inventory and a template task file into one task file per inventory row, in two
 * phases. PlanDeviceImport reads and checks, and hands back the texts to write or the problems
 * found; WriteDeviceImport puts the planned texts into the tasks folder. Each row goes through
 * RowChecks, then RowValues merges it with the template, then TaskFileProblem has the result read
 * back as a task file. An unreadable inventory, a bad header or a bad template ends the plan
 * early, while the rows' problems are gathered so that one run shows them together.
 */
#include "tasks/files/DeviceImport.h"

#include "confdb/PrivateFiles.h"
#include "tasks/files/Inventory.h"
#include "tasks/files/PrivateFileWrite.h"
#include "tasks/files/TaskFile.h"
#include "tasks/files/TaskFileSyntax.h"
#include "tasks/files/TaskFolder.h"
#include "tasks/files/TaskTemplate.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <variant>

namespace {

// Header cells are brought to these spellings and a row's cells are keyed by them, and the same
// names are looked up as the template's ${...} placeholders. They must stand above the lists
// below, which copy them when the file's constants are initialised in order.
const QString NameColumn = QStringLiteral("Name");
const QString AddressColumn = QStringLiteral("Address");
const QString MethodColumn = QStringLiteral("Method");
const QString DatabaseColumn = QStringLiteral("Database");
const QString UserColumn = QStringLiteral("User");
const QString PasswordColumn = QStringLiteral("Password");
const QString EnableColumn = QStringLiteral("Enable");
const QStringList Columns{NameColumn, AddressColumn, MethodColumn, DatabaseColumn,
                          UserColumn, PasswordColumn, EnableColumn};
const QStringList SecretColumns{PasswordColumn, EnableColumn};

// The columns can be matched to cells by position only while problems is empty, since a refused
// header cell is left out and shifts those after it.
struct Header {
    QStringList columns;  // by their own names, in the header's order
    QStringList problems;
};

Header ReadHeader(const InventoryRow &header)
{
    Header read;
    QStringList &columns = read.columns;
    QStringList &problems = read.problems;
    const QString at = RowName(header) + QStringLiteral(": ");
    for (const QString &cell : header.cells) {
        // Matching ignores case but stores the known spelling, so "address" becomes "Address" and
        // later lookups can compare exactly. An empty cell, as after a trailing comma, matches
        // nothing and is refused.
        const auto known = std::find_if(Columns.begin(), Columns.end(), [&](const QString &column) {
            return column.compare(cell, Qt::CaseInsensitive) == 0;
        });
        if (known == Columns.end())
            problems += at + QStringLiteral("column \"%1\" is none of %2")
                                 .arg(cell, Columns.join(QStringLiteral(", ")));
        else if (columns.contains(*known))
            problems += at + QStringLiteral("column %1 is named twice").arg(*known);
        else
            columns += *known;
    }
    // A header "Name;Address" is one cell that matches no column, so both names are missing here
    // and each line carries the hint.
    for (const QString &required : {NameColumn, AddressColumn}) {
        if (columns.contains(required))
            continue;
        // A spreadsheet of another locale may have written ";" between the cells.
        const QString hint = header.cells.size() == 1 && header.cells.front().contains(QLatin1Char(';'))
                                 ? QStringLiteral(" (cells are separated by commas, not \";\")")
                                 : QString();
        problems += at + QStringLiteral("the header names no %1 column").arg(required) + hint;
    }
    return read;
}

// Whoever reads the inventory has the logins in it, as with a task file.
std::optional<QString> OpenSecretsProblem(const QString &path, const QStringList &columns, const InventoryTable &table)
{
    for (const QString &secret : SecretColumns) {
        // indexOf gives -1 for a column the header lacks; the test of column >= 0 below must come
        // first so that holdsOne never indexes with it. The size test covers rows shorter than the
        // header, as cell counts are not compared until RowChecks.
        const qsizetype column = columns.indexOf(secret);
        const auto holdsOne = [column](const InventoryRow &row) {
            return column < row.cells.size() && !row.cells[column].isEmpty();
        };
        const bool given = column >= 0 && std::any_of(table.rows.begin(), table.rows.end(), holdsOne);
        if (!given)
            continue;
        constexpr QFile::Permissions Others =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        // One shared bit is enough: mode 640 is refused, 600 passes. A secret column whose cells
        // are all empty never gets here.
        if (QFile::permissions(path) & Others)
            return QStringLiteral("the inventory holds passwords (column %1) and can be read or changed by its "
                                  "group or by others: make it private with chmod 600 %2")
                .arg(secret, path);
    }
    return std::nullopt;
}

// The checks of one row that need no task file, in the order a person reads
// the row; each problem as "row N: ...".
class RowChecks {
public:
    // Keeps references, so the request, columns and template must outlive it. One object serves
    // the whole inventory, as names_ carries the names from row to row.
    RowChecks(const DeviceImportRequest &request, const QStringList &columns, const TaskTemplate &taskTemplate)
        : request_(request), columns_(columns), template_(taskTemplate)
    {
    }

    // The row's cells by column, or nothing when the row is refused.
    std::optional<QHash<QString, QString>> check(const InventoryRow &row, QStringList &problems)
    {
        const QString at = RowName(row) + QStringLiteral(": ");
        if (row.cells.size() != columns_.size()) {
            problems += at + QStringLiteral("%1 cells, but the header names %2 columns")
                                 .arg(row.cells.size())
                                 .arg(columns_.size());
            return std::nullopt;
        }
        QHash<QString, QString> cells;
        for (qsizetype column = 0; column < columns_.size(); ++column)
            cells.insert(columns_[column], row.cells[column]);
        // The list already holds earlier rows' problems: with 2 on entry, this row is refused when
        // 3 or more are there after its checks.
        const qsizetype before = problems.size();
        checkName(at, row, cells.value(NameColumn), problems);
        checkAddress(at, cells.value(AddressColumn), problems);
        // Name and Address are left out because checkName and checkAddress report them when empty,
        // whether or not the template uses them.
        for (const QString &name : PlaceholderNames())
            if (template_.placeholders.contains(name) && cells.value(name).isEmpty()
                && name != NameColumn && name != AddressColumn)
                problems += at + QStringLiteral("%1 is empty, but the template uses ${%1} in %2")
                                     .arg(name, SettingsKeyName(template_.placeholders.value(name)));
        if (problems.size() > before)
            return std::nullopt;
        return cells;
    }

    bool filesThere() const { return filesThere_; }

private:
    void checkName(const QString &at, const InventoryRow &row, const QString &name, QStringList &problems)
    {
        if (name.isEmpty()) {
            problems += at + QStringLiteral("Name is empty");
            return;
        }
        if (const auto problem = TaskNameProblem(name)) {
            problems += at + QStringLiteral("Name \"%1\" %2, so it can not name a task file").arg(name, *problem);
            return;
        }
        // Case apart, as a file system that ignores it would take both for one file.
        const QString folded = name.toCaseFolded();
        if (const auto earlier = names_.constFind(folded); earlier != names_.cend()) {
            problems += at + QStringLiteral("Name \"%1\" is given in row %2 already").arg(name).arg(*earlier);
            return;
        }
        // Remembered even if the file or address check then refuses the row, so a later repeat is
        // still reported: "Core1" in row 2 refuses "core1" in row 5, naming row 2.
        names_.insert(folded, row.number);
        const QString path = TaskFilePath(request_.tasksFolder, name);
        if (!request_.replace && QFileInfo::exists(path)) {
            problems += at + QStringLiteral("task file %1 is there already").arg(path);
            filesThere_ = true;
        }
    }

    void checkAddress(const QString &at, const QString &address, QStringList &problems)
    {
        if (address.isEmpty()) {
            problems += at + QStringLiteral("Address is empty");
            return;
        }
        const auto found = ResolveDeviceTarget(address.toUtf8(), request_.lookupLimit);
        if (const QString *failure = std::get_if<QString>(&found))
            problems += at + QStringLiteral("Address \"%1\" names no device: %2").arg(address, *failure);
    }

    const DeviceImportRequest &request_;
    const QStringList &columns_;
    const TaskTemplate &template_;
    QHash<QString, int> names_;  // case-folded, with their rows
    bool filesThere_ = false;
};

// The template filled from a row, with the row's own method, database and
// SSH login in place of the template's.
QMap<QString, QString> RowValues(const TaskTemplate &taskTemplate, const QHash<QString, QString> &cells)
{
    QMap<QString, QString> values = FillTemplate(taskTemplate, cells);
    // A line that sends the row's password or enable secret is marked so, as
    // its expect string may be the wildcard: the windows mask it.
    static const QRegularExpression sendKey(QStringLiteral("^(Dialogue/[0-9]+/)Send$"));
    // The template's own values are searched, as the filled ones hold the cells in place of the
    // placeholders. "${Enable}" in Dialogue/3/Send sets Dialogue/3/Secret to yes.
    for (auto value = taskTemplate.values.cbegin(); value != taskTemplate.values.cend(); ++value) {
        const QRegularExpressionMatch send = sendKey.match(value.key());
        if (send.hasMatch() && (value.value().contains(QStringLiteral("${Password}"))
                                || value.value().contains(QStringLiteral("${Enable}"))))
            values.insert(send.captured(1) + QStringLiteral("Secret"), QStringLiteral("yes"));
    }
    // A column the inventory lacks gives an empty string too, so it keeps the template's value
    // just as an empty cell does.
    const auto take = [&](const QString &column, const QString &key) {
        if (!cells.value(column).isEmpty())
            values.insert(key, cells.value(column));
    };
    take(MethodColumn, QStringLiteral("Task/Method"));
    take(DatabaseColumn, QStringLiteral("Task/Database"));
    // Tested on the merged value, so the row's Method must be taken first: an empty Method under
    // an SSH template still takes the row's User and Password.
    if (values.value(QStringLiteral("Task/Method")).compare(QLatin1String("SSH"), Qt::CaseInsensitive) == 0) {
        take(UserColumn, QStringLiteral("Task/SshUser"));
        take(PasswordColumn, QStringLiteral("Task/SshPassword"));
    } else if (!cells.value(MethodColumn).isEmpty()) {
        // The row made an SSH template's task a Telnet one, which has no SSH login.
        values.remove(QStringLiteral("Task/SshUser"));
        values.remove(QStringLiteral("Task/SshPassword"));
    }
    return values;
}

// The problem of the made task file, as ReadTaskFile finds it in a private
// scratch copy; nothing when it reads.
std::optional<QString> TaskFileProblem(const QTemporaryDir &scratch, const InventoryRow &row, const QByteArray &text,
                                       std::chrono::milliseconds lookupLimit)
{
    // Scratch, so neither atomic nor synced: a fleet's rows are checked fast.
    QFile file(scratch.filePath(QStringLiteral("row-%1.task").arg(row.number)));
    const QString path = file.fileName();
    // The mode is narrowed before the text goes in, as that may hold passwords. The flush brings
    // out a write error, such as a full disk, while it can still be reported.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        || file.write(text) != text.size() || !file.flush())
        return QStringLiteral("the task file can not be checked: %1 can not be written: %2")
            .arg(path, file.errorString());
    file.close();
    const TaskFileResult read = ReadTaskFile(path, lookupLimit);
    QFile::remove(path);
    if (!read.task)
        return read.problem;
    return std::nullopt;
}

}  // namespace

DeviceImportPlan PlanDeviceImport(const DeviceImportRequest &request)
{
    DeviceImportPlan plan;
    QFile inventoryFile(request.inventoryPath);
    if (!inventoryFile.open(QIODevice::ReadOnly)) {
        plan.problems += QStringLiteral("the inventory can not be read: ") + inventoryFile.errorString();
        return plan;
    }
    const auto parsed = ParseInventory(inventoryFile.readAll());
    if (const QString *problem = std::get_if<QString>(&parsed)) {
        plan.problems += *problem;
        return plan;
    }
    const InventoryTable &table = std::get<InventoryTable>(parsed);
    const Header header = ReadHeader(table.header);
    if (!header.problems.isEmpty()) {
        plan.problems = header.problems;
        return plan;
    }
    const QStringList &columns = header.columns;
    if (const auto problem = OpenSecretsProblem(request.inventoryPath, columns, table))
        plan.problems += *problem;

    const auto read = ReadTaskTemplate(request.templatePath);
    if (const QStringList *problems = std::get_if<QStringList>(&read)) {
        for (const QString &problem : *problems)
            plan.problems += QStringLiteral("template: ") + problem;
        return plan;
    }
    const TaskTemplate &taskTemplate = std::get<TaskTemplate>(read);
    for (auto used = taskTemplate.placeholders.cbegin(); used != taskTemplate.placeholders.cend(); ++used)
        if (!columns.contains(used.key()))
            plan.problems += QStringLiteral("template: %1 uses ${%2}, but the inventory has no %2 column")
                                 .arg(SettingsKeyName(used.value()), used.key());
    // Rows are looked at only when all above is in order; otherwise a missing column would come up
    // again as an empty cell in every row.
    if (!plan.problems.isEmpty())
        return plan;
    // Without this a bare header would give neither files nor problems, which reads as a plan that
    // succeeded.
    if (table.rows.isEmpty()) {
        plan.problems += QStringLiteral("the inventory has no rows below its header");
        return plan;
    }

    const QTemporaryDir scratch;
    if (!scratch.isValid()) {
        plan.problems += QStringLiteral("no scratch folder for checking the task files: ") + scratch.errorString();
        return plan;
    }
    RowChecks checks(request, columns, taskTemplate);
    // Folded into one line below only when there are as many as rows and all are equal; then
    // RowChecks refused no row, and replacing plan.problems loses only the row names. With 39
    // equal problems in 40 rows the lines stay apart.
    QStringList fileProblems;  // the task files' own, without their rows
    for (const InventoryRow &row : table.rows) {
        const auto cells = checks.check(row, plan.problems);
        if (!cells)
            continue;
        const QByteArray text = TaskFileTextOf(RowValues(taskTemplate, *cells));
        if (const auto problem = TaskFileProblem(scratch, row, text, request.lookupLimit)) {
            plan.problems += RowName(row) + QStringLiteral(": ") + *problem;
            fileProblems += *problem;
            continue;
        }
        const QString name = cells->value(NameColumn);
        plan.files += PlannedTaskFile{name, TaskFilePath(request.tasksFolder, name), text};
    }
    // A fault of the template makes every row's file fail alike: one line then.
    if (table.rows.size() > 1 && fileProblems.size() == table.rows.size()
        && fileProblems.count(fileProblems.front()) == fileProblems.size())
        plan.problems = QStringList{QStringLiteral("every row: ") + fileProblems.front()};
    plan.filesThere = checks.filesThere();
    // One refused row drops the files of the good ones too, so a fleet is planned whole or not at
    // all.
    if (!plan.problems.isEmpty())
        plan.files.clear();
    return plan;
}

// Expects the tasksFolder the plan was made with: the folder made here comes from the argument,
// the paths from the plan. Problems in the plan are not looked at, but such a plan has no files.
DeviceImportWrite WriteDeviceImport(const DeviceImportPlan &plan, const QString &tasksFolder, bool replace)
{
    DeviceImportWrite result;
    if (!MakePrivateFolder(tasksFolder)) {
        result.failure = QStringLiteral("the folder %1 can not be made").arg(tasksFolder);
        return result;
    }
    for (const PlannedTaskFile &file : plan.files) {
        // Stops at the first failure without undoing the files before it. Keep or Replace is
        // chosen at the write as well, since a file may have appeared after the plan looked.
        if (const auto failure =
                WritePrivateFile(file.path, file.text, replace ? ExistingFile::Replace : ExistingFile::Keep)) {
            result.failure = failure;
            return result;
        }
        result.written += file.path;
    }
    return result;
}
