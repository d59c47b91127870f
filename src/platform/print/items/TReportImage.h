#pragma once

#include "platform/print/items/TReportItem.h"

#include <QImage>

// A picture in a frame, stretched to it or at its own size cut at the frame. An image
// without a picture prints an empty frame.
class TReportImage : public TReportItem {
    Q_OBJECT
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)

public:
    explicit TReportImage(TReportBand* band) : TReportItem(band) {}

    const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& picture) { picture_ = picture; }
    // Reads a picture from its file contents (PNG, JPEG, BMP...). Contents that are no
    // picture clear it; returns whether a picture was read.
    bool LoadFromData(const QByteArray& data);
    void Clear() { picture_ = QImage(); }

    bool Stretch() const { return stretch_; }
    void SetStretch(bool on) { stretch_ = on; }

    double Produce(const TPrintContext& context, std::vector<TDisplayItem>& out) const override;

private:
    QImage picture_;
    bool stretch_ = false;
};
