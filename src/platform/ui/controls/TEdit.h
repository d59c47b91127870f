#pragma once

#include "platform/ui/controls/TWinControl.h"

#include <QLineEdit>

// A one-line edit box.
class TEdit : public QLineEdit, public TWinControl {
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
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    // The edit's own handling of a key, after the key handlers let it through.
    virtual void EditKeyPress(QKeyEvent* k);

private:
    TCharCase charCase_ = TCharCase::ecNormal;
};
