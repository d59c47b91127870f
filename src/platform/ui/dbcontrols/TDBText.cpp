/*
 * Shows a field's display text in a label, refreshed through the link's OnDataChange. To draw
 * another row, BeginPaintValue swaps in that row's text and EndPaintValue puts the label's own
 * back.
 */
#include "TDBText.h"

#include "platform/db/TField.h"

TDBText::TDBText(QWidget* parent, const QString& name) : QLabel(parent) {
    setObjectName(name);
    // Markup in a field's value is shown as typed, not rendered.
    setTextFormat(Qt::PlainText);
    link_.OnDataChange = [this] { ShowField(); };
}

void TDBText::ShowField() {
    TField* field = link_.Field();
    setText(field ? field->DisplayText() : QString());
}

void TDBText::BeginPaintValue(const QVariant& value) {
    // Only the first of several calls in a row saves, so a painted value never replaces the saved
    // text.
    if (!painting_) saved_ = text();
    painting_ = true;
    setText(TFieldDataLink::DisplayText(link_.Field(), value));
}

void TDBText::EndPaintValue() {
    if (!painting_) return;
    setText(saved_);
    painting_ = false;
}
