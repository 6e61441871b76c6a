/*
 * Turns live Qt windows into PNG files in one folder. The three shoot methods differ only in where
 * the pixels come from; each settles its windows first and hands the pixmap to save(), which
 * throws if nothing was grabbed or written.
 */
#include "Camera.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <stdexcept>

namespace {

// Lets pending layouts and paints finish before a picture is taken.
void Settle(QWidget &window)
{
    if (!QTest::qWaitForWindowExposed(&window))
        throw std::runtime_error("window not shown: " + window.windowTitle().toStdString());
    QTest::qWait(300);
}

} // namespace

Camera::Camera(QString folder) : folder_(std::move(folder))
{
    QDir().mkpath(folder_);
}

void Camera::shoot(const QString &name, QWidget &window)
{
    Settle(window);
    save(name, window.grab());
}

void Camera::shootPart(const QString &name, QWidget &window, const QRect &part)
{
    Settle(window);
    save(name, window.grab(part));
}

void Camera::shootScreen(const QString &name, std::initializer_list<QWidget *> windows)
{
    // Starts null, so the first union is simply the first frame. Frames at 0,0 sized 800x600 and
    // at 700,100 sized 300x200 give an area of 1000x600.
    QRect area;
    for (QWidget *window : windows) {
        Settle(*window);
        area |= window->frameGeometry();
    }
    save(name, QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()));
}

void Camera::save(const QString &name, const QPixmap &picture)
{
    const QString path = QDir(folder_).filePath(name + QStringLiteral(".png"));
    // Compression 9: the pictures go into the repository.
    if (picture.isNull() || !picture.save(path, "PNG", 0))
        throw std::runtime_error("cannot write " + path.toStdString());
    // Reached only after a successful write, so taken() lists no failed picture.
    taken_ << path;
}
