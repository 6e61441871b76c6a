/*
 * Checks which folders get the build folder notice, what its console and status texts must name,
 * and that the status text stays in the main window's status bar.
 */
#include "app/BuildFolderNotice.h"

#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(BuildFolderNoticeTest, OnlyABuildFolderGetsTheNoticeNamingRunSh)
{
    QTemporaryDir build;
    QTemporaryDir installed;
    // An empty CMakeCache.txt is enough to mark the folder as a build folder.
    QFile cache(build.path() + "/CMakeCache.txt");
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    cache.close();

    EXPECT_FALSE(BuildFolderNoticeFor(installed.path()));
    const auto notice = BuildFolderNoticeFor(build.path());
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->console.contains(build.path())) << notice->console.toStdString();
    EXPECT_TRUE(notice->console.contains("bash scripts/run.sh")) << notice->console.toStdString();
    EXPECT_TRUE(notice->status.contains("scripts/run.sh")) << notice->status.toStdString();
}

TEST(BuildFolderNoticeTest, StaysInTheStatusBarThroughPassingHints)
{
    QMainWindow window;
    ShowBuildFolderNotice(window, {"console line", "status line"});
    // A temporary message can hide ordinary status bar widgets while it shows, so the label is
    // checked after a message has come and gone.
    window.statusBar()->showMessage("a toolbar button's hint");
    window.statusBar()->clearMessage();
    const auto *label = window.statusBar()->findChild<QLabel *>("BuildFolderNotice");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "status line");
    EXPECT_FALSE(label->isHidden());
}

} // namespace
