/*
 * Paints a drawing routine or a pixmap. A routine takes precedence and gets the whole widget
 * rectangle; otherwise the pixmap is stretched, centred or placed at the top left. Stretching wins
 * over centring.
 */
#include "TImage.h"

#include <QPainter>

TImage::TImage(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
}

void TImage::SetPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void TImage::SetPainter(TPaintRoutine routine) {
    routine_ = std::move(routine);
    update();
}

void TImage::SetStretch(bool on) {
    stretch_ = on;
    update();
}

void TImage::SetCenter(bool on) {
    center_ = on;
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (routine_) {
        routine_(p, rect());
        return;
    }
    if (picture_.isNull()) return;
    if (stretch_) {
        p.drawPixmap(rect(), picture_);
        return;
    }
    // Measured in logical pixels: a pixmap 64 pixels wide with a pixel ratio of 2 counts as 32,
    // the unit that width() uses.
    const QSize size = picture_.deviceIndependentSize().toSize();
    QPoint at;
    if (center_) at = QPoint((width() - size.width()) / 2, (height() - size.height()) / 2);
    p.drawPixmap(at, picture_);
}
