#pragma once

#include "platform/ui/controls/TButtonControl.h"

#include <QCheckBox>

// A check box. OnClick runs when the user toggles it and when code changes Checked.
class TCheckBox : public TButtonControl<QCheckBox> {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)

public:
    explicit TCheckBox(QWidget* parent, const QString& name = {}, const QString& caption = {});

protected:
    bool ClickRuns(bool) const override { return true; }
};
