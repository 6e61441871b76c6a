/*
 * Runs the save, load and delete commands of a real main window through the dialogs they open.
 * Triggering a command shows a dialog modally, and the capture runs the next queued answer in its
 * place, so answers must be queued before the trigger and in the order the dialogs appear. Load
 * and delete share one picker, whose mode decides which dialog follows.
 */
#include "RecordUiTesting.h"

#include "app/WindowCommands.h"
#include "confdb/RecordOperations.h"
#include "confdb/ui/DelRecordForm.h"
#include "confdb/ui/LoadConfForm.h"
#include "confdb/ui/SaveDialogForm.h"
#include "confdb/ui/SelectDbForm.h"
#include "workspace/MainFrm.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The record windows made and wired as at start-up, around a real main window.
class RecordCommandsTest : public RecordUiTest {
protected:
    // The body runs after all the members below are built, so it connects finished windows.
    RecordCommandsTest() { ConnectRecordCommands(mainForm, saveDialogForm, selectDbForm); }

    TMainForm mainForm{folder.path()};
    // The dialogs work on the main window's own pane and picture, not on the base fixture's.
    // Members are built in the order declared, so this must stay after mainForm and before the
    // dialogs.
    RecordWorkspace mainWorkspace = mainForm.recordWorkspace();
    TSaveDialogForm saveDialogForm{mainWorkspace};
    TLoadConfForm loadConfForm{mainWorkspace};
    TDelRecordForm delRecordForm{mainWorkspace};
    TSelectDbForm selectDbForm{loadConfForm, delRecordForm, folder.path()};
};

TEST_F(RecordCommandsTest, EachCommandIsEnabledAndShowsItsDialog)
{
    for (QAction *command : {mainForm.SaveToBase, mainForm.LoadConf, mainForm.DelConf}) {
        EXPECT_TRUE(command->isEnabled()) << command->text().toStdString();
        command->trigger();
    }
    // No answers are queued, so no database is picked and no load or delete dialog follows the
    // picker.
    EXPECT_EQ(modal.shown, (QStringList{"TSaveDialogForm", "TSelectDbForm", "TSelectDbForm"}));
}

TEST_F(RecordCommandsTest, LoadAndDeleteSetThePickersMode)
{
    // Delete comes first so that the later load has to change the mode back.
    mainForm.DelConf->trigger();
    EXPECT_EQ(selectDbForm.mode(), TSelectDbForm::PickMode::Delete);
    mainForm.LoadConf->trigger();
    EXPECT_EQ(selectDbForm.mode(), TSelectDbForm::PickMode::Load);
}

TEST_F(RecordCommandsTest, SavedWorkspaceComesBackThroughTheCommands)
{
    const QByteArray green = JpegOf(Qt::green);
    mainForm.TopologyFile = pictureFile("lan.jpg", green);
    mainForm.MyConf->setConfigurationText("hostname R1\ninterface Gi0/1");
    modal.answers.push_back([](QDialog &save) {
        Find<QLineEdit>(save, "ConfRecordName").setText("core");
        // The cast to a reference throws if another dialog came up in place of the save dialog.
        dynamic_cast<TSaveDialogForm &>(save).OkClick();
        return save.result();
    });
    mainForm.SaveToBase->trigger();
    // Different text, so the final check passes only if the load brought the record back.
    mainForm.MyConf->setConfigurationText("something else");

    // The picker opens the load dialog while this answer is still running, so the answer for that
    // dialog is queued before the command is triggered.
    modal.answers.push_back([this](QDialog &picker) {
        picker.show();
        DoubleClickEntry(Find<QListWidget>(picker, "LoadDbBox"), "ConfDB");
        return picker.result();
    });
    modal.answers.push_back([](QDialog &load) {
        load.show();
        DoubleClickEntry(Find<QListWidget>(load, "LoadConfBox"), "core");
        return load.result();
    });
    mainForm.LoadConf->trigger();

    EXPECT_EQ(capture.messages, QStringList{"Configuration record core has been saved!"});
    EXPECT_EQ(mainForm.MyConf->configurationText(), "hostname R1\ninterface Gi0/1");
    EXPECT_TRUE(ShowsColour(*mainForm.TopologyMap, Qt::green));
    EXPECT_EQ(outfileBytes(), green);
}

TEST_F(RecordCommandsTest, LoadAsksBeforeReplacingEditsThatWereNotSaved)
{
    mainForm.MyConf->setConfigurationText("hostname R1\n");
    mainForm.MyConf->moveCaretToEnd();
    // Typed as keystrokes, because text set by code does not count as an unsaved edit: the round
    // trip above loads over it without a question.
    QTest::keyClicks(mainForm.MyConf, "interface Gi0/1");

    mainForm.LoadConf->trigger();  // answered No
    EXPECT_EQ(questions.asked, QStringList{"The configuration in the pane has changed: discard the changes?"});
    EXPECT_TRUE(modal.shown.isEmpty());

    modal.answers.push_back([](QDialog &save) {
        Find<QLineEdit>(save, "ConfRecordName").setText("core");
        dynamic_cast<TSaveDialogForm &>(save).OkClick();
        return save.result();
    });
    mainForm.SaveToBase->trigger();
    mainForm.LoadConf->trigger();

    EXPECT_EQ(questions.asked.size(), 1) << "saved edits are kept, so loading asks nothing";
    EXPECT_EQ(modal.shown, (QStringList{"TSaveDialogForm", "TSelectDbForm"}));
}

TEST_F(RecordCommandsTest, AfterCloseAllASaveStoresNoPicture)
{
    mainForm.TopologyFile = pictureFile("lan.jpg", JpegOf(Qt::green));
    mainForm.TopologyMap->showPicture(mainForm.TopologyFile);
    // Must also forget the topology path set above, or the save would store lan.jpg with the next
    // device's text.
    mainForm.CloseAllClick();
    mainForm.MyConf->setConfigurationText("captured from the next device");
    modal.answers.push_back([](QDialog &save) {
        Find<QLineEdit>(save, "ConfRecordName").setText("next");
        dynamic_cast<TSaveDialogForm &>(save).OkClick();
        return save.result();
    });
    mainForm.SaveToBase->trigger();

    EXPECT_EQ(capture.messages, QStringList{"Configuration record next has been saved!"});
    // Asks the database itself for a null picture, which an empty blob would not satisfy.
    EXPECT_EQ(RawDb(folder.dbPath("ConfDB")).scalar("select count(*) from ConfigRecord where TpMap is null"), "1");
}

} // namespace
