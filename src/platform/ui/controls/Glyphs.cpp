/*
 * Draws the toolbar glyphs as vector shapes, so they stay sharp at any size. GlyphIcon wraps a
 * kind in a GlyphEngine, whose pixmap requests lead through paint to PaintGlyph. That sets up a
 * GlyphPainter, which maps a 16 x 16 grid onto the target and greys colours when disabled, and
 * Draw then issues the shapes for the kind. Shapes are painted back to front, and the pen and
 * brush carry over from one call to the next, so the order of calls matters.
 */
#include "Glyphs.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Draws on a 16 x 16 grid scaled to the target rectangle.
class GlyphPainter {
public:
    // Fits the grid into the largest centred square. A 32 x 20 target gives a side of 20, an
    // offset of 6 from the left and a scale of 1.25. The translation must come before the scaling,
    // since the offset is in the caller's units.
    GlyphPainter(QPainter& p, const QRectF& rect, bool enabled) : p_(p), enabled_(enabled) {
        p_.save();
        p_.setRenderHint(QPainter::Antialiasing);
        const qreal side = qMin(rect.width(), rect.height());
        p_.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
        p_.scale(side / 16.0, side / 16.0);
    }
    // Gives the caller back its own transform, pen, brush and render hints, matching the save in
    // the constructor.
    ~GlyphPainter() { p_.restore(); }

    // Disabled glyphs keep their shapes in light greys.
    QColor C(const QColor& color) const {
        if (enabled_) return color;
        const int grey = qGray(color.rgb());
        // Squeezes the grey value into 140 to 240: black becomes 140 and white 240, so outlines
        // still stand out from fills.
        const int light = 140 + grey * 100 / 255;
        return QColor(light, light, light);
    }
    // The width is in grid units and scales with the glyph: 2.0 in a 32 pixel square is 4 pixels.
    // Colours go through C, so code that sets a pen directly on the painter would miss the
    // disabled look.
    void Pen(const QColor& color, qreal width = 1.0) {
        p_.setPen(QPen(C(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    void NoPen() { p_.setPen(Qt::NoPen); }
    void Brush(const QColor& color) { p_.setBrush(C(color)); }
    void NoBrush() { p_.setBrush(Qt::NoBrush); }
    QPainter& P() { return p_; }

    // A sheet with its top right corner cut by 3 units and the fold drawn over it. It leaves its
    // own grey pen and no brush, so callers must set theirs afterwards.
    void Page(qreal left = 3, qreal right = 13) {
        QPainterPath page;
        page.moveTo(left, 1);
        page.lineTo(right - 3, 1);
        page.lineTo(right, 4);
        page.lineTo(right, 15);
        page.lineTo(left, 15);
        page.closeSubpath();
        Pen(QColor(70, 70, 70), 0.9);
        Brush(Qt::white);
        p_.drawPath(page);
        NoBrush();
        p_.drawPolyline(
            QPolygonF({QPointF(right - 3, 1), QPointF(right - 3, 4), QPointF(right, 4)}));
    }
    void Check(QPointF a, QPointF b, QPointF c, const QColor& color, qreal width) {
        Pen(color, width);
        NoBrush();
        p_.drawPolyline(QPolygonF({a, b, c}));
    }
    void Magnifier(QPointF centre, qreal radius, const QColor& lens) {
        Pen(QColor(60, 60, 60), 2.2);
        // 0.72 is just over the cosine of 45 degrees, so the handle starts right outside the rim:
        // for radius 4.5 that is 3.24 each way, about 4.58 from the centre. It is drawn first, and
        // the lens then covers its rounded end.
        const QPointF handle = centre + QPointF(radius * 0.72, radius * 0.72);
        p_.drawLine(handle, centre + QPointF(radius * 1.9, radius * 1.9));
        Pen(QColor(40, 40, 90), 1.3);
        Brush(lens);
        p_.drawEllipse(centre, radius, radius);
    }
    // One row of a check list: a 4.5 unit box and a line standing for its text, level with the
    // middle of the box. Rows set 5 units apart leave half a unit between boxes.
    void Box(qreal x, qreal y, bool checked) {
        Pen(QColor(50, 50, 50), 0.9);
        Brush(Qt::white);
        p_.drawRect(QRectF(x, y, 4.5, 4.5));
        if (checked)
            Check(QPointF(x + 0.9, y + 2.3), QPointF(x + 2, y + 3.5), QPointF(x + 3.8, y + 0.9),
                  QColor(0, 120, 0), 1.2);
        Pen(QColor(90, 90, 140), 1.2);
        p_.drawLine(QPointF(x + 6.5, y + 2.25), QPointF(15, y + 2.25));
    }

private:
    QPainter& p_;
    bool enabled_;
};

// Each case sets the pen and brush it needs before drawing, as the painter arrives with whatever
// the caller had set. Coordinates are grid units with y growing downwards.
void Draw(GlyphPainter& g, TGlyphKind kind) {
    QPainter& p = g.P();
    switch (kind) {
    case TGlyphKind::New:
        g.Page();
        g.Pen(QColor(0, 130, 0), 2.0);
        p.drawLine(QPointF(11, 9), QPointF(11, 15));
        p.drawLine(QPointF(8, 12), QPointF(14, 12));
        break;
    case TGlyphKind::Edit: {
        // The page is narrower than usual, so that the pencil can reach past its right edge.
        g.Page(2, 11);
        QPainterPath pencil;
        pencil.moveTo(14.5, 4.0);
        pencil.lineTo(15.8, 5.3);
        pencil.lineTo(8.3, 12.8);
        pencil.lineTo(6.2, 13.6);
        pencil.lineTo(7.0, 11.5);
        pencil.closeSubpath();
        g.Pen(QColor(90, 60, 0), 0.8);
        g.Brush(QColor(240, 180, 30));
        p.drawPath(pencil);
        break;
    }
    case TGlyphKind::Delete:
        g.Pen(QColor(200, 20, 20), 2.6);
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    case TGlyphKind::Find:
        g.Page(1, 10);
        g.Magnifier(QPointF(9, 8.5), 3.3, QColor(200, 230, 255));
        break;
    case TGlyphKind::Refresh: {
        // Two arcs chasing each other: the list read again.
        g.Pen(QColor(20, 110, 40), 1.8);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // arcs run from 30 to 180 and from 210 to 360 degrees, leaving two 30 degree gaps; the
        // triangles sit at the arc ends and point anticlockwise.
        p.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 150 * 16);
        p.drawArc(QRectF(3, 3, 10, 10), 210 * 16, 150 * 16);
        g.NoPen();
        g.Brush(QColor(20, 110, 40));
        p.drawPolygon(QPolygonF({QPointF(1.2, 6.5), QPointF(5.2, 6.5), QPointF(3.2, 9.8)}));
        p.drawPolygon(QPolygonF({QPointF(14.8, 9.5), QPointF(10.8, 9.5), QPointF(12.8, 6.2)}));
        break;
    }
    case TGlyphKind::Search:
        g.Magnifier(QPointF(6.5, 6.5), 4.5, QColor(190, 225, 255));
        break;
    case TGlyphKind::Filter: {
        QPolygonF funnel({QPointF(1.5, 2), QPointF(14.5, 2), QPointF(9.3, 8.2), QPointF(9.3, 14.5),
                          QPointF(6.7, 13), QPointF(6.7, 8.2)});
        g.Pen(QColor(20, 50, 120), 0.9);
        g.Brush(QColor(80, 140, 220));
        p.drawPolygon(funnel);
        break;
    }
    case TGlyphKind::Export:
    case TGlyphKind::Import: {
        // A green sheet with ruled cells, and an arrow leaving it or coming into it.
        g.Pen(QColor(20, 90, 40), 0.8);
        g.Brush(QColor(225, 245, 230));
        p.drawRect(QRectF(1.5, 1.5, 9, 12));
        g.Pen(QColor(60, 140, 80), 0.6);
        for (qreal y : {4.5, 7.5, 10.5})
            p.drawLine(QPointF(1.5, y), QPointF(10.5, y));
        p.drawLine(QPointF(5.5, 1.5), QPointF(5.5, 13.5));
        // Both arrows cross the sheet's right edge at 10.5. Export runs from 8 to a tip at 14.5,
        // import from 15 to a tip at 8.5, and the head strokes start from the tip.
        const bool out = kind == TGlyphKind::Export;
        g.Pen(QColor(20, 60, 160), 1.6);
        p.drawLine(QPointF(out ? 8 : 15, 9), QPointF(out ? 14.5 : 8.5, 9));
        const qreal tip = out ? 14.5 : 8.5, back = out ? 12 : 11;
        p.drawLine(QPointF(tip, 9), QPointF(back, 6.5));
        p.drawLine(QPointF(tip, 9), QPointF(back, 11.5));
        break;
    }
    case TGlyphKind::Print:
        g.Pen(QColor(60, 60, 60), 0.8);
        g.Brush(Qt::white);
        p.drawRect(QRectF(4, 1, 8, 5));
        g.Brush(QColor(160, 160, 170));
        p.drawRoundedRect(QRectF(1, 6, 14, 6.5), 1.2, 1.2);
        // Drawn after the printer body so that the printed sheet lies over its lower part, while
        // the body hides the end of the feed sheet.
        g.Brush(Qt::white);
        p.drawRect(QRectF(4, 10, 8, 5));
        g.Pen(QColor(120, 120, 120), 0.7);
        p.drawLine(QPointF(5.5, 12), QPointF(10.5, 12));
        p.drawLine(QPointF(5.5, 13.5), QPointF(9.5, 13.5));
        g.NoPen();
        g.Brush(QColor(0, 170, 0));
        p.drawEllipse(QPointF(12.8, 8), 0.8, 0.8);
        break;
    case TGlyphKind::Exit: {
        g.Pen(QColor(80, 50, 20), 0.9);
        g.Brush(QColor(170, 110, 50));
        p.drawRect(QRectF(2, 1, 7, 14));
        g.NoPen();
        g.Brush(QColor(250, 220, 120));
        p.drawEllipse(QPointF(7.5, 8.5), 0.8, 0.8);
        // The arrow starts at x 9, the door's right edge, so it seems to leave through it.
        QPolygonF arrow({QPointF(9, 6.5), QPointF(12, 6.5), QPointF(12, 4.5), QPointF(15.5, 8),
                         QPointF(12, 11.5), QPointF(12, 9.5), QPointF(9, 9.5)});
        g.Pen(QColor(0, 90, 0), 0.7);
        g.Brush(QColor(40, 170, 40));
        p.drawPolygon(arrow);
        break;
    }
    case TGlyphKind::Save: {
        QPainterPath disk;
        disk.moveTo(1.5, 1.5);
        disk.lineTo(12.5, 1.5);
        disk.lineTo(14.5, 3.5);
        disk.lineTo(14.5, 14.5);
        disk.lineTo(1.5, 14.5);
        disk.closeSubpath();
        g.Pen(QColor(10, 30, 90), 0.9);
        g.Brush(QColor(40, 80, 170));
        p.drawPath(disk);
        // The outline pen is still set here and frames both the label and the shutter; it is
        // dropped only for the small slot.
        g.Brush(Qt::white);
        p.drawRect(QRectF(4, 1.5, 8, 5));
        g.Brush(QColor(200, 200, 210));
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
        g.NoPen();
        g.Brush(QColor(40, 80, 170));
        p.drawRect(QRectF(9, 2.5, 1.6, 3));
        break;
    }
    case TGlyphKind::Ok:
        g.Check(QPointF(2, 8.5), QPointF(6, 12.5), QPointF(14, 3.5), QColor(0, 140, 0), 2.8);
        break;
    case TGlyphKind::Cancel:
        g.Pen(QColor(140, 0, 0), 0.8);
        g.Brush(QColor(215, 30, 30));
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        g.Pen(Qt::white, 2.0);
        p.drawLine(QPointF(5.3, 5.3), QPointF(10.7, 10.7));
        p.drawLine(QPointF(10.7, 5.3), QPointF(5.3, 10.7));
        break;
    case TGlyphKind::SelectAll:
        g.Box(1, 1, true);
        g.Box(1, 6, true);
        g.Box(1, 11, true);
        break;
    case TGlyphKind::SelectNone:
        g.Box(1, 1, false);
        g.Box(1, 6, false);
        g.Box(1, 11, false);
        break;
    case TGlyphKind::SelectInvert:
        g.Box(1, 1, true);
        g.Box(1, 6, false);
        g.Box(1, 11, true);
        g.Pen(QColor(170, 90, 0), 1.1);
        g.NoBrush();
        // Starts at the top (90 degrees) and, with a negative span, turns clockwise down the right
        // side to the bottom. It is drawn over the lines of the rows.
        p.drawArc(QRectF(9.5, 5, 5, 6), 90 * 16, -180 * 16);
        break;
    }
}

// Keeps only the glyph kind and no pixmaps, so each request is drawn afresh at the size asked for.
class GlyphEngine : public QIconEngine {
public:
    explicit GlyphEngine(TGlyphKind kind) : kind_(kind) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // Only the disabled mode changes the look; normal, active and selected icons are drawn
        // alike, and the on/off state is ignored.
        PaintGlyph(*painter, rect, kind_, mode != QIcon::Disabled);
    }
    // Any size can be drawn, so the requested one is returned unchanged.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // `size` is in device pixels already; the glyph is drawn at that resolution.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        QPixmap pixmap(size);
        pixmap.setDevicePixelRatio(scale);
        // A new pixmap has undefined contents, so it must be cleared before the glyph is painted
        // over it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // With a device pixel ratio set, the painter works in logical units: 32 pixels at scale 2
        // are painted as a 16 x 16 rectangle. Passing the device size here would draw the glyph
        // too large and cut it off.
        paint(&painter, QRect(QPoint(), (QSizeF(size) / scale).toSize()), mode, state);
        return pixmap;
    }
    QIconEngine* clone() const override { return new GlyphEngine(kind_); }

private:
    TGlyphKind kind_;
};

} // namespace

void PaintGlyph(QPainter& painter, const QRectF& rect, TGlyphKind kind, bool enabled) {
    // The helper must stay alive until Draw returns, as its destructor undoes the grid transform.
    GlyphPainter g(painter, rect, enabled);
    Draw(g, kind);
}

QIcon GlyphIcon(TGlyphKind kind) {
    // QIcon takes ownership of the engine, so it isn't deleted here.
    return QIcon(new GlyphEngine(kind));
}
