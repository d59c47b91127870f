#pragma once

#include "platform/ui/controls/TButtonControl.h"

#include <QRadioButton>

// A radio button; the buttons of one parent exclude each other. OnClick runs when it
// becomes checked, by the user or by code.
class TRadioButton : public TButtonControl<QRadioButton> {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)

public:
    explicit TRadioButton(QWidget* parent, const QString& name = {}, const QString& caption = {});

protected:
    bool ClickRuns(bool checked) const override { return checked; }
};
