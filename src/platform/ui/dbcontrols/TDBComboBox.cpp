/*
 * Moves text between a field and a combo box. ShowField brings the field's text in with signals
 * blocked; Change takes a pick out, and UpdateRecord, called on exit, has the link write typed
 * text through OnUpdateData. Keys, wheel and popup are stopped early when the field cannot be
 * modified.
 */
#include "TDBComboBox.h"

#include "platform/db/TField.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

TDBComboBox::TDBComboBox(QWidget* parent, const QString& name, TStyle style)
    : TComboBox(parent, name, style) {
    link_.OnDataChange = [this] { ShowField(); };
    link_.OnUpdateData = [this] { link_.Field()->SetAsString(currentText()); };
}

void TDBComboBox::SetItems(const QStringList& items) {
    TComboBox::SetItems(items);
    // Refilling the list can disturb the selection, so the field's text is looked up again among
    // the new items.
    ShowField();
}

void TDBComboBox::SetSorted(bool on) {
    TComboBox::SetSorted(on);
    ShowField();
}

void TDBComboBox::ShowText(const QString& text) {
    const QSignalBlocker block(this);
    SetText(text);
}

void TDBComboBox::ShowField() {
    TField* field = link_.Field();
    ShowText(field ? field->DisplayText() : QString());
}

void TDBComboBox::Change() {
    // The item is on show already; starting an insert would show the new row's value, so
    // the pick is kept aside while the dataset goes into edit mode.
    const QString picked = currentText();
    // With no edit mode the pick must not stay on show, so the link is reset and OnChange does not
    // run.
    if (!link_.Edit()) {
        link_.Reset();
        return;
    }
    if (Style() == TStyle::csDropDownList) {
        link_.Field()->SetAsString(picked);
    } else {
        // Going into edit mode may have put the field's old text back in the editor; the pick is
        // restored before the link is marked as modified.
        if (lineEdit() && lineEdit()->text() != picked) lineEdit()->setText(picked);
        link_.Modified();
    }
    TComboBox::Change();
}

// Keys and the wheel change the item only when the field can be written.
void TDBComboBox::keyPressEvent(QKeyEvent* e) {
    const bool picks = e->key() == Qt::Key_Up || e->key() == Qt::Key_Down ||
                       e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown ||
                       e->key() == Qt::Key_Home || e->key() == Qt::Key_End ||
                       (!e->text().isEmpty() && e->text().at(0).isPrint());
    // Enter's text is a control character, not a printable one, so that key still passes for a
    // read-only field.
    if (picks && !link_.CanModify()) {
        QApplication::beep();
        e->accept();
        return;
    }
    TComboBox::keyPressEvent(e);
}

void TDBComboBox::wheelEvent(QWheelEvent* e) {
    if (link_.CanModify()) TComboBox::wheelEvent(e);
}

void TDBComboBox::showPopup() {
    if (link_.CanModify()) TComboBox::showPopup();
}

void TDBComboBox::DoExit() {
    try {
        link_.UpdateRecord();
    } catch (...) {
        // A failed write brings the user back to the box with the text still to be corrected. The
        // rethrow skips the base DoExit, so OnExit does not run.
        if (!hasFocus() && isVisible()) setFocus(Qt::OtherFocusReason);
        throw;
    }
    TComboBox::DoExit();
}

void TDBComboBox::BeginPaintValue(const QVariant& value) {
    if (!painting_) {
        savedIndex_ = currentIndex();
        savedText_ = currentText();
    }
    painting_ = true;
    ShowText(TFieldDataLink::DisplayText(link_.Field(), value));
}

void TDBComboBox::EndPaintValue() {
    if (!painting_) return;
    const QSignalBlocker block(this);
    // A drop-down list is restored by index, which also brings back "no item" (-1); an editable
    // box may hold text that is in no item, so its text is restored.
    if (Style() == TStyle::csDropDownList)
        setCurrentIndex(savedIndex_);
    else
        setEditText(savedText_);
    painting_ = false;
}
