#pragma once

#include <QColor>
#include <QDateTime>

class TReport;
class TTextMetrics;

// What an item needs to know while it prints on one band of one page.
struct TPrintContext {
    const TReport* report = nullptr;
    TTextMetrics* metrics = nullptr;
    int pageNumber = 1;
    QDateTime printTime;
    double bandWidthMm = 0;
    // An opaque item of the band's own colour needs no fill of its own.
    QColor bandColor = Qt::white;
};
