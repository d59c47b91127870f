#pragma once

#include "platform/print/ReportTypes.h"
#include "platform/print/TPrintContext.h"
#include "platform/print/TReportPage.h"

#include <QFont>
#include <QObject>
#include <optional>
#include <vector>

class TReport;
class TReportBand;

// Something printed on a band. Position and size are in the report's units, from the
// band's top-left corner; the band (and through it the report) owns the item.
class TReportItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(double Left READ Left WRITE SetLeft)
    Q_PROPERTY(double Top READ Top WRITE SetTop)
    Q_PROPERTY(double Width READ Width WRITE SetWidth)
    Q_PROPERTY(double Height READ Height WRITE SetHeight)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool AlignToBand READ AlignToBand WRITE SetAlignToBand)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    explicit TReportItem(TReportBand* band);

    TReportBand* Band() const;
    TReport* Report() const;

    double Left() const { return left_; }
    double Top() const { return top_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    double Right() const { return left_ + width_; }
    void SetLeft(double left) { left_ = left; }
    void SetTop(double top) { top_ = top; }
    void SetWidth(double width) { width_ = width; }
    void SetHeight(double height) { height_ = height; }
    void SetBounds(double left, double top, double width, double height);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // Text alignment in the frame; with AlignToBand the frame moves to the band's edge on
    // that side (or its middle) whatever its Left.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment) { alignment_ = alignment; }
    bool AlignToBand() const { return alignToBand_; }
    void SetAlignToBand(bool on) { alignToBand_ = on; }

    // The item's own font, or the report's while it has none.
    QFont Font() const;
    void SetFont(const QFont& font) { font_ = font; }
    bool ParentFont() const { return !font_.has_value(); }
    void SetParentFont() { font_.reset(); }
    QColor FontColor() const { return fontColor_; }
    void SetFontColor(const QColor& color) { fontColor_ = color; }

    // An opaque item fills its frame with its colour before printing.
    QColor Color() const { return color_; }
    void SetColor(const QColor& color) { color_ = color; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on) { transparent_ = on; }

    // Free for handlers (a picture's loaded mark, for instance).
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    // Appends what the item prints, in millimetres from the band's top-left corner, and
    // returns how far it makes the band grow downwards.
    virtual double Produce(const TPrintContext& context, std::vector<TDisplayItem>& out) const = 0;

protected:
    // The frame in millimetres, width given, moved to the band's edge when aligned to it.
    QRectF FrameMm(const TPrintContext& context, double widthMm) const;
    double ToMm(double value) const;
    Qt::Alignment QtAlignment() const;
    // The fill of an opaque item, unless it would not show.
    void AddFill(const TPrintContext& context, const QRectF& rect,
                 std::vector<TDisplayItem>& out) const;

private:
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool enabled_ = true;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    bool alignToBand_ = false;
    std::optional<QFont> font_;
    QColor fontColor_ = Qt::black;
    QColor color_ = Qt::white;
    bool transparent_ = false;
    int tag_ = 0;
};
