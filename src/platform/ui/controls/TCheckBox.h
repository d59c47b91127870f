#pragma once

#include "platform/ui/controls/TWinControl.h"

#include <QCheckBox>

// A check box. OnClick runs when the user toggles it and when code changes Checked.
class TCheckBox : public QCheckBox, public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)

public:
    explicit TCheckBox(QWidget* parent, const QString& name = {}, const QString& caption = {});

    TNotifyEvent OnClick;

    bool Checked() const { return isChecked(); }
    // A change runs OnClick directly: its failure passes on to the caller.
    void SetChecked(bool on);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};
