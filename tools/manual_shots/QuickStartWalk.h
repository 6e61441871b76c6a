#pragma once

#include <QString>

class Camera;
class DemoRouter;
class WindowDriver;
struct ProgramWindows;

// Follows the manual's Quick start in the program's real windows, taking the
// manual's pictures on the way, and the pictures of the sections that build
// on it (comparing, auditing, the change mail).
class QuickStartWalk {
public:
    QuickStartWalk(ProgramWindows &windows, const QString &programFolder, WindowDriver &driver, Camera &camera,
                   DemoRouter &router);

    void run();

private:
    void start();
    void loadSample();
    void readTree();
    void save();
    void search();
    void telnetSession();
    void defineBackupTask();
    void watchMonitor();
    void compareBackups();
    void auditBackups();
    void changeMailOption();

    // Backups stored, as the run log tells; it is written after the record.
    int loggedBackups() const;

    ProgramWindows &windows_;
    const QString programFolder_;
    WindowDriver &driver_;
    Camera &camera_;
    DemoRouter &router_;
};
