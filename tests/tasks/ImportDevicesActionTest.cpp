// "Import Devices...", offscreen: the pickers, a refused import that names
// its rows and writes nothing, and the files written handed on to be
// scheduled, with those not scheduled said.
#include "UiCapture.h"

#include "tasks/lasting/LastingTasks.h"
#include "tasks/ui/ImportDevicesAction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The placeholder bears the name of the inventory's column Address. The rest is a complete
// scheduled Telnet task with a dialogue of one line.
const QByteArray Template = "[Task]\nMethod=Telnet\nTarget=${Address}\n[Schedule]\nStart=2026-12-16 02:00:00\n"
                            "IntervalHours=24\n[Dialogue]\nsize=1\n1\\Expect=\" \"\n1\\Send=show running-config\n";

class ImportDevicesActionTest : public ::testing::Test {
protected:
    // Writes a file into the temporary folder and returns its full path. The permissions are set
    // explicitly, so they do not depend on the umask of the test run.
    QString write(const QString &name, const QByteArray &text)
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        EXPECT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        return file.fileName();
    }

    // The pickers are answered in order, inventory first and template second. The callback records
    // the paths it is handed and returns notScheduled as it stands at that moment, so a test fills
    // that list before calling this.
    void import(const QByteArray &inventory)
    {
        choosers.files = {write("devices.csv", inventory), write("template.task", Template)};
        ImportDevices(nullptr, folder.path(), [this](const QStringList &paths) {
            scheduled << paths;
            return notScheduled;
        });
    }

    // Sorted by name, and empty when the folder Tasks does not exist, so a refused import need not
    // have created it.
    QStringList taskFiles() const { return QDir(folder.filePath("Tasks")).entryList(QDir::Files); }

    QTemporaryDir folder;
    MessageCapture captured;
    ScriptedChoosers choosers;
    QStringList scheduled;
    std::vector<UnloadedTaskFile> notScheduled;
};

// Rows count from the header as row 1. Row 3 repeats the name Edge1 and row 4 has a blank within
// its address; row 2 is in order, yet its file is not written either.
TEST_F(ImportDevicesActionTest, ARefusedImportNamesEveryRowAtFaultAndWritesNothing)
{
    import("Name,Address\nEdge1,10.0.0.1\nEdge1,10.0.0.2\nEdge3,10.0.0.3 x\n");

    ASSERT_EQ(captured.messages.size(), 1);
    const QStringList lines = captured.messages[0].split(u'\n');
    EXPECT_EQ(lines.value(0), "No device is imported:");
    EXPECT_TRUE(lines.value(1).startsWith("row 3")) << lines.value(1).toStdString();
    EXPECT_TRUE(lines.value(2).startsWith("row 4")) << lines.value(2).toStdString();
    EXPECT_TRUE(scheduled.isEmpty());
    EXPECT_TRUE(taskFiles().isEmpty());
}

TEST_F(ImportDevicesActionTest, TheFilesWrittenAreScheduledAndThoseNotScheduledSayWhy)
{
    notScheduled.push_back({folder.filePath("Tasks/Edge2.task"), "Not scheduled: 100 tasks are scheduled already."});

    import("Name,Address\nEdge1,10.0.0.1\nEdge2,10.0.0.2\n");

    EXPECT_EQ(taskFiles(), (QStringList{"Edge1.task", "Edge2.task"}));
    EXPECT_EQ(scheduled, (QStringList{folder.filePath("Tasks/Edge1.task"), folder.filePath("Tasks/Edge2.task")}));
    ASSERT_EQ(captured.messages.size(), 1);
    const QStringList lines = captured.messages[0].split(u'\n');
    EXPECT_EQ(lines.value(0), QStringLiteral("2 task files written in %1: Edge1.task, Edge2.task")
                                  .arg(folder.filePath("Tasks")));
    // The message shortens the path to the file name and appends the scheduler's reason word for
    // word.
    EXPECT_EQ(lines.value(1), "Edge2.task is not scheduled: Not scheduled: 100 tasks are scheduled already.");
}

TEST_F(ImportDevicesActionTest, CancellingAPickerImportsNothingAndSaysNothing)
{
    // Only one answer is scripted, so the second picker, the one for the template, ends without a
    // file.
    choosers.files = {write("devices.csv", "Name,Address\nEdge1,10.0.0.1\n")};
    ImportDevices(nullptr, folder.path(), [this](const QStringList &paths) {
        scheduled << paths;
        return notScheduled;
    });

    EXPECT_EQ(choosers.titles.size(), 2) << "the template was asked for";
    EXPECT_TRUE(captured.messages.isEmpty());
    EXPECT_TRUE(scheduled.isEmpty());
    EXPECT_TRUE(taskFiles().isEmpty());
}

}  // namespace
