#pragma once

#include "platform/print/ReportTypes.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <functional>

class TReport;
class TReportItem;

// A horizontal strip of the page that prints its items together: the page header, the
// column header, the detail (once per row) or the page footer. The report owns its bands,
// a band owns its items.
class TReportBand : public QObject {
    Q_OBJECT
    Q_PROPERTY(double Height READ Height WRITE SetHeight)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)

public:
    TReportBand(TBandType type, TReport* report);

    TBandType BandType() const { return type_; }
    TReport* Report() const;

    // In the report's units. A band is as wide as the printable width of the page as it
    // is oriented; in units of 1/96 inch that width is read in whole units, as a screen
    // designer shows it (718 on portrait A4 with 10 mm margins, 1047 in landscape).
    double Height() const { return height_; }
    void SetHeight(double height) { height_ = height; }
    double Width() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    QColor Color() const { return color_; }
    void SetColor(const QColor& color) { color_ = color; }
    TFrame& Frame() { return frame_; }
    const TFrame& Frame() const { return frame_; }

    // Runs each time the band is about to print (every page for headers and footers,
    // every row for the detail); clearing printBand skips it this time.
    std::function<void(TReportBand& band, bool& printBand)> BeforePrint;

    // The band's items in the order they were added.
    QList<TReportItem*> Items() const;
    // Adds an item the band owns, named so that layouts and tests can find it.
    template <class Item> Item* Add(const QString& name) {
        auto* item = new Item(this);
        item->setObjectName(name);
        return item;
    }
    void Remove(TReportItem* item);

private:
    TBandType type_;
    double height_ = 0;
    bool enabled_ = true;
    QColor color_ = Qt::white;
    TFrame frame_;
};
