// manual-shots PROGRAM_FOLDER PICTURE_FOLDER
//
// Walks the manual's Quick start in the program's real windows on the X
// display of $DISPLAY and writes the manual's pictures into PICTURE_FOLDER.
// PROGRAM_FOLDER is a fresh program folder holding a copy of data/; the walk's
// lab router listens on 127.0.0.1:2323, so run it in a network namespace of its
// own (scripts/take-manual-screenshots.sh does all this).
#include "Camera.h"
#include "DemoRouter.h"
#include "QuickStartWalk.h"
#include "WindowDriver.h"

#include "app/ProgramWindows.h"
#include "app/TessalyApplication.h"
#include "confdb/DefaultDatabase.h"
#include "workspace/MainFrm.h"
#include "workspace/pane/ConfigPane.h"

#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    TessalyApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER PICTURE_FOLDER\n", argv[0]);
        return 2;
    }
    const QString programFolder = QString::fromLocal8Bit(argv[1]);
    if (EnsureDefaultDatabase(programFolder).state == DefaultDatabaseState::CreationFailed) {
        std::fprintf(stderr, "cannot create the default database in %s\n", argv[1]);
        return 1;
    }

    WindowDriver driver;
    Camera camera(QString::fromLocal8Bit(argv[2]));
    DemoRouter router;
    int status = 0;
    {
        ProgramWindows windows(programFolder);
        try {
            QuickStartWalk(windows, programFolder, driver, camera, router).run();
        } catch (const std::exception &error) {
            std::fprintf(stderr, "manual-shots: %s\n", error.what());
            for (const QString &message : driver.takeMessages())
                std::fprintf(stderr, "  the program said: %s\n", qUtf8Printable(message));
            status = 1;
        }
        // The walk's text is not kept: closing asks nothing.
        windows.MainForm->MyConf->document()->setModified(false);
        windows.MainForm->close();
    }
    for (const QString &picture : camera.taken())
        std::printf("%s\n", qUtf8Printable(picture));
    return status;
}
