/*
 * Keeps the caption as given and derives the displayed text, alignment and size from it. The
 * setters store their value and end in Refresh(), which sets the text before measuring because the
 * size hint depends on it.
 */
#include "TLabel.h"

TLabel::TLabel(QWidget* parent, const QString& name, const QString& caption) : QLabel(parent) {
    setObjectName(name);
    setTextFormat(Qt::PlainText);
    SetCaption(caption);
}

void TLabel::SetCaption(const QString& caption) {
    caption_ = caption;
    Refresh();
}

void TLabel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    Refresh();
}

void TLabel::SetAutoSize(bool on) {
    autoSize_ = on;
    Refresh();
}

void TLabel::SetFocusControl(QWidget* control) {
    setBuddy(control);
    Refresh();
}

static QString WithoutAccelerator(const QString& caption) {
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        // Drops the marker and keeps the character after it, so "&Save" gives "Save" and "A && B"
        // gives "A & B"; a trailing "&" stays.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
        out += caption[i];
    }
    return out;
}

void TLabel::Refresh() {
    // QLabel reads "&" as an accelerator only when it has a buddy.
    setText(buddy() ? caption_ : WithoutAccelerator(caption_));
    setAlignment(Qt::AlignTop | ToQtAlignment(alignment_));
    if (autoSize_) {
        // Taken before the size changes: x = 10 and width 50 give an edge of 60, so a hint of 30
        // moves x to 30.
        const int right = x() + width();
        const QSize hint = sizeHint();
        if (alignment_ == TAlignment::taRightJustify)
            setGeometry(right - hint.width(), y(), hint.width(), hint.height());
        else
            resize(hint);
    }
}
