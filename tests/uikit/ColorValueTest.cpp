/*
 * Checks how a 32-bit colour value becomes a QColor and how a QColor becomes such a value again.
 * Values with 0xFF in the top byte name a part of the system look and must come out as a palette
 * colour, while the other rows are plain RGB. The fixture swaps in a palette whose colours all
 * differ before a test body runs and puts the former one back afterwards, because the palette
 * belongs to the whole application. Both case tables run on that fixture, one test for each row.
 */
#include "uikit/ColorValue.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The position in this array sets the red channel in DistinctPalette: Active gives 1, Inactive 61
// and Disabled 121. The loop there counts to 3, so a change of length has to be made in both
// places.
constexpr QPalette::ColorGroup Groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

// Every group and role its own colour, so a value painted in the wrong one shows.
QPalette DistinctPalette()
{
    QPalette palette;
    for (int g = 0; g < 3; ++g) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            // NoRole has a number among the real roles, below NColorRoles, so the loop has to step
            // over it.
            if (role == QPalette::NoRole)
                continue;
            // Red tells the group and green the role. Inactive Highlight, with group 1 and role
            // 12, becomes (61, 109, 77).
            palette.setColor(Groups[g], static_cast<QPalette::ColorRole>(role), QColor(1 + 60 * g, 1 + 9 * role, 77));
        }
    }
    return palette;
}

class ColorValueTest : public ::testing::Test {
protected:
    void SetUp() override { QApplication::setPalette(DistinctPalette()); }
    void TearDown() override { QApplication::setPalette(original_); }

private:
    // Read while the fixture is being constructed, which gtest does before SetUp, so it holds the
    // palette from before the swap.
    QPalette original_ = QApplication::palette();
};

// A system colour value with the palette group and role it must resolve to. The stream operator
// lets gtest print the row's name in a failure instead of its raw bytes.
struct SystemColorCase {
    const char *name;
    uint32_t value;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;

    friend std::ostream &operator<<(std::ostream &out, const SystemColorCase &c) { return out << c.name; }
};

class SystemColors : public ColorValueTest, public ::testing::WithParamInterface<SystemColorCase> {};

TEST_P(SystemColors, PaintInThePaletteColourOfTheSamePart)
{
    const SystemColorCase &c = GetParam();
    // The cast turns the value negative, since 0xFF in the top byte sets the sign bit. The
    // expected colour comes from the live palette, which is the distinct one while a test body
    // runs.
    EXPECT_EQ(ColorFromValue(static_cast<int32_t>(c.value)), QApplication::palette().color(c.group, c.role));
}

// Index 5, for example, must give Active Base, which is role 9 and so (1, 82, 77) in the test
// palette. Several parts share one role, as ActiveCaption and Highlight do. The last two rows fix
// the edges: an index past the table falls back to WindowText, and 0xFF12340D gives the same
// colour as 0xFF00000D.
INSTANTIATE_TEST_SUITE_P(
    Indexes, SystemColors,
    ::testing::Values(SystemColorCase{"ScrollBar", 0xFF000000, QPalette::Active, QPalette::Button},
                      SystemColorCase{"Desktop", 0xFF000001, QPalette::Active, QPalette::WindowText},
                      SystemColorCase{"ActiveCaption", 0xFF000002, QPalette::Active, QPalette::Highlight},
                      SystemColorCase{"InactiveCaption", 0xFF000003, QPalette::Inactive, QPalette::Highlight},
                      SystemColorCase{"Menu", 0xFF000004, QPalette::Active, QPalette::Window},
                      SystemColorCase{"Window", 0xFF000005, QPalette::Active, QPalette::Base},
                      SystemColorCase{"WindowFrame", 0xFF000006, QPalette::Active, QPalette::Shadow},
                      SystemColorCase{"MenuText", 0xFF000007, QPalette::Active, QPalette::WindowText},
                      SystemColorCase{"WindowText", 0xFF000008, QPalette::Active, QPalette::WindowText},
                      SystemColorCase{"CaptionText", 0xFF000009, QPalette::Active, QPalette::HighlightedText},
                      SystemColorCase{"ActiveBorder", 0xFF00000A, QPalette::Active, QPalette::Button},
                      SystemColorCase{"InactiveBorder", 0xFF00000B, QPalette::Inactive, QPalette::Button},
                      SystemColorCase{"AppWorkspace", 0xFF00000C, QPalette::Active, QPalette::Dark},
                      SystemColorCase{"Highlight", 0xFF00000D, QPalette::Active, QPalette::Highlight},
                      SystemColorCase{"HighlightText", 0xFF00000E, QPalette::Active, QPalette::HighlightedText},
                      SystemColorCase{"ButtonFace", 0xFF00000F, QPalette::Active, QPalette::Button},
                      SystemColorCase{"ButtonShadow", 0xFF000010, QPalette::Active, QPalette::Dark},
                      SystemColorCase{"GrayText", 0xFF000011, QPalette::Disabled, QPalette::WindowText},
                      SystemColorCase{"ButtonText", 0xFF000012, QPalette::Active, QPalette::ButtonText},
                      SystemColorCase{"InactiveCaptionText", 0xFF000013, QPalette::Inactive, QPalette::HighlightedText},
                      SystemColorCase{"ButtonHighlight", 0xFF000014, QPalette::Active, QPalette::Light},
                      SystemColorCase{"DarkShadow3D", 0xFF000015, QPalette::Active, QPalette::Shadow},
                      SystemColorCase{"Light3D", 0xFF000016, QPalette::Active, QPalette::Midlight},
                      SystemColorCase{"InfoText", 0xFF000017, QPalette::Active, QPalette::ToolTipText},
                      SystemColorCase{"InfoBackground", 0xFF000018, QPalette::Active, QPalette::ToolTipBase},
                      SystemColorCase{"Unused25", 0xFF000019, QPalette::Active, QPalette::WindowText},
                      SystemColorCase{"HotLight", 0xFF00001A, QPalette::Active, QPalette::Link},
                      SystemColorCase{"GradientActiveCaption", 0xFF00001B, QPalette::Active, QPalette::Highlight},
                      SystemColorCase{"GradientInactiveCaption", 0xFF00001C, QPalette::Inactive, QPalette::Highlight},
                      SystemColorCase{"MenuHighlight", 0xFF00001D, QPalette::Active, QPalette::Highlight},
                      SystemColorCase{"MenuBar", 0xFF00001E, QPalette::Active, QPalette::Window},
                      SystemColorCase{"BeyondTheTable", 0xFF0000FF, QPalette::Active, QPalette::WindowText},
                      SystemColorCase{"MiddleBytesIgnored", 0xFF12340D, QPalette::Active, QPalette::Highlight}),
    [](const auto &info) { return std::string(info.param.name); });

struct RgbCase {
    const char *name;
    uint32_t value;
    QColor color;

    friend std::ostream &operator<<(std::ostream &out, const RgbCase &c) { return out << c.name; }
};

class RgbValues : public ColorValueTest, public ::testing::WithParamInterface<RgbCase> {};

TEST_P(RgbValues, HaveRedInTheLowestByteBothWays)
{
    const RgbCase &c = GetParam();
    EXPECT_EQ(ColorFromValue(static_cast<int32_t>(c.value)), c.color);
    // The way back yields no high byte, so the mask takes it off the case's value too: 0xFE0000FF
    // becomes red, and red becomes 0x0000FF.
    EXPECT_EQ(static_cast<uint32_t>(ValueFromColor(c.color)), c.value & 0xFFFFFF);
}

// In Mixed, 0x563412 splits into red 0x12, green 0x34 and blue 0x56, so swapped channels show. The
// last row is plain red although its top byte is 0xFE, whereas 0xFF0000FF in the table above is a
// system colour.
INSTANTIATE_TEST_SUITE_P(Values, RgbValues,
                         ::testing::Values(RgbCase{"Red", 0x0000FF, QColor(255, 0, 0)},
                                           RgbCase{"Green", 0x00FF00, QColor(0, 255, 0)},
                                           RgbCase{"Blue", 0xFF0000, QColor(0, 0, 255)},
                                           RgbCase{"Mixed", 0x563412, QColor(0x12, 0x34, 0x56)},
                                           RgbCase{"HighByteNotAllSet", 0xFE0000FF, QColor(255, 0, 0)}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
