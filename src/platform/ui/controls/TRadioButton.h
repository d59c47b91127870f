#pragma once

#include "platform/ui/controls/TWinControl.h"

#include <QRadioButton>

// A radio button; the buttons of one parent exclude each other. OnClick runs when it
// becomes checked, by the user or by code.
class TRadioButton : public QRadioButton, public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)

public:
    explicit TRadioButton(QWidget* parent, const QString& name = {}, const QString& caption = {});

    TNotifyEvent OnClick;

    bool Checked() const { return isChecked(); }
    void SetChecked(bool on);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};
