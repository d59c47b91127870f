#pragma once

#include "platform/ui/controls/Align.h"

#include <QWidget>

// A white strip that lines up its child controls from left to right in creation order,
// skipping hidden ones, each at its own size.
class TToolBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)

public:
    explicit TToolBar(QWidget* parent, const QString& name = {});

    QColor Color() const { return palette().color(QPalette::Window); }
    void SetColor(const QColor& color);
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int height) { buttonHeight_ = height; }
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int width) { buttonWidth_ = width; }
    void SetAlign(TAlign align) { ::SetAlign(this, align); }
    // Lines the controls up now.
    void Arrange();

protected:
    void childEvent(QChildEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    int buttonHeight_ = 22;
    int buttonWidth_ = 23;
    bool arranging_ = false;
};
