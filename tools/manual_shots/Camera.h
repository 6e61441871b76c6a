#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

class QPixmap;
class QRect;
class QWidget;

// Takes the manual's pictures: PNG files named NAME.png in one folder.
class Camera {
public:
    explicit Camera(QString folder);

    // The window alone, as it paints itself.
    void shoot(const QString &name, QWidget &window);
    // Only `part` of the window, in the window's coordinates.
    void shootPart(const QString &name, QWidget &window, const QRect &part);
    // The screen under the smallest rectangle around the windows, so a dialog
    // is seen over the window it belongs to.
    void shootScreen(const QString &name, std::initializer_list<QWidget *> windows);

    const QStringList &taken() const { return taken_; }

private:
    void save(const QString &name, const QPixmap &picture);

    const QString folder_;
    QStringList taken_;
};
