/*
 * Checks how a file name's extension is found and how a bitmap becomes a JPEG before it is shown.
 * The conversion tests write real files into a temporary folder and make it the working directory,
 * because PrepareTopologyFile returns a bare relative name. The working directory belongs to the
 * whole process, so the fixture puts it back after each test.
 */
#include "workspace/topology/TopologyPicture.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ExtensionCase {
    const char *path;
    const char *extension;
};

class FileExtensionCases : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(FileExtensionCases, TakesTheTextFromTheLastDotOfTheFileName)
{
    EXPECT_EQ(FileExtension(GetParam().path), GetParam().extension) << GetParam().path;
}

// A dot counts only after the last slash: /maps/a.b/lan gives an empty text, while a closing dot
// gives just ".". The case of the letters is kept.
INSTANTIATE_TEST_SUITE_P(Paths, FileExtensionCases,
                         ::testing::Values(ExtensionCase{"/maps/lan.bmp", ".bmp"}, ExtensionCase{"/maps/LAN.BMP", ".BMP"},
                                           ExtensionCase{"/maps/a.b/lan", ""}, ExtensionCase{"lan.tar.bmp", ".bmp"},
                                           ExtensionCase{"/maps/lan.", "."}, ExtensionCase{"C:lan", ""},
                                           ExtensionCase{"", ""}));

// Runs a test in a fresh working directory, where the converted bitmap lands.
class BitmapConversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
    }
    // Runs before dir_ is destroyed, so the folder is no longer the working directory when it is
    // removed, which some platforms would refuse.
    void TearDown() override { QDir::setCurrent(previous_); }

    QString bitmap(const QString &name, QColor fill)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(fill);
        const QString path = dir_.filePath(name);
        image.save(path, "BMP");
        return path;
    }

    QTemporaryDir dir_;
    QString previous_;
};

TEST_F(BitmapConversion, LowerCaseBmpBecomesTempJpegInTheWorkingDirectory)
{
    EXPECT_EQ(PrepareTopologyFile(bitmap("first.bmp", Qt::red)), "tempTp.jpg");
    const QImage first(dir_.filePath("tempTp.jpg"), "JPEG");
    ASSERT_FALSE(first.isNull());
    // JPEG is lossy, so the colour is held against a threshold and not against exactly 255.
    EXPECT_GT(first.pixelColor(20, 15).red(), 200);

    EXPECT_EQ(PrepareTopologyFile(bitmap("second.bmp", Qt::blue)), "tempTp.jpg");
    const QImage second(dir_.filePath("tempTp.jpg"), "JPEG");
    EXPECT_GT(second.pixelColor(20, 15).blue(), 200);  // the same scratch file, overwritten
}

TEST_F(BitmapConversion, OtherExtensionsAreShownAsTheyAre)
{
    const QString capital = bitmap("map.BMP", Qt::green);
    EXPECT_EQ(PrepareTopologyFile(capital), capital);
    EXPECT_EQ(PrepareTopologyFile("/maps/lan.jpg"), "/maps/lan.jpg");
    EXPECT_FALSE(QFile::exists(dir_.filePath("tempTp.jpg")));
}

TEST_F(BitmapConversion, UnreadableBitmapIsAnErrorNamingIt)
{
    QFile broken(dir_.filePath("broken.bmp"));
    broken.open(QIODevice::WriteOnly);
    // The BM signature is there but no valid header follows, so decoding has to fail.
    broken.write("BM not really");
    broken.close();
    try {
        PrepareTopologyFile(broken.fileName());
        // FAIL returns from the test, so a call that does not throw cannot pass.
        FAIL() << "no error";
    } catch (const PictureError &e) {
        EXPECT_NE(std::string(e.what()).find("broken.bmp"), std::string::npos) << e.what();
    }
}

} // namespace
