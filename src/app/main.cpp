#include "app/BuildFolderNotice.h"
#include "app/ProgramWindows.h"
#include "app/RuntimeFolder.h"
#include "app/SingleInstanceLock.h"
#include "app/TessalyApplication.h"
#include "common/OffGuiThread.h"
#include "confdb/DefaultDatabase.h"
#include "confdb/PrivateFiles.h"
#include "uikit/Messages.h"
#include "workspace/MainFrm.h"
#include "workspace/WorkspaceIcons.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    EnsureRuntimeFolder();
    TessalyApplication application(argc, argv);
    // The icon of the sample device, which the desktop entry shows too.
    application.setWindowIcon(CommandIcon(20));
    QGuiApplication::setDesktopFileName(QStringLiteral("tessaly"));
    SingleInstanceLock lock;
    if (!lock.acquire()) {
        ShowMessage(QStringLiteral("Tessaly has already run!"));
        return 0;
    }
    const QString programFolder = QCoreApplication::applicationDirPath();
    const DefaultDatabaseResult database = EnsureDefaultDatabase(programFolder);
    if (database.state == DefaultDatabaseState::CreationFailed)
        ShowMessage(QStringLiteral("The configuration database ConfDB.db could not be created: %1").arg(database.detail));
    if (const auto warning = LooseAccessWarning(programFolder))
        std::fprintf(stderr, "%s\n", warning->toUtf8().constData());
    const auto buildFolder = BuildFolderNoticeFor(programFolder);
    if (buildFolder)
        std::fprintf(stderr, "%s\n", buildFolder->console.toUtf8().constData());
    try {
        ProgramWindows windows(programFolder);
        // Dialogs left open (the modeless find) must not keep the program alive.
        QObject::connect(windows.MainForm.get(), &TMainForm::closed, &application, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        if (buildFolder)
            ShowBuildFolderNotice(*windows.MainForm, *buildFolder);
        windows.MainForm->show();
        application.exec();
        // A search or an audit still running must not outlive the windows it reports to.
        OffGuiThreads::JoinAll();
    } catch (...) {
        ShowCurrentError();
    }
    return 0;
}
