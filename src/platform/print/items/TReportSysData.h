#pragma once

#include "platform/print/items/TReportText.h"

// Facts of the print run: the date and time of printing, the page number.
class TReportSysData : public TReportText {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    explicit TReportSysData(TReportBand* band) : TReportText(band) {}

    TSysDataKind Kind() const { return kind_; }
    void SetKind(TSysDataKind kind) { kind_ = kind; }
    // Printed before the value.
    const QString& Text() const { return text_; }
    void SetText(const QString& text) { text_ = text; }

    QString PrintText(const TPrintContext& context) const override;

private:
    TSysDataKind kind_ = TSysDataKind::sdDateTime;
    QString text_;
};
