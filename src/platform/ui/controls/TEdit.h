#pragma once

#include "platform/ui/controls/TWinControl.h"

#include <QLineEdit>

// A one-line edit box.
class TEdit : public TControl<QLineEdit> {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)

public:
    enum class TCharCase { ecNormal, ecUpperCase, ecLowerCase };

    explicit TEdit(QWidget* parent, const QString& name = {});

    // On every change of the text, typed or set.
    TNotifyEvent OnChange;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

    QString Text() const { return text(); }
    void SetText(const QString& text) { setText(text); }
    // Letters typed are converted as they are entered.
    TCharCase CharCase() const { return charCase_; }
    void SetCharCase(TCharCase charCase);
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool on) { setReadOnly(on); }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    // Letters typed are converted to the edit's character case.
    void ControlKeyPress(QKeyEvent* k) override;

private:
    TCharCase charCase_ = TCharCase::ecNormal;
};
