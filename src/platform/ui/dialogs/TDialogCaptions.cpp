#include "TDialogCaptions.h"

#include "platform/ui/dialogs/TLanguageDispatcher.h"

namespace {

// Portuguese, Spanish, English: the texts the forms' translation tables give them.
struct Texts {
    const char* text[3];
};

const Texts kBuiltIn[kDialogTextCount] = {
    {{"Confirmação", "Confirmación", "Confirm"}},
    {{"Erro", "Error", "Error"}},
    {{"Informação", "Información", "Information"}},
    {{"Advertência", "Advertencia", "Warning"}},
    {{"&Sim", "&Sí", "&Yes"}},
    {{"&Não", "&No", "&No"}},
    {{"OK", "OK", "OK"}},
    {{"Cancela", "Cancela", "Cancel"}},
    {{"&Aborta", "&Abortar", "&Abort"}},
    {{"&Repetir", "&Reintentar", "&Retry"}},
    {{"&Ignorar", "&Ignorar", "&Ignore"}},
    {{"&Todos", "&Todos", "&All"}},
    {{"N&ão para todos", "N&o a todos", "N&o to All"}},
    {{"Sim para &todos", "Sí a &todos", "Yes to &All"}},
    {{"A&juda", "A&yuda", "&Help"}},
};

} // namespace

QString TDialogCaptions::Text(TDialogText which) const {
    const QString& text = texts_[static_cast<int>(which)];
    return text.isEmpty() ? Default(which) : text;
}

void TDialogCaptions::SetText(TDialogText which, const QString& text) {
    texts_[static_cast<int>(which)] = text;
}

QString TDialogCaptions::Default(TDialogText which) {
    // Boxes raised outside any translated form still speak the session's language; with
    // no dispatcher at all (no module loaded) the texts stay English.
    const int language = TLanguageDispatcher::MainLanguage(3);
    const int index = static_cast<int>(which);
    if (index < 0 || index >= kDialogTextCount || language < 1 || language > 3) return {};
    return QString::fromUtf8(kBuiltIn[index].text[language - 1]);
}
