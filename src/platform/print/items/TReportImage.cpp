#include "TReportImage.h"

bool TReportImage::LoadFromData(const QByteArray& data) {
    picture_ = QImage::fromData(data);
    return !picture_.isNull();
}

double TReportImage::Produce(const TPrintContext& context, std::vector<TDisplayItem>& out) const {
    QRectF frame = FrameMm(context, ToMm(Width()));
    AddFill(context, frame, out);
    TDisplayItem item;
    item.kind = TDisplayItem::Image;
    item.name = objectName();
    item.rect = frame;
    if (!picture_.isNull() && stretch_) {
        item.image = picture_;
    } else if (!picture_.isNull()) {
        // At its own size (a picture without a resolution counts 96 dots per inch), cut
        // at the frame's right and bottom edges.
        const double dotsPerMm =
            picture_.dotsPerMeterX() > 0 ? picture_.dotsPerMeterX() / 1000.0 : 96 / 25.4;
        const double wMm = std::min(frame.width(), picture_.width() / dotsPerMm);
        const double hMm = std::min(frame.height(), picture_.height() / dotsPerMm);
        item.image = picture_.copy(0, 0, qRound(wMm * dotsPerMm), qRound(hMm * dotsPerMm));
        item.rect.setSize(QSizeF(wMm, hMm));
    }
    out.push_back(std::move(item));
    return 0;
}
