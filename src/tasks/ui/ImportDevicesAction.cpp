/*
 * Leads the user through a device import: two file choosers, a check of the whole plan, writing
 * the task files, scheduling them and one closing report. Nothing is written until the plan comes
 * back without problems. Writing can still stop part way, and then the files already written are
 * scheduled and reported all the same.
 */
#include "tasks/ui/ImportDevicesAction.h"

#include "tasks/files/DeviceImport.h"
#include "tasks/files/TaskFolder.h"
#include "tasks/lasting/LastingTasks.h"
#include "uikit/Choosers.h"
#include "uikit/Messages.h"

#include <QApplication>
#include <QFileInfo>

namespace {

// Drops the folders for the message: "a/sw1.task" and "a/sw2.task" give "sw1.task, sw2.task".
QString Names(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names << QFileInfo(path).fileName();
    return names.join(QStringLiteral(", "));
}

}  // namespace

void ImportDevices(QWidget *parent, const QString &programFolder,
                   const std::function<std::vector<UnloadedTaskFile>(const QStringList &paths)> &schedule)
{
    DeviceImportRequest request;
    request.inventoryPath = ActiveChoosers().openFileName(
        parent, QStringLiteral("Import Devices: the inventory"),
        QStringLiteral("Inventories (*.csv);;All files (*)"));
    // An empty path, here or from the second chooser, ends the import without a message.
    if (request.inventoryPath.isEmpty())
        return;
    request.templatePath = ActiveChoosers().openFileName(
        parent, QStringLiteral("Import Devices: the template task file (Save as Template in the monitor makes one)"),
        QStringLiteral("Task files (*.task);;All files (*)"));
    if (request.templatePath.isEmpty())
        return;
    request.tasksFolder = TasksFolder(programFolder);
    // Every address is looked up before anything is written.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DeviceImportPlan plan = PlanDeviceImport(request);
    // Override cursors stack, so the one set above needs exactly this one restore; it comes before
    // any message is shown.
    QApplication::restoreOverrideCursor();
    // One problem is enough to refuse the whole import.
    if (!plan.problems.isEmpty()) {
        QString text = QStringLiteral("No device is imported:\n") + plan.problems.join(QLatin1Char('\n'));
        if (plan.filesThere)
            text += QStringLiteral("\nA device that has a task already keeps it: delete its task in the monitor "
                                   "first to import it again.");
        ShowMessage(text);
        return;
    }
    const DeviceImportWrite write = WriteDeviceImport(plan, request.tasksFolder, false);
    // Gets the paths really written, not those planned, so a write that stopped early schedules no
    // file that does not exist.
    const std::vector<UnloadedTaskFile> unloaded = schedule(write.written);
    QStringList lines;
    // The count goes in first; the folder and names then go in together, so a "%3" in a folder
    // name is not taken for a placeholder.
    lines << QStringLiteral("%1 task files written in %2: %3")
                 .arg(write.written.size())
                 .arg(request.tasksFolder, Names(write.written));
    if (write.failure)
        lines << QStringLiteral("Writing stopped there: %1").arg(*write.failure);
    for (const UnloadedTaskFile &file : unloaded)
        lines << QStringLiteral("%1 is not scheduled: %2").arg(QFileInfo(file.path).fileName(), file.why);
    // With three files written and one refused by the schedule, the report has the count line and
    // one reason, and this line is left out.
    if (unloaded.empty())
        lines << QStringLiteral("Each is scheduled; the Automatic Task Monitor shows them.");
    ShowMessage(lines.join(QLatin1Char('\n')));
}
