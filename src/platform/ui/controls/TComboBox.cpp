/*
 * Routes picked items and typed text to Change(), which runs OnChange. The style decides whether
 * there is an edit line and what happens to a text that is not in the list. Sorting is applied
 * whenever the items are set.
 */
#include "TComboBox.h"

#include "platform/ui/app/Guard.h"

#include <QLineEdit>

TComboBox::TComboBox(QWidget* parent, const QString& name, TStyle style)
    : TControl(parent), style_(style) {
    setObjectName(name);
    SetStyle(style);
    auto changed = Guarded(this, [this] { Change(); });
    connect(this, &QComboBox::activated, this, changed);
    connect(this, &QComboBox::editTextChanged, this, [this, changed]() mutable {
        // Text set by code emits this signal too, so the focus test filters out changes made while
        // the user is elsewhere.
        if (style_ == TStyle::csDropDown && lineEdit() && lineEdit()->hasFocus()) changed();
    });
}

void TComboBox::Change() {
    if (TNotifyEvent handler = OnChange) handler(this);
}

void TComboBox::SetStyle(TStyle style) {
    style_ = style;
    setEditable(style == TStyle::csDropDown);
}

QStringList TComboBox::Items() const {
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items.append(itemText(i));
    return items;
}

void TComboBox::SetItems(const QStringList& items) {
    clear();
    QStringList sortedItems = items;
    if (sorted_) sortedItems.sort(Qt::CaseInsensitive);
    addItems(sortedItems);
    // Qt selects the first item added to an empty combo box, so the selection is cleared again.
    setCurrentIndex(-1);
}

void TComboBox::SetText(const QString& text) {
    const int index = findText(text);
    // A text that is not found gives index -1, which clears the selection in csDropDownList; the
    // editable style takes it as free text.
    if (index >= 0 || style_ == TStyle::csDropDownList)
        setCurrentIndex(index);
    else
        setEditText(text);
}

void TComboBox::SetSorted(bool on) {
    sorted_ = on;
    // Rebuilding the list drops the selection. Turning sorting off leaves the items in sorted
    // order.
    if (on) SetItems(Items());
}
