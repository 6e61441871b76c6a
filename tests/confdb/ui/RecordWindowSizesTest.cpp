/*
 * Opens each record window, checks its initial size, then enlarges it and checks that one named
 * control takes up the growth. Each case brings a factory for its window, so one test body serves
 * all of them.
 */
#include "RecordUiTesting.h"

#include "confdb/ui/DelRecordForm.h"
#include "confdb/ui/LoadConfForm.h"
#include "confdb/ui/SaveDialogForm.h"
#include "confdb/ui/SelectDbForm.h"

#include <QLineEdit>

#include <functional>
#include <memory>

namespace {

struct SizeCase {
    const char *label;
    // The windows take different constructor arguments; the two dialogs are passed for the picker,
    // which needs both.
    std::function<std::unique_ptr<QDialog>(RecordWorkspace, TLoadConfForm &, TDelRecordForm &)> make;
    QSize initial;
    const char *growingControl;  // takes all the growth, in both directions unless `widthOnly`
    bool widthOnly;
};

void PrintTo(const SizeCase &c, std::ostream *out)
{
    *out << c.label;
}

class RecordWindowSizes : public RecordUiTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(RecordWindowSizes, OpenAtTheirSizeAndGrowWithTheirContent)
{
    // Declared before the window, so they outlive a picker that refers to them.
    TLoadConfForm loadConfForm{workspace()};
    TDelRecordForm delRecordForm{workspace()};
    const std::unique_ptr<QDialog> window = GetParam().make(workspace(), loadConfForm, delRecordForm);
    window->show();
    // The layout has settled once the window is exposed, so the control's size can be taken as the
    // starting point.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->size(), GetParam().initial);
    QWidget &control = Find<QWidget>(*window, GetParam().growingControl);
    const QSize before = control.size();

    window->resize(GetParam().initial + QSize(300, 200));
    // Lets the layout handle the resize before the control is measured.
    QCoreApplication::processEvents();

    EXPECT_EQ(window->size(), GetParam().initial + QSize(300, 200));
    // The save window goes from 338 by 123 to 638 by 323, and its line edit must gain the full 300
    // in width; its height is not checked.
    EXPECT_EQ(control.width(), before.width() + 300);
    if (!GetParam().widthOnly) {
        EXPECT_EQ(control.height(), before.height() + 200);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, RecordWindowSizes,
    ::testing::Values(
        SizeCase{"Save",
                 [](RecordWorkspace w, TLoadConfForm &, TDelRecordForm &) {
                     return std::make_unique<TSaveDialogForm>(w);
                 },
                 QSize(338, 123), "ConfRecordName", true},
        SizeCase{"Picker",
                 [](RecordWorkspace w, TLoadConfForm &load, TDelRecordForm &del) {
                     return std::make_unique<TSelectDbForm>(load, del, w.programFolder);
                 },
                 QSize(340, 367), "LoadDbBox", false},
        SizeCase{"Load",
                 [](RecordWorkspace w, TLoadConfForm &, TDelRecordForm &) {
                     return std::make_unique<TLoadConfForm>(w);
                 },
                 QSize(340, 367), "LoadConfBox", false},
        SizeCase{"Delete",
                 [](RecordWorkspace w, TLoadConfForm &, TDelRecordForm &) {
                     return std::make_unique<TDelRecordForm>(w);
                 },
                 QSize(340, 367), "LoadConfBox", false}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
