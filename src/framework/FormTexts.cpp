/*
 * Fills a form's translation table with the titles and button captions of the standard message
 * dialog, one entry per dialog text, and keeps no state of its own.
 */
#include "FormTexts.h"

#include "platform/ui/dialogs/TTranslation.h"

void AddMessageDialogTexts(TTranslation& t) {
    // The texts run Portuguese, Spanish, English; swapping two of them would show a caption in the
    // wrong language without any error.
    t.AddDialogText(TDialogText::Confirm, QStringLiteral("Confirmação"),
                    QStringLiteral("Confirmación"), QStringLiteral("Confirm"));
    t.AddDialogText(TDialogText::Error, QStringLiteral("Erro"), QStringLiteral("Error"),
                    QStringLiteral("Error"));
    t.AddDialogText(TDialogText::Information, QStringLiteral("Informação"),
                    QStringLiteral("Información"), QStringLiteral("Information"));
    t.AddDialogText(TDialogText::Warning, QStringLiteral("Advertência"),
                    QStringLiteral("Advertencia"), QStringLiteral("Warning"));
    // From here on come the buttons, where "&" marks the letter that works as the keyboard
    // shortcut.
    t.AddDialogText(TDialogText::Yes, QStringLiteral("&Sim"), QStringLiteral("&Sí"),
                    QStringLiteral("&Yes"));
    t.AddDialogText(TDialogText::No, QStringLiteral("&Não"), QStringLiteral("&No"),
                    QStringLiteral("&No"));
    t.AddDialogText(TDialogText::OK, QStringLiteral("OK"), QStringLiteral("OK"),
                    QStringLiteral("OK"));
    t.AddDialogText(TDialogText::Cancel, QStringLiteral("Cancela"), QStringLiteral("Cancela"),
                    QStringLiteral("Cancel"));
    t.AddDialogText(TDialogText::Abort, QStringLiteral("&Aborta"), QStringLiteral("&Abortar"),
                    QStringLiteral("&Abort"));
    t.AddDialogText(TDialogText::All, QStringLiteral("&Todos"), QStringLiteral("&Todos"),
                    QStringLiteral("&All"));
    // The marked letter is the second one in Portuguese and Spanish, because "&Aborta" and
    // "&Abortar" already use the A.
    t.AddDialogText(TDialogText::Help, QStringLiteral("A&juda"), QStringLiteral("A&yuda"),
                    QStringLiteral("&Help"));
    t.AddDialogText(TDialogText::Ignore, QStringLiteral("&Ignorar"), QStringLiteral("&Ignorar"),
                    QStringLiteral("&Ignore"));
    t.AddDialogText(TDialogText::Retry, QStringLiteral("&Repetir"), QStringLiteral("&Reintentar"),
                    QStringLiteral("&Retry"));
    // The N belongs to the plain No button in all three languages, so the second letter is marked
    // here.
    t.AddDialogText(TDialogText::NoToAll, QStringLiteral("N&ão para todos"),
                    QStringLiteral("N&o a todos"), QStringLiteral("N&o to All"));
    // The initial is likewise left to the plain Yes button, and the mark sits on the last word.
    t.AddDialogText(TDialogText::YesToAll, QStringLiteral("Sim para &todos"),
                    QStringLiteral("Sí a &todos"), QStringLiteral("Yes to &All"));
}
