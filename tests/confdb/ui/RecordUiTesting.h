#pragma once

#include "TestFolder.h"
#include "UiCapture.h"
#include "WidgetLookup.h"

#include "confdb/ui/RecordWorkspace.h"
#include "workspace/pane/ConfigPane.h"
#include "workspace/topology/TopologyView.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

// Failures show texts as text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline QListWidgetItem &Entry(QListWidget &list, const QString &text)
{
    const QList<QListWidgetItem *> found = list.findItems(text, Qt::MatchExactly);
    if (found.isEmpty())
        throw std::logic_error("no list entry " + text.toStdString());
    return *found.front();
}

// A click on the entry as a person makes it; with Ctrl it adds to a multiple choice.
inline void ClickEntry(QListWidget &list, const QString &text, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.visualItemRect(&Entry(list, text)).center());
}

inline void DoubleClickEntry(QListWidget &list, const QString &text)
{
    // The first click selects, the second is the double click.
    const QPoint centre = list.visualItemRect(&Entry(list, text)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre);
}

// A small one-colour JPEG file's bytes.
inline QByteArray PictureOf(const QColor &colour, const char *format)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QByteArray JpegOf(const QColor &colour)
{
    return PictureOf(colour, "JPEG");
}

// Whether the view shows a picture of about that colour (JPEG is lossy).
inline bool ShowsColour(const TopologyView &view, const QColor &colour)
{
    if (!view.hasPicture())
        return false;
    const QColor shown = view.pixmap().toImage().pixelColor(20, 15);
    return qAbs(shown.red() - colour.red()) < 40 && qAbs(shown.green() - colour.green()) < 40 &&
           qAbs(shown.blue() - colour.blue()) < 40;
}

// The pane's line mark: the block it lies on and its colour; block -1 when there is none.
struct LineMarkSeen {
    int block = -1;
    QColor background;
};

inline LineMarkSeen LineMarkOf(const ConfigPane &pane)
{
    const QList<QTextEdit::ExtraSelection> marks = pane.extraSelections();
    if (marks.isEmpty())
        return {};
    return {marks.front().cursor.block().blockNumber(), marks.front().format.background().color()};
}

// A workspace of a pane and a picture view over a temporary program folder with
// its default database, run in a scratch working directory (where "outfile.jpg"
// lands), with messages, questions and modal showings captured.
class RecordUiTest : public ::testing::Test {
protected:
    explicit RecordUiTest(TestFolder::Start start = TestFolder::WithDefaultDatabase)
        : folder(start), previousDirectory_(QDir::currentPath())
    {
        QDir::setCurrent(scratch.path());
    }
    ~RecordUiTest() override { QDir::setCurrent(previousDirectory_); }

    RecordWorkspace workspace() { return RecordWorkspace{folder.path(), pane, picture, topologyFile}; }

    // A picture file outside the program folder, as Open Topology Map would have opened it.
    QString pictureFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = scratch.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QByteArray outfileBytes() const
    {
        QFile file(scratch.filePath(QStringLiteral("outfile.jpg")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TestFolder folder;
    QTemporaryDir scratch;
    ConfigPane pane;
    TopologyView picture;
    QString topologyFile;
    MessageCapture capture;
    ModalAnswers modal;
    QuestionAnswers questions;

private:
    QString previousDirectory_;
};
