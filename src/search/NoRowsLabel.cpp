/*
 * Builds a bold, dark red label at the bottom of its form that starts hidden, and chooses its
 * caption by language each time it is shown.
 */
#include "NoRowsLabel.h"

#include "platform/ui/dialogs/TLanguageDispatcher.h"

namespace {

// Language 2 gives Spanish and 3 English; any other number falls back to Portuguese.
QString Text() {
    switch (TLanguageDispatcher::MainLanguage()) {
    case 2:
        return QStringLiteral("Ningún registro encontrado");
    case 3:
        return QStringLiteral("No records found");
    default:
        return QStringLiteral("Nenhum registro encontrado");
    }
}

} // namespace

TNoRowsLabel::TNoRowsLabel(QWidget* form) : TLabel(form, QStringLiteral("lblNenhumRegistro")) {
    SetAlign(TAlign::alBottom);
    SetAlignment(TAlignment::taCenter);
    setContentsMargins(6, 4, 6, 4);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    QPalette red = palette();
    red.setColor(QPalette::WindowText, QColor(128, 0, 0));
    setPalette(red);
    hide();
}

void TNoRowsLabel::Show(bool nothingFound) {
    // The language may have changed since the dialog was made.
    if (nothingFound) SetCaption(Text());
    setVisible(nothingFound);
}
