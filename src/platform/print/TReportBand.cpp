/*
 * Reaches a band's report and items through the QObject parent tree, so there is no separate list
 * to keep in step.
 */
#include "TReportBand.h"

#include "platform/print/TReport.h"
#include "platform/print/items/TReportItem.h"

#include <cmath>

TReportBand::TReportBand(TBandType type, TReport* report) : QObject(report), type_(type) {}

TReport* TReportBand::Report() const {
    return qobject_cast<TReport*>(parent());
}

double TReportBand::Width() const {
    const TReport* report = Report();
    if (!report) return 0;
    const double width = report->FromMm(report->PrintableWidthMm());
    return report->Units() == TReportUnits::ruUnits96 ? std::round(width) : width;
}

QList<TReportItem*> TReportBand::Items() const {
    QList<TReportItem*> items;
    for (QObject* child : children())
        if (auto* item = qobject_cast<TReportItem*>(child)) items << item;
    return items;
}

void TReportBand::Remove(TReportItem* item) {
    // Another band's item or null is left alone; a deleted child drops out of Items() by itself.
    if (item && item->parent() == this) delete item;
}
