#pragma once

#include <QString>

#include <optional>

class QMainWindow;

// A program started from a CMake build folder takes that folder for its
// program folder, so its databases, tasks and host keys go when the build is
// deleted; the notice says so and names the script that installs it.
struct BuildFolderNotice {
    QString console;  // one line for standard error
    QString status;   // a short line for the main window's status bar
};

std::optional<BuildFolderNotice> BuildFolderNoticeFor(const QString &programFolder);

// Keeps the notice in the window's status bar, beside passing hints.
void ShowBuildFolderNotice(QMainWindow &window, const BuildFolderNotice &notice);
