#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;
struct UnloadedTaskFile;

// "Import Devices...": one task file per device of an inventory, made from a
// template task file, both picked by the user; the new files are scheduled at
// once. Every row is checked before anything is written: a refused import
// shows each problem (rows by their numbers) and writes nothing. `schedule`
// loads the written files and returns those it could not schedule. Ends with
// a message naming the files written, and any not scheduled with why.
void ImportDevices(QWidget *parent, const QString &programFolder,
                   const std::function<std::vector<UnloadedTaskFile>(const QStringList &paths)> &schedule);
