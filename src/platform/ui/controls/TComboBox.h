#pragma once

#include "platform/ui/controls/TWinControl.h"

#include <QComboBox>
#include <QStringList>

// A drop-down list: with csDropDownList the user picks an item and cannot type.
class TComboBox : public TControl<QComboBox> {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)

public:
    enum class TStyle { csDropDown, csDropDownList };

    explicit TComboBox(QWidget* parent, const QString& name = {},
                       TStyle style = TStyle::csDropDownList);

    // When the user picks an item or types (not when code sets the index).
    TNotifyEvent OnChange;

    TStyle Style() const { return style_; }
    void SetStyle(TStyle style);
    QStringList Items() const;
    void SetItems(const QStringList& items);
    // -1 when nothing is selected.
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }
    QString Text() const { return currentText(); }
    void SetText(const QString& text);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool on);

protected:
    // Runs OnChange; a control bound to data writes its field first.
    virtual void Change();

private:
    TStyle style_;
    bool sorted_ = false;
};
