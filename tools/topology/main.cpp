// Draws the LAN topology picture of the sample configuration: the campus of
// the World Trade Center Los Angeles around the core pair LA-WTC-CORE-01/-02.
// Names, interfaces and addresses match
// data/Sample/LA_World_Trade_Center_Core_Switch_Config.txt.
//
// Usage: topology-drawing OUTPUT.jpg   (QT_QPA_PLATFORM=offscreen is used
// when no platform is chosen, so it runs without a display)

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

// Layout positions below are absolute pixels on this 1200 x 900 canvas, with y growing downward.
// Nothing scales with these two constants: making them smaller cuts parts off, since the legend
// alone reaches x = 1180 and y = 890, and making them larger just adds white space on the right
// and at the bottom.
constexpr int kWidth = 1200;
constexpr int kHeight = 900;
constexpr int kJpegQuality = 90;

// QColor is a plain value, so these may be built before main() runs. Fonts need a running
// QGuiApplication, so they come from makeFont() at drawing time instead of being constants here.
const QColor kText(0x22, 0x22, 0x22);
const QColor kMuted(0x59, 0x59, 0x59);

QFont makeFont(double pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qRound(pixelSize));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// ----------------------------------------------------------------- devices

enum class Kind { Router, Firewall, Core, Distribution, Access, Servers };

struct Palette {
    QColor fill;
    QColor border;
};

// One table of colours for the device boxes, the server farm and the legend, so a change here
// keeps picture and legend in step. The switch has no default, which lets a compiler that checks
// enum coverage point at a kind added without colours; the white and black pair after it is the
// fallback for such a value.
Palette paletteFor(Kind kind)
{
    switch (kind) {
    case Kind::Router:       return {QColor(0xfc, 0xe4, 0xd6), QColor(0xc5, 0x5a, 0x11)};
    case Kind::Firewall:     return {QColor(0xfd, 0xe0, 0xe0), QColor(0xb0, 0x1c, 0x1c)};
    case Kind::Core:         return {QColor(0xde, 0xea, 0xf6), QColor(0x1f, 0x4e, 0x79)};
    case Kind::Distribution: return {QColor(0xe2, 0xf0, 0xd9), QColor(0x38, 0x76, 0x1d)};
    case Kind::Access:       return {QColor(0xff, 0xf4, 0xd1), QColor(0xa6, 0x7c, 0x00)};
    case Kind::Servers:      return {QColor(0xec, 0xe4, 0xf3), QColor(0x5f, 0x49, 0x7a)};
    }
    return {Qt::white, Qt::black};
}

// Plain aggregate, filled by position in drawTopology(), so reordering the members breaks those
// initialisers. The box is stored by its centre, and its edges are derived when asked for, which
// keeps link ends attached when a box is moved or resized.
struct Device {
    QString name;
    Kind kind;
    QPointF center;
    QSizeF size;
    QStringList details;

    // Worked example: LA-WTC-CORE-01 has centre (320, 436) and size 262 x 84, so its rectangle
    // runs from (189, 394) to (451, 478). top(-75) on it gives (245, 394).
    QRectF rect() const
    {
        return QRectF(center.x() - size.width() / 2, center.y() - size.height() / 2,
                      size.width(), size.height());
    }
    // Points on the box edge, offset from the middle of that edge.
    QPointF top(double dx = 0) const { return {center.x() + dx, rect().top()}; }
    QPointF bottom(double dx = 0) const { return {center.x() + dx, rect().bottom()}; }
    // A positive dy moves the point down the side: for the box centred at (245, 218) and 226 wide,
    // right(20) is (358, 238). Offsets are not limited to the box, so a value beyond half its
    // height or width yields a point off the edge.
    QPointF left(double dy = 0) const { return {rect().left(), center.y() + dy}; }
    QPointF right(double dy = 0) const { return {rect().right(), center.y() + dy}; }
};

constexpr double kHeaderHeight = 21;

// Paints in layers, each covering part of the one before: shadow, body, header band, outline, then
// text. The detail lines are centred as a block in the space below the header. Painter state is
// not restored, so whatever is drawn next has to set its own pen, brush and font, as the functions
// here do.
void drawDevice(QPainter &p, const Device &d)
{
    const Palette pal = paletteFor(d.kind);
    const QRectF r = d.rect();

    // soft shadow
    p.setPen(Qt::NoPen);
    // Black at alpha 28 of 255, moved 3 pixels right and down. It goes first so that the body
    // hides all but the rim at the lower right.
    p.setBrush(QColor(0, 0, 0, 28));
    p.drawRoundedRect(r.translated(3, 3), 6, 6);

    QPainterPath body;
    body.addRoundedRect(r, 6, 6);
    p.fillPath(body, pal.fill);

    // coloured header band with the device name
    QPainterPath header;
    // The rounded rectangle is made 6 pixels taller than the band, exactly its corner radius, and
    // then cut at the band's height. That leaves the upper corners rounded to match the body and
    // the lower edge of the band straight.
    header.addRoundedRect(QRectF(r.left(), r.top(), r.width(), kHeaderHeight + 6), 6, 6);
    QPainterPath headerClip;
    headerClip.addRect(QRectF(r.left(), r.top(), r.width(), kHeaderHeight));
    p.fillPath(header.intersected(headerClip), pal.border);

    // The translucent shadow brush is still set here, because fillPath() takes its own colour and
    // leaves the painter's brush alone. Without this line, drawPath() would tint the finished body
    // and header while drawing the outline.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(pal.border, 1.6));
    p.drawPath(body);

    p.setPen(Qt::white);
    p.setFont(makeFont(12.5, true));
    p.drawText(QRectF(r.left(), r.top(), r.width(), kHeaderHeight), Qt::AlignCenter, d.name);

    p.setFont(makeFont(10.5));
    const QFontMetricsF fm(p.font());
    // The font must be set on the painter before the metrics are taken from it, since the row
    // height follows from the font that was really chosen, plus 1 pixel of spacing.
    const double lineHeight = fm.height() + 1;
    double y = r.top() + kHeaderHeight + 3;
    const double room = r.bottom() - y - 3;
    // Half of the unused height goes above the text. For an 84 pixel core box the room is 84 - 24
    // - 3 = 57; with rows of 14 pixels, four lines take 56 and the block starts 0.5 pixel lower.
    // If the lines need more than the room, the shift turns negative and the block spills evenly
    // towards the header and the lower edge.
    y += (room - lineHeight * d.details.size()) / 2;
    for (int i = 0; i < d.details.size(); ++i) {
        p.setPen(i == 0 ? kText : kMuted);
        p.drawText(QRectF(r.left() + 4, y, r.width() - 8, lineHeight), Qt::AlignCenter,
                   d.details.at(i));
        y += lineHeight;
    }
}

// Small rack-server glyph, used inside the server farm box.
void drawServerGlyph(QPainter &p, const QRectF &r)
{
    const Palette pal = paletteFor(Kind::Servers);
    p.setPen(QPen(pal.border, 1.2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 2, 2);
    // Four equal slots, parted by lines at units 1 to 3, with a light in the middle of each. For
    // the height of 44 used by the farm a unit is 11, so the lines lie at 11, 22 and 33 and the
    // lights at 5.5, 16.5, 27.5 and 38.5.
    const double unit = r.height() / 4;
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(r.left() + 2, r.top() + i * unit),
                   QPointF(r.right() - 2, r.top() + i * unit));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3c, 0xb3, 0x71));
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(r.right() - 5, r.top() + (i + 0.5) * unit), 1.6, 1.6);
}

// ------------------------------------------------------------------- links

enum class LinkKind {
    Bundle,   // LACP port-channel carrying an 802.1Q trunk
    Routed,   // routed point-to-point link (OSPF + eBGP)
    Transit,  // firewall transit VLAN (port-channel, eBGP)
    Circuit   // WAN / Internet circuit
};

QPen penFor(LinkKind kind, double width = 0)
{
    QPen pen;
    pen.setCapStyle(Qt::RoundCap);
    switch (kind) {
    case LinkKind::Bundle:
        pen.setColor(QColor(0x1f, 0x4e, 0x79));
        pen.setWidthF(width > 0 ? width : 3.2);
        break;
    case LinkKind::Routed:
        pen.setColor(QColor(0xd0, 0x6b, 0x12));
        pen.setWidthF(width > 0 ? width : 3.2);
        break;
    case LinkKind::Transit:
        pen.setColor(QColor(0xb0, 0x1c, 0x1c));
        pen.setWidthF(width > 0 ? width : 3.2);
        break;
    case LinkKind::Circuit:
        pen.setColor(QColor(0x80, 0x80, 0x80));
        pen.setWidthF(width > 0 ? width : 2.2);
        pen.setStyle(Qt::DashLine);
        break;
    }
    return pen;
}

// The oval drawn across a bundle near one end, as network diagrams mark a
// link aggregation.
void drawBundleMark(QPainter &p, const QPointF &at, double angleDegrees, const QColor &color,
                    double across = 11)
{
    // The painter is moved first and turned second, so the rotation pivots on the given point and
    // the ellipse can be drawn around the origin. After rotation the radius of 4.5 lies along the
    // link and `across` lies at right angles to it. The save and restore pair keeps the transform,
    // pen and brush from leaking into later drawing.
    p.save();
    p.translate(at);
    p.rotate(angleDegrees);
    p.setPen(QPen(color, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), 4.5, across);
    p.restore();
}

// The ends are finished points, usually taken from the edge helpers of Device, so a device has to
// be placed before its links are built. The label takes no part in drawing the line;
// drawTopology() paints it in a later pass.
struct Link {
    QPointF a;
    QPointF b;
    LinkKind kind;
    QStringList label;
    double labelAt = 0.5;  // position of the label along a -> b
};

// Draws the line and, for the two port-channel kinds, an oval near each end. Routed links and
// circuits stay plain.
void drawLinkLine(QPainter &p, const Link &link)
{
    p.setPen(penFor(link.kind));
    p.drawLine(link.a, link.b);
    if (link.kind == LinkKind::Bundle || link.kind == LinkKind::Transit) {
        const QLineF line(link.a, link.b);
        // The minus is needed because QPainter::rotate() turns clockwise on screen. A link running
        // straight down has a QLineF angle of 270, and rotating by -270 equals 90 clockwise, which
        // lays the oval flat across it.
        const double angle = -line.angle();  // QLineF angles run counter-clockwise
        // pointAt() wants a fraction of the length, so 16 pixels are converted: on the 70 pixel
        // link to the server farm that is about 0.23 here and 0.77 for the far end. The limits of
        // 0.5 stop the marks from passing each other; on a link shorter than 32 pixels both land
        // in the middle.
        drawBundleMark(p, line.pointAt(qMin(0.5, 16.0 / line.length())), angle,
                       penFor(link.kind).color());
        drawBundleMark(p, line.pointAt(qMax(0.5, 1.0 - 16.0 / line.length())), angle,
                       penFor(link.kind).color());
    }
}

// Measures the text first and paints afterwards, because the background box has to be sized to the
// widest line and lie under the words. The first line is bold in a darker accent colour, the rest
// normal in the common text colour, so each is measured with its own font.
void drawLabel(QPainter &p, const QPointF &center, const QStringList &lines, const QColor &accent)
{
    // An empty list must leave here, since lines.first() below requires at least one entry.
    if (lines.isEmpty())
        return;
    const QFont first = makeFont(10.5, true);
    const QFont rest = makeFont(10);
    const QFontMetricsF fmFirst(first);
    const QFontMetricsF fmRest(rest);
    double width = fmFirst.horizontalAdvance(lines.first());
    double height = fmFirst.height();
    for (int i = 1; i < lines.size(); ++i) {
        width = qMax(width, fmRest.horizontalAdvance(lines.at(i)));
        height += fmRest.height();
    }
    // Adds 4 pixels on each side and 2 above and below, centred on the given point. A text 100
    // wide and 24 high gets a box of 108 x 28.
    const QRectF box(center.x() - width / 2 - 4, center.y() - height / 2 - 2, width + 8,
                     height + 4);
    p.setPen(QPen(accent.lighter(150), 1));
    // Alpha 240 of 255 is nearly opaque, so a line passing under the label fades out and the words
    // stay readable.
    p.setBrush(QColor(255, 255, 255, 240));
    p.drawRoundedRect(box, 3, 3);

    double y = box.top() + 2;
    p.setFont(first);
    p.setPen(accent.darker(120));
    p.drawText(QRectF(box.left(), y, box.width(), fmFirst.height()), Qt::AlignCenter,
               lines.first());
    y += fmFirst.height();
    p.setFont(rest);
    p.setPen(kText);
    for (int i = 1; i < lines.size(); ++i) {
        p.drawText(QRectF(box.left(), y, box.width(), fmRest.height()), Qt::AlignCenter,
                   lines.at(i));
        y += fmRest.height();
    }
}

// ------------------------------------------------------------- other parts

void drawCloud(QPainter &p, const QPointF &c)
{
    // Seven overlapping ellipses are joined into one shape. Winding fill makes the overlaps count
    // as inside, where the default odd-even rule would leave holes, and simplified() then drops
    // the inner arcs so that the pen traces just the outer contour.
    QPainterPath cloud;
    cloud.setFillRule(Qt::WindingFill);
    const struct { double dx, dy, rx, ry; } puffs[] = {
        {-105, 8, 50, 34}, {-55, -14, 58, 38}, {15, -20, 62, 38}, {80, -8, 56, 36},
        {118, 14, 42, 30}, {45, 22, 70, 30},   {-40, 24, 70, 30},
    };
    for (const auto &puff : puffs)
        cloud.addEllipse(QPointF(c.x() + puff.dx, c.y() + puff.dy), puff.rx, puff.ry);
    cloud = cloud.simplified();

    // The shadow needs the pen switched off, otherwise it would get an outline of its own; the
    // real outline pen is set for the second drawPath().
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 25));
    p.drawPath(cloud.translated(3, 3));
    p.setBrush(QColor(0xee, 0xf3, 0xf9));
    p.setPen(QPen(QColor(0x84, 0x97, 0xb0), 1.8));
    p.drawPath(cloud);

    p.setPen(QColor(0x2f, 0x45, 0x60));
    p.setFont(makeFont(15, true));
    p.drawText(QRectF(c.x() - 150, c.y() - 24, 300, 22), Qt::AlignCenter,
               QStringLiteral("Internet / MPLS WAN"));
    p.setFont(makeFont(10.5));
    p.setPen(kMuted);
    p.drawText(QRectF(c.x() - 150, c.y() - 1, 300, 16), Qt::AlignCenter,
               QStringLiteral("ISP transit + carrier MPLS VPN"));
    p.drawText(QRectF(c.x() - 150, c.y() + 15, 300, 16), Qt::AlignCenter,
               QStringLiteral("branch offices, partners"));
}

// The frame is not fitted to the text and long lines are not wrapped. The caller has to pass a
// rectangle large enough for the title and every line in the current font.
void drawInfoBox(QPainter &p, const QRectF &r, const QString &title, const QStringList &lines)
{
    p.setPen(QPen(QColor(0xbf, 0xbf, 0xbf), 1));
    p.setBrush(QColor(0xf7, 0xf7, 0xf7));
    p.drawRoundedRect(r, 5, 5);
    p.setFont(makeFont(11.5, true));
    p.setPen(kText);
    double y = r.top() + 5;
    const QFontMetricsF fmTitle(p.font());
    p.drawText(QRectF(r.left() + 9, y, r.width() - 18, fmTitle.height()),
               Qt::AlignLeft | Qt::AlignVCenter, title);
    y += fmTitle.height() + 1;
    p.setFont(makeFont(10.5));
    const QFontMetricsF fm(p.font());
    p.setPen(kText);
    for (const QString &line : lines) {
        p.drawText(QRectF(r.left() + 9, y, r.width() - 18, fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fm.height();
    }
}

// Two rows, links above and devices below, laid out from left to right by measured text width.
// Colours and line styles come from penFor() and paletteFor(), so samples follow the picture, but
// a new enum value also needs an entry in the matching array here.
void drawLegend(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(QColor(0xbf, 0xbf, 0xbf), 1));
    p.setBrush(QColor(0xfa, 0xfa, 0xfa));
    p.drawRoundedRect(r, 5, 5);

    p.setFont(makeFont(12, true));
    p.setPen(kText);
    p.drawText(QRectF(r.left() + 12, r.top(), 70, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Legend"));

    const QFont itemFont = makeFont(10.5);
    const QFontMetricsF fm(itemFont);
    // Rows sit at 30 % and 72 % of the height: with the 64 pixel box at y = 826 their centres are
    // about 845 and 872.
    const double rowLinks = r.top() + r.height() * 0.3;
    const double rowDevices = r.top() + r.height() * 0.72;

    struct LinkItem { LinkKind kind; QString text; };
    const LinkItem links[] = {
        {LinkKind::Bundle, QStringLiteral("LACP port-channel, 802.1Q trunk")},
        {LinkKind::Routed, QStringLiteral("Routed 10G link (OSPF area 0 + eBGP)")},
        {LinkKind::Transit, QStringLiteral("Firewall transit, VLAN 901 (eBGP)")},
        {LinkKind::Circuit, QStringLiteral("WAN / Internet circuit")},
    };
    double x = r.left() + 95;
    for (const LinkItem &item : links) {
        const QLineF sample(x, rowLinks, x + 38, rowLinks);
        p.setPen(penFor(item.kind));
        p.drawLine(sample);
        // The sample is horizontal, so the angle is 0, and the oval is shortened from 11 to 8 to
        // keep clear of the row below.
        if (item.kind == LinkKind::Bundle || item.kind == LinkKind::Transit)
            drawBundleMark(p, sample.pointAt(0.5), 0, penFor(item.kind).color(), 8);
        p.setFont(itemFont);
        p.setPen(kText);
        // This drawText() overload takes the baseline, not a box. Going down about half the ascent
        // from the row's centre puts the letters level with the sample line.
        p.drawText(QPointF(x + 46, rowLinks + fm.ascent() / 2 - 1), item.text);
        // Advances by sample and gap (46), the text, and 30 pixels of space: a text 200 wide at x
        // = 119 puts the next item at 395. The right edge of the box is not checked, so longer
        // texts or more items can run past it.
        x += 46 + fm.horizontalAdvance(item.text) + 30;
    }

    struct DeviceItem { Kind kind; QString text; };
    const DeviceItem devices[] = {
        {Kind::Router, QStringLiteral("WAN edge router")},
        {Kind::Firewall, QStringLiteral("Firewall")},
        {Kind::Core, QStringLiteral("Core switch")},
        {Kind::Distribution, QStringLiteral("Distribution switch")},
        {Kind::Access, QStringLiteral("Access switch")},
        {Kind::Servers, QStringLiteral("Server farm")},
    };
    // Back to the first column, so both rows start at the same x.
    x = r.left() + 95;
    for (const DeviceItem &item : devices) {
        const Palette pal = paletteFor(item.kind);
        const QRectF swatch(x, rowDevices - 8, 30, 16);
        p.setPen(QPen(pal.border, 1.4));
        p.setBrush(pal.fill);
        p.drawRoundedRect(swatch, 3, 3);
        // The inset of 0.7 is half the 1.4 pen width, which keeps this small header band within
        // the outline of the swatch.
        p.fillRect(QRectF(swatch.left() + 0.7, swatch.top() + 0.7, swatch.width() - 1.4, 5),
                   pal.border);
        p.setFont(itemFont);
        p.setPen(kText);
        p.drawText(QPointF(x + 38, rowDevices + fm.ascent() / 2 - 1), item.text);
        x += 38 + fm.horizontalAdvance(item.text) + 34;
    }
}

// ------------------------------------------------------------------ layout

QImage drawTopology()
{
    // A new QImage holds undefined pixels, so it must be filled before painting. RGB32 has no
    // transparency, which suits the JPEG written at the end.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    // Title
    p.setPen(QColor(0x1f, 0x2d, 0x3d));
    p.setFont(makeFont(23, true));
    p.drawText(QPointF(24, 40), QStringLiteral("World Trade Center Los Angeles"));
    p.setFont(makeFont(15));
    p.setPen(kMuted);
    p.drawText(QPointF(24, 63), QStringLiteral("Campus LAN topology - core, distribution, access"));

    const QPointF cloudCenter(600, 128);

    // Devices
    const Device wan1{QStringLiteral("LA-WTC-WAN-01"), Kind::Router, {245, 218}, {226, 70},
                      {QStringLiteral("WAN edge router, AS 65100"),
                       QStringLiteral("Lo0 10.20.255.11"),
                       QStringLiteral("Gi0/0/1 10.20.252.2")}};
    const Device wan2{QStringLiteral("LA-WTC-WAN-02"), Kind::Router, {955, 218}, {226, 70},
                      {QStringLiteral("WAN edge router, AS 65100"),
                       QStringLiteral("Lo0 10.20.255.12"),
                       QStringLiteral("Gi0/0/1 10.20.252.6")}};
    const Device fw{QStringLiteral("LA-WTC-FW-01"), Kind::Firewall, {600, 300}, {236, 70},
                    {QStringLiteral("Firewall, AS 65102"),
                     QStringLiteral("Mgmt 10.20.100.5"),
                     QStringLiteral("inside 10.20.253.1 (ae1)")}};
    const Device core1{QStringLiteral("LA-WTC-CORE-01"), Kind::Core, {320, 436}, {262, 84},
                       {QStringLiteral("Catalyst 6509-E core, AS 65101"),
                        QStringLiteral("Mgmt 10.20.100.2   Lo0 10.20.255.1"),
                        QStringLiteral("HSRP active, STP root"),
                        QStringLiteral("(this configuration)")}};
    const Device core2{QStringLiteral("LA-WTC-CORE-02"), Kind::Core, {880, 436}, {262, 84},
                       {QStringLiteral("Catalyst 6509-E core, AS 65101"),
                        QStringLiteral("Mgmt 10.20.100.3   Lo0 10.20.255.2"),
                        QStringLiteral("HSRP standby"),
                        QStringLiteral("")}};

    // The four boxes of this row are 296 pixels apart, at x = 158, 454, 750 and 1046.
    const double distY = 622;
    const QSizeF distSize(226, 76);
    const Device dist1{QStringLiteral("LA-WTC-DIST-01"), Kind::Distribution, {158, distY},
                       distSize,
                       {QStringLiteral("Distribution, Tower A"),
                        QStringLiteral("Mgmt 10.20.100.11"),
                        QStringLiteral("VLAN 301-302, 311-312")}};
    const Device dist2{QStringLiteral("LA-WTC-DIST-02"), Kind::Distribution, {454, distY},
                       distSize,
                       {QStringLiteral("Distribution, Tower B"),
                        QStringLiteral("Mgmt 10.20.100.12"),
                        QStringLiteral("VLAN 303-304, 313-314")}};
    const Device dist3{QStringLiteral("LA-WTC-DIST-03"), Kind::Distribution, {750, distY},
                       distSize,
                       {QStringLiteral("Distribution, Concourse/Plaza"),
                        QStringLiteral("Mgmt 10.20.100.13"),
                        QStringLiteral("VLAN 120-140, 305-306")}};
    const Device sf{QStringLiteral("LA-WTC-SF-01"), Kind::Servers, {1046, distY}, distSize,
                    {QStringLiteral("Server farm switch"),
                     QStringLiteral("Mgmt 10.20.100.14"),
                     QStringLiteral("VLAN 200-250")}};

    const double accY = 768;
    const QSizeF accSize(136, 76);
    struct AccessSpec { const char *name; double x; const char *where; const char *mgmt; const char *vlans; };
    // The order matters: the row index later picks the distribution switch, the side of its lower
    // edge and the Po number. The columns are 148 apart, so each distribution box stands midway
    // between its two access boxes, for example (84 + 232) / 2 = 158, and boxes 136 wide leave
    // gaps of 12.
    const AccessSpec accessSpecs[] = {
        {"LA-WTC-ACC-A01", 84, "Tower A fl. 1-28", "10.20.100.21", "VLAN 301 / 311"},
        {"LA-WTC-ACC-A02", 232, "Tower A fl. 29-34", "10.20.100.22", "VLAN 302 / 312"},
        {"LA-WTC-ACC-B01", 380, "Tower B fl. 1-20", "10.20.100.23", "VLAN 303 / 313"},
        {"LA-WTC-ACC-B02", 528, "Tower B fl. 21-30", "10.20.100.24", "VLAN 304 / 314"},
        {"LA-WTC-ACC-C01", 676, "Concourse", "10.20.100.25", "VLAN 305 / 315"},
        {"LA-WTC-ACC-C02", 824, "Plaza retail", "10.20.100.26", "VLAN 306 / 316"},
    };
    QList<Device> access;
    for (const AccessSpec &s : accessSpecs)
        access.append(Device{QString::fromLatin1(s.name), Kind::Access, {s.x, accY}, accSize,
                             {QString::fromLatin1(s.where),
                              QStringLiteral("Mgmt ") + QString::fromLatin1(s.mgmt),
                              QString::fromLatin1(s.vlans)}});

    // Spans x from 912 to 1180, so its middle is 1046, the same as the server farm switch above,
    // and the link between them is vertical. Top and height match the access row.
    const QRectF farm(912, accY - 38, 268, 76);

    // Links
    QList<Link> links;
    // WAN circuits
    links.append({{cloudCenter.x() - 150, cloudCenter.y() + 16}, wan1.top(40), LinkKind::Circuit,
                  {QStringLiteral("Gi0/0/0")}, 0.5});
    // Both circuits start 150 pixels from the cloud's centre, just inside its outline. The cloud
    // is painted before the links, so the line visibly crosses its rim without a gap.
    links.append({{cloudCenter.x() + 150, cloudCenter.y() + 16}, wan2.top(-40), LinkKind::Circuit,
                  {QStringLiteral("Gi0/0/0")}, 0.5});
    links.append({wan1.right(20), fw.left(-10), LinkKind::Circuit,
                  {QStringLiteral("outside"), QStringLiteral("203.0.113.0/28")}, 0.5});
    links.append({wan2.left(20), fw.right(-10), LinkKind::Circuit,
                  {QStringLiteral("outside"), QStringLiteral("203.0.113.0/28")}, 0.5});
    // Routed links core <-> WAN edge
    links.append({wan1.bottom(0), core1.top(-75), LinkKind::Routed,
                  {QStringLiteral("Te3/1 - Gi0/0/1"), QStringLiteral("10.20.252.0/30")}, 0.5});
    links.append({wan2.bottom(0), core2.top(75), LinkKind::Routed,
                  {QStringLiteral("Te3/1 - Gi0/0/1"), QStringLiteral("10.20.252.4/30")}, 0.5});
    // Firewall transit
    links.append({fw.bottom(-45), core1.top(95), LinkKind::Transit,
                  {QStringLiteral("Po30 (Te3/2, Te4/2)"), QStringLiteral("VLAN 901 10.20.253.0/28")},
                  0.5});
    links.append({fw.bottom(45), core2.top(-95), LinkKind::Transit,
                  {QStringLiteral("Po30 (Te3/2, Te4/2)"), QStringLiteral("VLAN 901 10.20.253.0/28")},
                  0.5});
    // Core -> distribution and server farm: both cores use the same numbers
    const Device *downstream[] = {&dist1, &dist2, &dist3, &sf};
    // Runs parallel to downstream[]: the same index names the port-channel and its target, and the
    // loop bound of 4 must change along with both arrays.
    const char *poNames[] = {"Po11", "Po12", "Po13", "Po20"};
    for (int i = 0; i < 4; ++i) {
        // Gives offsets -96, -32, 32 and 96 along the lower edge of each core, within the 131
        // pixels available on either side of the middle. Links of the first core arrive 40 pixels
        // left of the target's middle and those of the second 40 right, so their ends stay apart.
        // Labels sit at 0.8, near the target, where it is clearer which box they belong to.
        const double spread = -96 + i * 64;
        links.append({core1.bottom(spread), downstream[i]->top(-40), LinkKind::Bundle,
                      {QString::fromLatin1(poNames[i])}, 0.8});
        links.append({core2.bottom(spread), downstream[i]->top(40), LinkKind::Bundle,
                      {QString::fromLatin1(poNames[i])}, 0.8});
    }
    // Distribution -> access
    const Device *distOf[] = {&dist1, &dist1, &dist2, &dist2, &dist3, &dist3};
    for (int i = 0; i < access.size(); ++i) {
        // Even indexes are the left box of a pair and odd ones the right, so the links leave the
        // distribution switch on the matching side and do not cross. The numbers run from Po101
        // for index 0 to Po106 for index 5.
        const double dx = (i % 2 == 0) ? -40 : 40;
        links.append({distOf[i]->bottom(dx), access[i].top(0), LinkKind::Bundle,
                      {QStringLiteral("Po%1").arg(101 + i)}, 0.5});
    }
    links.append({sf.bottom(0), {sf.center.x(), farm.top()}, LinkKind::Bundle,
                  {QStringLiteral("Eth1/1-48")}, 0.5});

    // Core interconnect Po1: drawn as two parallel member pairs
    const double po1Left = core1.rect().right();
    const double po1Right = core2.rect().left();
    const QPen po1Pen = penFor(LinkKind::Bundle, 3.0);

    // ----- paint: links, then boxes over their ends, then labels on top
    drawCloud(p, cloudCenter);
    for (const Link &link : links)
        drawLinkLine(p, link);
    p.setPen(po1Pen);
    for (double dy : {-6.0, 6.0})
        p.drawLine(QPointF(po1Left, core1.center.y() + dy), QPointF(po1Right, core2.center.y() + dy));
    // A half height of 15 lets the oval enclose both lines, which lie 6 pixels above and below the
    // centre.
    drawBundleMark(p, QPointF(po1Left + 22, core1.center.y()), 0, po1Pen.color(), 15);
    drawBundleMark(p, QPointF(po1Right - 22, core2.center.y()), 0, po1Pen.color(), 15);

    for (const Device *d : {&wan1, &wan2, &fw, &core1, &core2, &dist1, &dist2, &dist3, &sf})
        drawDevice(p, *d);
    for (const Device &d : access)
        drawDevice(p, d);

    // Server farm group
    {
        const Palette pal = paletteFor(Kind::Servers);
        p.setPen(QPen(pal.border, 1.6, Qt::DashLine));
        p.setBrush(pal.fill);
        p.drawRoundedRect(farm, 8, 8);
        for (int i = 0; i < 4; ++i)
            drawServerGlyph(p, QRectF(farm.left() + 12 + i * 24, farm.top() + 16, 19, 44));
        // The four glyphs end at farm.left() + 12 + 72 + 19 = 103, so the text starting at 112 has
        // 9 pixels of space. A fifth glyph would run into it.
        const QRectF text(farm.left() + 112, farm.top() + 6, farm.width() - 118, farm.height() - 12);
        p.setFont(makeFont(12, true));
        p.setPen(pal.border.darker(110));
        p.drawText(QRectF(text.left(), text.top() + 2, text.width(), 18),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Server farm"));
        p.setFont(makeFont(10.5));
        p.setPen(kText);
        const QStringList lines = {QStringLiteral("ESXi, SQL, backup"),
                                   QStringLiteral("10.20.200.0/24 -"),
                                   QStringLiteral("10.20.250.0/24")};
        for (int i = 0; i < lines.size(); ++i)
            p.drawText(QRectF(text.left(), text.top() + 21 + i * 14, text.width(), 14),
                       Qt::AlignLeft | Qt::AlignVCenter, lines.at(i));
    }

    for (const Link &link : links)
        drawLabel(p, QLineF(link.a, link.b).pointAt(link.labelAt), link.label,
                  penFor(link.kind).color());
    // Halfway between the boxes, x = 600. The two labels go 30 pixels above and below the centre
    // line, leaving the pair of lines visible between them.
    const double po1Middle = (po1Left + po1Right) / 2;
    drawLabel(p, QPointF(po1Middle, core1.center.y() - 30),
              {QStringLiteral("Po1  4 x 10G trunk"), QStringLiteral("Te3/15-16, Te4/15-16")},
              po1Pen.color());
    drawLabel(p, QPointF(po1Middle, core1.center.y() + 30),
              {QStringLiteral("VLAN 999 (OSPF)"), QStringLiteral("10.20.254.0/30, iBGP Lo0")},
              po1Pen.color());

    // The info boxes are painted last and would cover whatever lies beneath, so they occupy the
    // free corners beside the cloud and above the WAN routers, whose boxes start at y = 183.
    drawInfoBox(p, QRectF(828, 12, 352, 94), QStringLiteral("Routing"),
                {QStringLiteral("OSPF 10 area 0: cores, WAN edge, loopbacks"),
                 QStringLiteral("eBGP AS 65101 -> WAN edge AS 65100"),
                 QStringLiteral("eBGP AS 65101 -> firewall AS 65102 (default)"),
                 QStringLiteral("iBGP CORE-01 <-> CORE-02 over Loopback0")});
    drawInfoBox(p, QRectF(24, 80, 300, 68), QStringLiteral("Addressing"),
                {QStringLiteral("Mgmt: VLAN 100 10.20.100.0/24, gw .1"),
                 QStringLiteral("Users and voice  10.21.0.0/16"),
                 QStringLiteral("Transit 10.20.252-254.x, Lo0 10.20.255.x")});

    drawLegend(p, QRectF(24, 826, 1156, 64));
    // Painting has to be finished before the image is handed to the caller.
    p.end();
    return image;
}

}  // namespace

int main(int argc, char **argv)
{
    // Must come before the QGuiApplication constructor, which loads the platform plugin. A value
    // already in the environment is left alone.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // Checked after the application object exists, because Qt removes the options it recognises
    // from argc and argv, leaving the program's own arguments to be counted.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.jpg\n", argv[0]);
        return 2;
    }
    // QFontInfo tells which family was really matched, whereas QFont would just repeat the
    // requested name. A substitute is reported but does not stop the run; labels adapt to its
    // measured widths, while the device boxes keep their fixed sizes.
    const QString family = QFontInfo(makeFont(12)).family();
    if (family != QStringLiteral("DejaVu Sans"))
        std::fprintf(stderr, "warning: DejaVu Sans not found, drawing with %s\n",
                     qPrintable(family));

    const QImage image = drawTopology();
    const QString path = QString::fromLocal8Bit(argv[1]);
    // The format is given explicitly, so the file is a JPEG whatever its extension. save() reports
    // failure through its result, which becomes exit status 1, distinct from 2 for wrong usage.
    if (!image.save(path, "JPG", kJpegQuality)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}
