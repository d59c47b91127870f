/*
 * Shows a field as a tick and writes a toggle straight back. Data changes and new ValueChecked
 * texts arrive at ShowField; a click arrives at nextCheckState. Both set the tick through
 * ShowChecked, which emits no signals.
 */
#include "TDBCheckBox.h"

#include "platform/base/FormatSettings.h"
#include "platform/base/Variants.h"
#include "platform/db/TField.h"
#include "platform/ui/app/Guard.h"

#include <QSignalBlocker>

namespace {

// Ignores case and blanks around each listed text: "1; Y" matches "y".
bool Matches(const QString& values, const QString& text) {
    for (const QString& v : values.split(QLatin1Char(';')))
        if (v.trimmed().compare(text, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString FirstOf(const QString& values) {
    return values.section(QLatin1Char(';'), 0, 0).trimmed();
}

} // namespace

TDBCheckBox::TDBCheckBox(QWidget* parent, const QString& name, const QString& caption)
    : TCheckBox(parent, name, caption) {
    link_.OnDataChange = [this] { ShowField(); };
}

void TDBCheckBox::SetValueChecked(const QString& value) {
    valueChecked_ = value;
    ShowField();
}

void TDBCheckBox::SetValueUnchecked(const QString& value) {
    valueUnchecked_ = value;
    ShowField();
}

bool TDBCheckBox::IsChecked(const QVariant& value) const {
    if (Variants::IsNull(value)) return false;
    const QString text = Variants::ToString(value);
    if (Matches(valueChecked_, text)) return true;
    // A number field may hold 1.0 where "1" is the checked value.
    double checked = 0;
    // Only the first listed text is compared as a number, and only when it parses as one.
    return Variants::IsNumber(value) &&
           FormatSettings::TryStrToFloat(FirstOf(valueChecked_), checked) &&
           Variants::ToFloat(value) == checked;
}

void TDBCheckBox::ShowChecked(bool on) {
    const QSignalBlocker block(this);
    setChecked(on);
}

void TDBCheckBox::ShowField() {
    TField* field = link_.Field();
    ShowChecked(field && IsChecked(field->Value()));
}

// Qt calls this for a click in place of its own toggle, so the box stays as it was when Edit()
// refuses.
void TDBCheckBox::nextCheckState() {
    Guard(this, [this] {
        if (!link_.Edit()) return;
        // The new state is fixed before the field is written, so a redisplay caused by the write
        // cannot turn it round.
        const bool on = !isChecked();
        link_.Field()->SetAsString(FirstOf(on ? valueChecked_ : valueUnchecked_));
        ShowChecked(on);
    });
}

void TDBCheckBox::BeginPaintValue(const QVariant& value) {
    // A second begin without an end keeps the first saved state, not the one painted meanwhile.
    if (!painting_) saved_ = isChecked();
    painting_ = true;
    ShowChecked(IsChecked(value));
}

void TDBCheckBox::EndPaintValue() {
    if (!painting_) return;
    ShowChecked(saved_);
    painting_ = false;
}
