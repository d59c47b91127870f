#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <vector>

// One element of a laid-out page. Coordinates are millimetres from the paper's top-left
// corner, kept as doubles so that positions given in either unit survive exactly.
struct TDisplayItem {
    enum Kind { Text, Line, Image, Rect };

    Kind kind = Text;
    // Text: the frame the text is aligned in (one line of text). Line: from topLeft to
    // bottomRight. Image: the frame the picture fills. Rect: the filled area.
    QRectF rect;
    QString text;
    QFont font; // Text: size in points
    Qt::Alignment alignment = Qt::AlignLeft;
    bool clip = false;   // Text: whatever is wider than the frame is cut off
    QColor color;        // text, line or fill colour
    double penWidth = 0; // Line: millimetres
    QImage image;        // Image: null for an empty frame
    QString name;        // objectName of the band or item it comes from
};

struct TReportPage {
    int number = 0; // 1-based
    QSizeF sizeMm;  // as oriented
    std::vector<TDisplayItem> items;

    // The elements that an item (or band) of that name produced, in drawing order.
    std::vector<const TDisplayItem*> FindAll(const QString& name) const {
        std::vector<const TDisplayItem*> found;
        for (const TDisplayItem& item : items)
            if (item.name == name) found.push_back(&item);
        return found;
    }
    const TDisplayItem* Find(const QString& name) const {
        for (const TDisplayItem& item : items)
            if (item.name == name) return &item;
        return nullptr;
    }
};
