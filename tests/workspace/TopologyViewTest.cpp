/*
 * Checks the scrolling and fitting of a picture in a real, shown window. The fixture saves
 * pictures to a temporary folder and loads one of 900 by 700, and the tests then compare the shown
 * size with the scroll bar ranges. ZoomToFit works as a toggle whose state outlasts a resize, so
 * the order of triggers within a test matters.
 */
#include "workspace/topology/TopologyView.h"

#include <QAction>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The view at the size the main window first gives it, showing a picture
// larger than it both ways.
class TopologyViewTest : public ::testing::Test {
protected:
    TopologyViewTest()
    {
        view.resize(451, 400);
        view.show();
        // Scroll ranges depend on the final viewport size, so the window has to be up first. A
        // constructor cannot use the ASSERT macros, as they return a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.showPicture(picture(QSize(900, 700)));
    }

    QString picture(QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QString path = folder.filePath(QStringLiteral("map%1x%2.jpg").arg(size.width()).arg(size.height()));
        image.save(path, "JPEG");
        return path;
    }

    int horizontalRange() const { return view.horizontalScrollBar()->maximum(); }
    int verticalRange() const { return view.verticalScrollBar()->maximum(); }

    // Declared before the view, so the picture files outlive it.
    QTemporaryDir folder;
    TopologyView view;
};

TEST_F(TopologyViewTest, ALargePictureIsShownWholeByScrolling)
{
    EXPECT_EQ(view.shownSize(), QSize(900, 700));
    EXPECT_EQ(horizontalRange(), 900 - view.viewport()->width());
    EXPECT_EQ(verticalRange(), 700 - view.viewport()->height());

    view.horizontalScrollBar()->setValue(horizontalRange());
    view.verticalScrollBar()->setValue(verticalRange());

    // The bottom-right corner of the picture is at the bottom-right of the view.
    const QPoint corner = view.widget()->mapTo(&view, QPoint(899, 699));
    EXPECT_EQ(corner, QPoint(view.viewport()->width() - 1, view.viewport()->height() - 1));
}

TEST_F(TopologyViewTest, ZoomToFitIsInTheContextMenuAndShowsTheWholePictureWithoutScrolling)
{
    EXPECT_EQ(view.contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_TRUE(view.actions().contains(view.ZoomToFit));
    EXPECT_EQ(view.ZoomToFit->text(), "&Zoom to Fit");

    view.ZoomToFit->trigger();

    // Width is the tighter limit: 451 * 700 / 900 gives 350 in whole numbers, which fits into 400.
    EXPECT_EQ(view.shownSize(), QSize(451, 451 * 700 / 900)) << "the aspect ratio is kept";
    EXPECT_EQ(horizontalRange(), 0);
    EXPECT_EQ(verticalRange(), 0);
    EXPECT_EQ(view.pixmap().size(), QSize(900, 700)) << "the picture itself stays as loaded";

    view.resize(800, 300);
    // Now height is the limit: 300 * 900 / 700 gives 385, well inside 800.
    EXPECT_EQ(view.shownSize(), QSize(300 * 900 / 700, 300)) << "a resized view fits again";

    view.ZoomToFit->trigger();
    EXPECT_EQ(view.shownSize(), QSize(900, 700));
    EXPECT_GT(horizontalRange(), 0);
}

TEST_F(TopologyViewTest, ZoomToFitNeverEnlargesASmallPicture)
{
    view.ZoomToFit->trigger();
    view.showPicture(picture(QSize(200, 100)));
    // Filling the 451 by 400 view would have given 451 by 225.
    EXPECT_EQ(view.shownSize(), QSize(200, 100));

    view.clearPicture();
    EXPECT_FALSE(view.hasPicture());
    EXPECT_EQ(horizontalRange(), 0);
}

} // namespace
