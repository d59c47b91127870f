#pragma once

#include "platform/ui/controls/Align.h"

#include <QPixmap>
#include <QWidget>
#include <functional>

// A picture: a pixmap (stretched or centred), or a drawing routine that paints it as
// vectors at whatever size and pixel ratio the image has.
class TImage : public QWidget {
    Q_OBJECT

public:
    using TPaintRoutine = std::function<void(QPainter& painter, const QRect& rect)>;

    explicit TImage(QWidget* parent, const QString& name = {});

    QPixmap Picture() const { return picture_; }
    void SetPicture(const QPixmap& picture);
    void SetPainter(TPaintRoutine routine);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on);
    bool Center() const { return center_; }
    void SetCenter(bool on);
    void SetAlign(TAlign align) { ::SetAlign(this, align); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPixmap picture_;
    TPaintRoutine routine_;
    bool stretch_ = false;
    bool center_ = false;
};
