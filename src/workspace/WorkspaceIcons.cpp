/*
 * Draws a command's icon by index onto a 32 by 32 pixel pixmap, with no image files. CommandIcon
 * sets up a transparent canvas and an antialiasing painter, Draw picks the shapes for the index,
 * and small helpers draw the motifs that several icons share. All coordinates are canvas pixels
 * with y growing downwards, and later shapes cover earlier ones, so the order of calls within a
 * case matters. Helpers that change the pen put it back, while Page, Cylinder and Screen use the
 * caller's pen and leave their own brush set.
 */
#include "workspace/WorkspaceIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The shapes below are written in numbers for a 32-unit square, and nothing scales them: a smaller
// value alone would crop the icons and a larger one would leave an empty margin.
constexpr int Size = 32;
const QColor Ink(0x2b, 0x3a, 0x4a);
const QColor Paper(0xfb, 0xfc, 0xfd);
const QColor Accent(0x1f, 0x77, 0xb4);
const QColor Alarm(0xd6, 0x27, 0x28);
const QColor Good(0x2c, 0xa0, 0x2c);

// Draws a sheet with its top right corner cut off. Text lines start 8 below the top and stop short
// of 3 above the bottom: a sheet from y = 3 to 29 gets lines at 11, 15, 19 and 23.
void Page(QPainter &p, QRectF r)
{
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - 6, r.top());
    path.lineTo(r.right(), r.top() + 6);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setBrush(Paper);
    p.drawPath(path);
    for (qreal y = r.top() + 8; y < r.bottom() - 3; y += 4)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 4, y));
}

void Cylinder(QPainter &p, QRectF r, QColor fill)
{
    const qreal cap = 5;
    p.setBrush(fill);
    // The body stays open at the top, since the ellipse drawn last covers that edge. Angles run
    // counterclockwise from three o'clock, so 180 plus a sweep of 180 follows the lower rim from
    // left to right.
    QPainterPath body;
    body.moveTo(r.left(), r.top() + cap / 2);
    body.lineTo(r.left(), r.bottom() - cap / 2);
    body.arcTo(QRectF(r.left(), r.bottom() - cap, r.width(), cap), 180, 180);
    body.lineTo(r.right(), r.top() + cap / 2);
    p.drawPath(body);
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), cap));
}

void Arrow(QPainter &p, QPointF from, QPointF to, QColor color)
{
    p.save();
    p.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    // d is the unit vector along the arrow and n is perpendicular to it. The ends must differ,
    // because their distance is the divisor. From (22, 28) to (22, 17), d is (0, -1) and n is (1,
    // 0), so the head strokes end at (26, 22) and (18, 22).
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF n(-d.y(), d.x());
    p.drawLine(to, to - d * 5 + n * 4);
    p.drawLine(to, to - d * 5 - n * 4);
    p.restore();
}

void Magnifier(QPainter &p, QPointF centre)
{
    p.save();
    p.setBrush(QColor(255, 255, 255, 200));
    p.setPen(QPen(Ink, 2.5));
    p.drawEllipse(centre, 6, 6);
    p.setPen(QPen(Ink, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(4.5, 4.5), centre + QPointF(10, 10));
    p.restore();
}

void Screen(QPainter &p, QRectF r)
{
    p.setBrush(Ink);
    p.drawRoundedRect(r, 3, 3);
}

void Cross(QPainter &p, QPointF c)
{
    p.save();
    p.setPen(QPen(Alarm, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
    p.drawLine(c + QPointF(-5, 5), c + QPointF(5, -5));
    p.restore();
}

void Prompt(QPainter &p, QRectF r)
{
    p.save();
    p.setPen(QPen(Good, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Only the top left corner of r counts; the sizes are fixed. For a screen at (3, 5) the mark
    // starts at (8, 12) and the cursor line runs from (16, 21) to (23, 21).
    const QPointF o = r.topLeft() + QPointF(5, 7);
    p.drawPolyline(QPolygonF{o, o + QPointF(5, 4), o + QPointF(0, 8)});
    p.drawLine(o + QPointF(8, 9), o + QPointF(15, 9));
    p.restore();
}

void Draw(QPainter &p, int index)
{
    // Page, Cylinder and Screen outline with the current pen, so it has to be set before the
    // switch. An index without a case leaves the canvas transparent.
    p.setPen(QPen(Ink, 1.6));
    switch (index) {
    case 0:  // open configuration document
        Page(p, {6, 3, 20, 26});
        Arrow(p, {22, 28}, {22, 17}, Accent);
        break;
    case 1: {  // open topology map
        p.setBrush(Paper);
        p.drawRect(QRectF(3, 6, 26, 20));
        p.setBrush(QColor(0xf2, 0xb7, 0x05));
        p.drawEllipse(QPointF(22, 12), 3, 3);
        p.setBrush(Good);
        p.drawPolygon(QPolygonF{{4, 25}, {12, 13}, {19, 25}});
        p.setBrush(Accent);
        p.drawPolygon(QPolygonF{{13, 25}, {20, 17}, {28, 25}});
        break;
    }
    case 2:  // save to database
        Cylinder(p, {4, 10, 18, 19}, QColor(0xc6, 0xdb, 0xef));
        Arrow(p, {25, 2}, {25, 14}, Accent);
        break;
    case 3:  // load from database
        Cylinder(p, {4, 10, 18, 19}, QColor(0xc6, 0xdb, 0xef));
        Arrow(p, {25, 14}, {25, 2}, Good);
        break;
    case 4:  // delete from database
        Cylinder(p, {4, 10, 18, 19}, QColor(0xc6, 0xdb, 0xef));
        Cross(p, {24, 8});
        break;
    case 5:  // search in the document
        Page(p, {4, 3, 19, 25});
        Magnifier(p, {19, 18});
        break;
    case 6:  // search in databases
        Cylinder(p, {3, 4, 18, 19}, QColor(0xc6, 0xdb, 0xef));
        Magnifier(p, {19, 18});
        break;
    case 7:  // analyze configuration
        Page(p, {5, 3, 20, 26});
        p.setPen(QPen(Alarm, 3));
        p.drawLine(QPointF(8, 11), QPointF(16, 11));
        p.setPen(QPen(Accent, 3));
        p.drawLine(QPointF(8, 19), QPointF(20, 19));
        Arrow(p, {20, 29}, {28, 21}, Good);
        break;
    case 8:  // automatic task
        p.setBrush(Paper);
        p.drawEllipse(QPointF(16, 16), 12, 12);
        p.setPen(QPen(Ink, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 16), QPointF(16, 8));
        p.drawLine(QPointF(16, 16), QPointF(22, 19));
        break;
    case 9:  // keyword statistics
        p.setBrush(Accent);
        p.drawRect(QRectF(5, 16, 5, 12));
        p.setBrush(Good);
        p.drawRect(QRectF(13, 8, 5, 20));
        p.setBrush(Alarm);
        p.drawRect(QRectF(21, 12, 5, 16));
        break;
    case 10:  // automatic task monitor
        Screen(p, {3, 4, 26, 19});
        p.setPen(QPen(Good, 2));
        p.drawPolyline(QPolygonF{{6, 15}, {11, 15}, {14, 8}, {17, 19}, {20, 13}, {26, 13}});
        p.setPen(QPen(Ink, 2));
        p.drawLine(QPointF(16, 23), QPointF(16, 27));
        p.drawLine(QPointF(10, 28), QPointF(22, 28));
        break;
    case 11:  // telnet
        Screen(p, {3, 5, 26, 22});
        Prompt(p, {3, 5, 26, 22});
        break;
    case 12:  // ssh
        Screen(p, {3, 5, 26, 22});
        Prompt(p, {3, 5, 26, 22});
        p.setBrush(QColor(0xf2, 0xb7, 0x05));
        p.setPen(QPen(Ink, 1.6));
        p.drawRect(QRectF(19, 19, 10, 9));
        p.setBrush(Qt::NoBrush);
        // drawArc takes sixteenths of a degree: 180 * 16 is the upper half of the ellipse, ending
        // at y = 18.5, just above the lock's body at 19.
        p.drawArc(QRectF(21, 14, 6, 9), 0, 180 * 16);
        break;
    case 30:  // disconnect: the terminal's screen, crossed out
        Screen(p, {3, 5, 26, 22});
        Prompt(p, {3, 5, 26, 22});
        Cross(p, {23, 23});
        break;
    case 13: {  // feedback and support
        p.setBrush(QColor(0xc6, 0xdb, 0xef));
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(3, 5, 26, 17), 5, 5);
        bubble.moveTo(9, 21);
        bubble.lineTo(8, 28);
        bubble.lineTo(15, 21);
        // simplified() merges the overlapping tail and bubble into one outline; otherwise the
        // stroke would show their edges crossing.
        p.drawPath(bubble.simplified());
        p.setBrush(Ink);
        for (int x : {10, 16, 22})
            p.drawEllipse(QPointF(x, 13.5), 1.5, 1.5);
        break;
    }
    case 14:  // contents
    case 17:  // tutorials
        p.setBrush(index == 14 ? Accent : Good);
        p.drawRoundedRect(QRectF(6, 3, 20, 26), 2, 2);
        p.setBrush(Paper);
        p.drawRect(QRectF(9, 6, 14, 20));
        p.drawLine(QPointF(12, 11), QPointF(20, 11));
        p.drawLine(QPointF(12, 15), QPointF(20, 15));
        break;
    case 15:  // about
        p.setBrush(Accent);
        p.drawEllipse(QPointF(16, 16), 12, 12);
        p.setPen(QPen(Paper, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawPoint(QPointF(16, 10));
        p.drawLine(QPointF(16, 15), QPointF(16, 22));
        break;
    case 18:  // homepage
        p.setBrush(Paper);
        p.drawPolygon(QPolygonF{{4, 15}, {16, 4}, {28, 15}});
        p.drawRect(QRectF(7, 15, 18, 13));
        p.setBrush(Accent);
        p.drawRect(QRectF(14, 20, 5, 8));
        break;
    case 20:  // sample network device
        p.setBrush(QColor(0x4a, 0x5a, 0x6a));
        p.drawRoundedRect(QRectF(2, 10, 28, 12), 2, 2);
        p.setBrush(Good);
        // Gives five ports, at x = 5, 10, 15, 20 and 25; the last ends at 28, inside the case that
        // ends at 30.
        for (int x = 5; x < 26; x += 5)
            p.drawRect(QRectF(x, 14, 3, 4));
        break;
    case 21:  // compare records: an older sheet's removed lines behind a newer sheet's added ones
        p.setBrush(Paper);
        p.drawRect(QRectF(3, 3, 15, 21));
        p.setPen(QPen(Alarm, 2.5));
        p.drawLine(QPointF(6, 8), QPointF(15, 8));
        p.drawLine(QPointF(6, 12), QPointF(12, 12));
        // The brush is still Paper, so the newer sheet hides the part of the older one that it
        // overlaps.
        p.setPen(QPen(Ink, 1.6));
        p.drawRect(QRectF(13, 8, 16, 21));
        p.setPen(QPen(Good, 2.5));
        p.drawLine(QPointF(16, 14), QPointF(26, 14));
        p.drawLine(QPointF(16, 19), QPointF(23, 19));
        p.setPen(QPen(Ink, 1.6));
        p.drawLine(QPointF(16, 24), QPointF(26, 24));
        break;
    case 22:  // audit backups: the matrix of met and unmet expectations
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                p.setBrush(row == 1 && column != 0 ? Alarm : Good);
                p.drawRect(QRectF(4 + column * 8.5, 4 + row * 8.5, 7, 7));
            }
        }
        break;
    default:
        break;
    }
}

} // namespace

QIcon CommandIcon(int index)
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    Draw(painter, index);
    // The painter has to let go of the pixmap before the icon takes its copy.
    painter.end();
    return QIcon(pixmap);
}
