#pragma once

#include <QVariant>

class TFieldDataLink;

// A data-aware control that a repeating-panel grid can draw for a row other than the
// current one: it shows that row's value for the drawing, then puts back exactly what it
// showed (a pending edit included), with no events either way.
class TDBPaintable {
public:
    virtual ~TDBPaintable() = default;
    virtual TFieldDataLink& PaintLink() = 0;
    virtual void BeginPaintValue(const QVariant& value) = 0;
    virtual void EndPaintValue() = 0;
};
