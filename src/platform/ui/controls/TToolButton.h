#pragma once

#include <QWidget>

// A gap (separator) or a gap with an etched vertical line (divider) in a tool bar.
class TToolButton : public QWidget {
    Q_OBJECT

public:
    enum class TStyle { tbsSeparator, tbsDivider };

    explicit TToolButton(QWidget* parent, const QString& name = {},
                         TStyle style = TStyle::tbsSeparator, int width = 8);

    TStyle Style() const { return style_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TStyle style_;
};
