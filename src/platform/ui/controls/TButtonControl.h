#pragma once

#include "platform/ui/app/Guard.h"
#include "platform/ui/controls/TWinControl.h"

#include <QAbstractButton>

// What check boxes and radio buttons share: a caption, Checked, and OnClick, which runs
// for a user's click and for a change of Checked by code whenever ClickRuns allows it.
template <class Button> class TButtonControl : public TControl<Button> {
public:
    TNotifyEvent OnClick;

    bool Checked() const { return this->isChecked(); }
    // A change runs OnClick directly: its failure passes on to the caller.
    void SetChecked(bool on) {
        if (on == this->isChecked()) return;
        this->setChecked(on);
        if (ClickRuns(on)) Click();
    }

protected:
    TButtonControl(QWidget* parent, const QString& name, const QString& caption)
        : TControl<Button>(caption, parent) {
        this->setObjectName(name);
        QObject::connect(this, &QAbstractButton::clicked, this, Guarded(this, [this](bool checked) {
                             if (ClickRuns(checked)) Click();
                         }));
    }

    // Whether the button's becoming checked (or clear) runs OnClick.
    virtual bool ClickRuns(bool checked) const = 0;

private:
    void Click() {
        if (TNotifyEvent handler = OnClick) handler(this);
    }
};
