/*
 * Holds a caption and hands it to the base class through PrintText, so sizing, alignment and
 * output all stay in TReportText::Produce.
 */
#pragma once

#include "platform/print/items/TReportText.h"

// Fixed text.
class TReportLabel : public TReportText {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    explicit TReportLabel(TReportBand* band);

    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption) { caption_ = caption; }

    QString PrintText(const TPrintContext& context) const override;

private:
    QString caption_;
};
