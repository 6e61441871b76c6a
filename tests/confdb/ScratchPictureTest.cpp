/*
 * Checks that writing picture bytes leaves exactly those bytes in outfile.jpg in the current
 * directory, and that a failed write throws a ConfDbError naming the file.
 */
#include "confdb/ConfDbError.h"
#include "confdb/ScratchPicture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs in a temporary working directory, as the picture lands in the current one.
class ScratchPictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    QByteArray written() const
    {
        QFile file(dir_.filePath("outfile.jpg"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir_;

private:
    QString previous_;
};

TEST_F(ScratchPictureTest, OverwritesALongerOlderPictureByteForByte)
{
    // Without truncation, the 6-byte picture would leave 4994 of these bytes behind it.
    WriteScratchPicture(QByteArray(5000, 'o'));
    // The explicit length keeps the zero byte, where a plain C string would end.
    const QByteArray picture("\xFF\xD8\x00\x01\xFF\xD9", 6);

    const QString path = WriteScratchPicture(picture);

    EXPECT_EQ(path, "outfile.jpg");
    EXPECT_EQ(written(), picture);
}

TEST_F(ScratchPictureTest, UnwritableFileIsAnErrorWithItsName)
{
    // A directory of that name cannot be opened for writing.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("outfile.jpg"));
    try {
        WriteScratchPicture("bytes");
        FAIL() << "no error";
    } catch (const ConfDbError &e) {
        EXPECT_TRUE(e.message().contains("outfile.jpg")) << e.what();
    }
}

} // namespace
