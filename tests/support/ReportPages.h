#pragma once

#include "platform/print/TReportPage.h"

#include <gtest/gtest.h>

// Report units (1/96 inch) in millimetres, as pages place their elements.
inline double Mm(double units96) {
    return units96 * 25.4 / 96;
}

// The first element an item or band of that name put on the page; a failure and an
// empty element when there is none.
inline const TDisplayItem& Item(const TReportPage& page, const QString& name) {
    static const TDisplayItem none;
    const TDisplayItem* item = page.Find(name);
    if (!item) ADD_FAILURE() << "page " << page.number << " has no " << name.toStdString();
    return item ? *item : none;
}
