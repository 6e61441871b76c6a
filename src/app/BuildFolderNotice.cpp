/*
 * Recognizes a start from a build folder by CMakeCache.txt, which CMake writes at the top of that
 * folder, and supplies a long text and a short one for the status bar. For other folders there is
 * no notice.
 */
#include "app/BuildFolderNotice.h"

#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

std::optional<BuildFolderNotice> BuildFolderNoticeFor(const QString &programFolder)
{
    if (!QFileInfo::exists(programFolder + QStringLiteral("/CMakeCache.txt")))
        return std::nullopt;
    return BuildFolderNotice{
        QStringLiteral("Tessaly runs from its build folder %1: databases, tasks and host keys made now are lost "
                       "when that folder is deleted. Install and start it with: bash scripts/run.sh")
            .arg(programFolder),
        QStringLiteral("Started from the build folder: your data here goes with it. Install with scripts/run.sh."),
    };
}

void ShowBuildFolderNotice(QMainWindow &window, const BuildFolderNotice &notice)
{
    auto *label = new QLabel(notice.status);
    label->setObjectName(QStringLiteral("BuildFolderNotice"));
    // The status bar owns the label from here on; a temporary message may cover it for a while.
    window.statusBar()->addWidget(label);
}
