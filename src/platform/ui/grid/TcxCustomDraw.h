#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QVariant>
#include <functional>

class QPainter;
class TcxGridTableView;
class TcxGridDBColumn;

// What a cell is drawn with. A custom drawing handler changes the colours and the font;
// the view's own drawing of the cell then uses them (unless the handler says it is done).
class TcxCanvas {
public:
    explicit TcxCanvas(QPainter* painter) : painter_(painter) {}

    QPainter* Painter() const { return painter_; }
    QFont Font;
    QColor FontColor;
    QColor BrushColor;

    // Fills the rectangle with BrushColor.
    void FillRect(const QRect& rect);
    void TextOut(const QRect& rect, const QString& text, Qt::Alignment alignment);

private:
    QPainter* painter_;
};

// The row a cell belongs to.
class TcxGridRecord {
public:
    TcxGridRecord(const TcxGridTableView* view, int index, bool selected, bool focused)
        : view_(view), index_(index), selected_(selected), focused_(focused) {}

    // The row's position in the view (the dataset's position).
    int Index() const { return index_; }
    int RecordIndex() const { return index_; }
    // The view's current row.
    bool Selected() const { return selected_; }
    // The current row while the view has the focus.
    bool Focused() const { return focused_; }
    // The row's value and text under a column of the view, by the column's Index().
    QVariant Values(int columnIndex) const;
    QString DisplayTexts(int columnIndex) const;

private:
    const TcxGridTableView* view_;
    int index_;
    bool selected_;
    bool focused_;
};

// A data cell about to be drawn.
class TcxGridTableDataCellViewInfo {
public:
    TcxGridTableDataCellViewInfo(const QRect& bounds, TcxGridDBColumn* item,
                                 const TcxGridRecord& record, QString text, QVariant value)
        : Bounds(bounds), Item(item), GridRecord(record), Text(std::move(text)),
          Value(std::move(value)) {}

    QRect Bounds;
    TcxGridDBColumn* Item;
    TcxGridRecord GridRecord;
    // What the cell shows; a handler may change it.
    QString Text;
    QVariant Value;
    bool Selected() const { return GridRecord.Selected(); }
};

// done = true: the handler drew the cell itself.
using TcxGridTableDataCellCustomDrawEvent =
    std::function<void(TcxGridTableView* sender, TcxCanvas& canvas,
                       TcxGridTableDataCellViewInfo& viewInfo, bool& done)>;
