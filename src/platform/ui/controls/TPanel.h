/*
 * Declares a container whose colour lives in the widget's palette, so Color() reads back what the
 * background fill uses. The caption and bevel are fields that paintEvent draws.
 */
#pragma once

#include "platform/ui/controls/Align.h"

#include <QWidget>

// A container with a fill colour, an optional outer bevel and a centred caption.
class TPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)

public:
    // Inside this class the name means this enumeration and hides the widget class of the same
    // name.
    enum class TBevel { bvNone, bvLowered, bvRaised };

    explicit TPanel(QWidget* parent, const QString& name = {});

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    QColor Color() const { return palette().color(QPalette::Window); }
    void SetColor(const QColor& color);
    TBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevel bevel);
    void SetAlign(TAlign align) { ::SetAlign(this, align); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString caption_;
    TBevel bevelOuter_ = TBevel::bvNone;
};
