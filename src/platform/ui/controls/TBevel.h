/*
 * Declares a decorative widget whose shape and style are set independently and combined at each
 * paint. It starts as a lowered box.
 */
#pragma once

#include "platform/ui/controls/Align.h"

#include <QWidget>

// An etched line or frame.
class TBevel : public QWidget {
    Q_OBJECT

public:
    enum class TShape {
        bsBox,
        bsFrame,
        bsTopLine,
        bsBottomLine,
        bsLeftLine,
        bsRightLine,
        bsSpacer
    };
    enum class TStyle { bsLowered, bsRaised };

    explicit TBevel(QWidget* parent, const QString& name = {});

    TShape Shape() const { return shape_; }
    void SetShape(TShape shape);
    TStyle Style() const { return style_; }
    void SetStyle(TStyle style);
    // The leading "::" is required, as the plain name would find this one-argument member instead
    // of the free function.
    void SetAlign(TAlign align) { ::SetAlign(this, align); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TShape shape_ = TShape::bsBox;
    TStyle style_ = TStyle::bsLowered;
};
