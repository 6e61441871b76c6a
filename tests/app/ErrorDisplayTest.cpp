/*
 * Checks that ShowCurrentError reports the exception being handled, and that an exception escaping
 * a click handler is reported the same way while the program goes on. The second test needs the
 * TessalyApplication built in main; with a plain QApplication its cast gives null.
 */
#include "app/TessalyApplication.h"
#include "UiCapture.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(ErrorDisplayTest, ShowsAnErrorsOwnMessageOrAnEmptyOne)
{
    MessageCapture captured;
    try {
        throw std::runtime_error("Cannot open file \"x\". No such file or directory");
    } catch (...) {
        ShowCurrentError();
    }
    try {
        // An int carries no message text, so the error is still reported, but with an empty
        // string.
        throw 42;
    } catch (...) {
        ShowCurrentError();
    }
    EXPECT_EQ(captured.errors, (QStringList{"Cannot open file \"x\". No such file or directory", ""}));
    EXPECT_TRUE(captured.messages.isEmpty());
}

TEST(ErrorDisplayTest, AnErrorEscapingAnEventHandlerIsShownAndTheProgramGoesOn)
{
    auto *application = qobject_cast<TessalyApplication *>(QCoreApplication::instance());
    ASSERT_TRUE(application);
    MessageCapture captured;
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, [] { throw std::runtime_error("connect failed"); });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(captured.errors, QStringList{"connect failed"});
    EXPECT_TRUE(button.isVisible());
}

} // namespace

// This binary's application object is the program's own, error display included.
int main(int argc, char **argv)
{
    // Qt picks its platform when the application object is built, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TessalyApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
