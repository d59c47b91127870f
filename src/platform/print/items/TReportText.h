#pragma once

#include "platform/print/items/TReportItem.h"

// An item that prints one line of text: labels, data texts, system data.
class TReportText : public TReportItem {
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)

public:
    explicit TReportText(TReportBand* band);

    // On: the frame takes the text's width, keeping the side it is aligned to (the right
    // edge of a right-aligned item). Off: the frame keeps its width and cuts longer text.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on) { autoSize_ = on; }

    // The text as it prints on this page.
    virtual QString PrintText(const TPrintContext& context) const = 0;

    double Produce(const TPrintContext& context, std::vector<TDisplayItem>& out) const override;

private:
    bool autoSize_ = true;
};
