#pragma once

#include "net/DeviceTarget.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// A fleet from an inventory: one task file per device, made from a template
// task file. The inventory (see Inventory.h) has the columns Name and Address
// and may have Method, Database, User, Password and Enable. Any value of the
// template may use ${Name}, ${Address}, ${User}, ${Password} and ${Enable};
// a template without a Target takes ${Address}. A row's Method and Database
// take the place of the template's (a Telnet Method drops an SSH template's
// login); for an SSH task so do its User and Password, as SshUser and
// SshPassword. An empty cell keeps the template's value.
// Each row's task file is TASKS/NAME.task.

struct DeviceImportRequest {
    QString inventoryPath;
    QString templatePath;
    QString tasksFolder;
    // Whether a task file there already may be replaced.
    bool replace = false;
    std::chrono::milliseconds lookupLimit = TargetLookupLimit;
};

struct PlannedTaskFile {
    QString name;  // the row's Name
    QString path;
    QByteArray text;
};

struct DeviceImportPlan {
    QList<PlannedTaskFile> files;
    // Each thing that refuses the import, one line each: the inventory's or
    // the template's, or a row's as "row 3: ...". Empty when every row gives
    // a task file that reads as one; then `files` holds them all.
    QStringList problems;
    // Whether a row was refused as its task file is there already.
    bool filesThere = false;
};

// Checks every row before anything is written: the header, the cells a row
// has, its Name (safe as a file name, given once), its Address (as a task's
// target is checked), the cells the template uses, an existing task file of
// its name, and the task file it makes, read as ReadTaskFile reads it. An
// inventory that holds passwords and that its group or others may read or
// change is refused, as task files are.
DeviceImportPlan PlanDeviceImport(const DeviceImportRequest &request);

struct DeviceImportWrite {
    QStringList written;  // paths, in the inventory's order
    // Why writing stopped; the files before it are written.
    std::optional<QString> failure;
};

// Writes the planned task files (0600) into `tasksFolder`, which is made
// (0700) when missing. An existing file is replaced only when `replace`.
DeviceImportWrite WriteDeviceImport(const DeviceImportPlan &plan, const QString &tasksFolder, bool replace);
