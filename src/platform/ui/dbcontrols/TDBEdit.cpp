#include "TDBEdit.h"

#include <QStyleOptionFrame>

#include "platform/db/TField.h"

#include <QApplication>
#include <QKeySequence>
#include <QSignalBlocker>
#include <QValidator>

namespace {

// A number with at most so many digits before and after the decimal separator. Anything
// else is left to the field's conversion, which says what is wrong with it.
class TDigitsValidator : public QValidator {
public:
    TDigitsValidator(int whole, int decimals, QObject* parent)
        : QValidator(parent), whole_(whole), decimals_(decimals) {}

    State validate(QString& input, int&) const override {
        int before = 0, after = 0;
        bool point = false;
        for (const QChar c : input) {
            if (c == QLatin1Char(',') || c == QLatin1Char('.'))
                point = true;
            else if (c.isDigit())
                ++(point ? after : before);
        }
        // Leading zeros count for nothing.
        int zeros = 0;
        for (const QChar c : input) {
            if (c == QLatin1Char('0'))
                ++zeros;
            else if (c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('.'))
                break;
        }
        if (before - zeros > whole_ || after > decimals_) return Invalid;
        return Acceptable;
    }

private:
    int whole_;
    int decimals_;
};

} // namespace

TDBEdit::TDBEdit(QWidget* parent, const QString& name) : TEdit(parent, name) {
    link_.OnDataChange = [this] { ShowField(); };
    link_.OnEditingChange = [this] { setReadOnly(!link_.CanModify() && link_.Field()); };
    link_.OnUpdateData = [this] { WriteField(); };
    connect(this, &QLineEdit::textEdited, this, [this] {
        // Text can also come from the context menu's paste, without a key.
        if (!link_.EditingNow() && !link_.Edit()) {
            link_.Reset();
            QApplication::beep();
            return;
        }
        link_.Modified();
    });
}

void TDBEdit::ShowText(const QString& text) {
    showing_ = true;
    setText(text);
    showing_ = false;
}

void TDBEdit::LimitToField() {
    const TField* field = link_.Field();
    const TFieldLimit limit = field ? field->Limit() : TFieldLimit{};
    const bool numeric = field && field->IsNumeric();
    if (limit.size == limit_.size && limit.precision == limit_.precision &&
        limit.scale == limit_.scale && numeric == numeric_)
        return;
    limit_ = limit;
    numeric_ = numeric;
    delete validator();
    setValidator(nullptr);
    setMaxLength(32767); // QLineEdit's own default: no limit of ours
    if (limit.size > 0 && !numeric) setMaxLength(limit.size);
    if (limit.precision > 0 && numeric)
        setValidator(new TDigitsValidator(limit.precision - limit.scale, limit.scale, this));
}

void TDBEdit::ShowField() {
    TField* field = link_.Field();
    LimitToField();
    ShowText(field ? field->DisplayText() : QString());
    if (hasFocus()) selectAll();
}

void TDBEdit::WriteField() {
    link_.Field()->SetAsString(text());
}

bool TDBEdit::ChangesText(const QKeyEvent* k) {
    if (k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Cut) ||
        k->matches(QKeySequence::Undo) || k->matches(QKeySequence::Redo) ||
        k->matches(QKeySequence::Delete) || k->matches(QKeySequence::DeleteEndOfWord) ||
        k->matches(QKeySequence::DeleteStartOfWord) || k->key() == Qt::Key_Backspace)
        return true;
    const QString text = k->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

void TDBEdit::ControlKeyPress(QKeyEvent* k) {
    if (k->key() == Qt::Key_Escape && link_.IsModified()) {
        link_.Reset();
        selectAll();
        k->accept();
        return;
    }
    // The dataset goes into edit mode before the key changes the text: starting an insert
    // shows the new row first, and the key then lands in it.
    if (ChangesText(k) && !link_.Edit()) {
        QApplication::beep();
        k->accept();
        return;
    }
    TEdit::ControlKeyPress(k);
}

void TDBEdit::DoEnter() {
    if (refocusing_) return; // the focus never really left
    TEdit::DoEnter();
}

void TDBEdit::DoExit() {
    try {
        link_.UpdateRecord();
    } catch (...) {
        selectAll();
        if (!hasFocus() && isVisible()) {
            refocusing_ = true;
            setFocus(Qt::OtherFocusReason);
            refocusing_ = false;
        }
        throw;
    }
    TEdit::DoExit();
}

void TDBEdit::BeginPaintValue(const QVariant& value) {
    if (!saved_.active) {
        saved_ = {true, text(), cursorPosition(), link_.IsModified(), isReadOnly()};
        // A read-only line edit draws no text cursor.
        setReadOnly(true);
    }
    const QSignalBlocker block(this);
    ShowText(TFieldDataLink::DisplayText(link_.Field(), value));
}

void TDBEdit::EndPaintValue() {
    if (!saved_.active) return;
    const QSignalBlocker block(this);
    ShowText(saved_.text);
    setCursorPosition(saved_.cursor);
    if (saved_.modified) link_.Modified();
    setReadOnly(saved_.readOnly);
    saved_.active = false;
}

void TDBEdit::initStyleOption(QStyleOptionFrame* option) const {
    TEdit::initStyleOption(option);
    if (saved_.active) option->state &= ~QStyle::State_HasFocus;
}
