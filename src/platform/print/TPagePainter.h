#pragma once

#include "platform/print/TReportPage.h"

#include <QPointF>

class QPainter;

// Paints a laid-out page on any device: PDF, printer, the preview's screen.
class TPagePainter {
public:
    // The page's top-left corner goes to `origin` (device pixels), at `pixelsPerMm`.
    static void Paint(QPainter& painter, const TReportPage& page, double pixelsPerMm,
                      QPointF origin = {});
};
