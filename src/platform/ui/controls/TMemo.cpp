/*
 * Presents a plain text edit as a list of lines and reports its text changes through OnChange.
 */
#include "TMemo.h"

#include "platform/ui/app/Guard.h"

#include <QRegularExpression>

TMemo::TMemo(QWidget* parent, const QString& name) : TControl(parent) {
    setObjectName(name);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, Guarded(this, [this] {
                if (TNotifyEvent handler = OnChange) handler(this);
            }));
}

QStringList TMemo::Lines() const {
    const QString text = toPlainText();
    // Splitting an empty text would give one empty string, so an empty memo is reported as no
    // lines.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TMemo::SetLines(const QStringList& lines) {
    QStringList split;
    // The pair "\r\n" comes first in the pattern so that it counts as one break: "a\r\nb" gives
    // two lines, not three.
    for (const QString& line : lines)
        split += line.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    setPlainText(split.join(QLatin1Char('\n')));
}
