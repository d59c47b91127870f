/*
 * Draws the error window's artwork in code, scaled to the rectangle it is given, so no image files
 * are needed. One routine paints the white face with its bevel and name band, the other the round
 * exclamation mark. They share only the palette, and each saves and restores the painter, leaving
 * the caller's pen, brush, font and hints untouched.
 */
#include "ErrorPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRect>

namespace ErrorPictures {
namespace {
const QColor kBlue(0x1F, 0x4E, 0x9A);
const QColor kLightBlue(0x7F, 0xA6, 0xE0);
const QColor kDarkBlue(0x0B, 0x24, 0x5C);
constexpr int kBevel = 4;
} // namespace

void PaintBackground(QPainter& p, const QRect& rect) {
    p.save();
    // Smoothing would blur the one-pixel lines that make up the bevel.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(rect, Qt::white);

    // Raised bevel: light on the top and left edges, dark on the bottom and right.
    for (int i = 0; i < kBevel; ++i) {
        const QRect r = rect.adjusted(i, i, -i - 1, -i - 1);
        // The innermost of the four rings, i = 3, is plain blue on all sides and closes the bevel
        // off from the face.
        const QColor light = i == kBevel - 1 ? kBlue : kLightBlue;
        const QColor dark = i == kBevel - 1 ? kBlue : kDarkBlue;
        p.setPen(light);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        // The dark lines come second, so they own the bottom-left and top-right corners, where
        // both colours meet.
        p.setPen(dark);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }

    const QRect inner = rect.adjusted(kBevel, kBevel, -kBevel, -kBevel);
    // The band takes 31% of the full width, rounded down: a width of 400 gives 124 pixels, and the
    // lettering below is then 124 / 4 = 31 pixels high. The minimum of 8 keeps the font size valid
    // in a tiny rectangle.
    const QRect band(inner.left(), inner.top(), (rect.width() * 31) / 100, inner.height());
    QLinearGradient shade(band.topLeft(), band.bottomRight());
    shade.setColorAt(0, kBlue.lighter(115));
    shade.setColorAt(1, kBlue.darker(130));
    p.fillRect(band, shade);

    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setItalic(true);
    font.setPixelSize(qMax(8, band.width() / 4));
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(band, Qt::AlignCenter, QStringLiteral("QUIRA"));
    p.restore();
}

void PaintExclamation(QPainter& p, const QRect& rect) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The spare 2 pixels leave room for the outline. A 32 by 32 rectangle gives a disc of 30,
    // placed 1 pixel in from each edge.
    const int side = qMin(rect.width(), rect.height()) - 2;
    const QRectF disc(rect.left() + (rect.width() - side) / 2.0,
                      rect.top() + (rect.height() - side) / 2.0, side, side);
    // The light centre sits up and to the left of the middle, which makes the disc look like a
    // ball lit from that side.
    QRadialGradient shade(disc.center() - QPointF(side / 6.0, side / 6.0), side * 0.7);
    shade.setColorAt(0, kBlue);
    shade.setColorAt(1, kDarkBlue);
    p.setPen(QPen(kDarkBlue, 1));
    p.setBrush(shade);
    p.drawEllipse(disc);

    // The mark: a tapering bar and a dot.
    const double cx = disc.center().x();
    // The mark is measured in tenths of the disc, so it scales along. With a side of 30 a unit is
    // 3: the bar runs from 5.4 to 18.6 below the disc's top, and the dot is centred at 22.8 with a
    // radius of 2.25.
    const double unit = side / 10.0;
    QPainterPath bar;
    bar.moveTo(cx - unit * 0.75, disc.top() + unit * 1.8);
    bar.lineTo(cx + unit * 0.75, disc.top() + unit * 1.8);
    bar.lineTo(cx + unit * 0.4, disc.top() + unit * 6.2);
    bar.lineTo(cx - unit * 0.4, disc.top() + unit * 6.2);
    bar.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(bar);
    p.drawEllipse(QPointF(cx, disc.top() + unit * 7.6), unit * 0.75, unit * 0.75);
    p.restore();
}

} // namespace ErrorPictures
