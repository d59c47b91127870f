#include "FormTexts.h"

#include "platform/ui/dialogs/TTranslation.h"

void AddMessageDialogTexts(TTranslation& t) {
    const QString none;
    t.AddDialogText(TDialogText::Confirm, QStringLiteral("Confirmação"), none,
                    QStringLiteral("Confirm"));
    t.AddDialogText(TDialogText::Error, QStringLiteral("Erro"), QStringLiteral("Error"),
                    QStringLiteral("Error"));
    t.AddDialogText(TDialogText::Information, QStringLiteral("Informação"),
                    QStringLiteral("Informacíon"), QStringLiteral("Information"));
    t.AddDialogText(TDialogText::Warning, QStringLiteral("Advertência"), none,
                    QStringLiteral("Warning"));
    t.AddDialogText(TDialogText::Yes, QStringLiteral("&Sim"), QStringLiteral("&Si"),
                    QStringLiteral("&Yes"));
    t.AddDialogText(TDialogText::No, QStringLiteral("&Não"), QStringLiteral("&No"),
                    QStringLiteral("&No"));
    t.AddDialogText(TDialogText::OK, QStringLiteral("OK"), QStringLiteral("OK"),
                    QStringLiteral("OK"));
    t.AddDialogText(TDialogText::Cancel, QStringLiteral("Cancela"), QStringLiteral("Cancela"),
                    QStringLiteral("Cancel"));
    t.AddDialogText(TDialogText::Abort, QStringLiteral("&Aborta"), none, QStringLiteral("&Abort"));
    t.AddDialogText(TDialogText::All, QStringLiteral("&All"), none, QStringLiteral("&All"));
    t.AddDialogText(TDialogText::Help, QStringLiteral("&Help"), none, QStringLiteral("&Help"));
    t.AddDialogText(TDialogText::Ignore, QStringLiteral("&Ignore"), none,
                    QStringLiteral("&Ignore"));
    t.AddDialogText(TDialogText::Retry, QStringLiteral("&Retry"), none, QStringLiteral("&Retry"));
    t.AddDialogText(TDialogText::NoToAll, QStringLiteral("N&o to All"), none,
                    QStringLiteral("N&o to All"));
    t.AddDialogText(TDialogText::YesToAll, QStringLiteral("Yes to &All"), none,
                    QStringLiteral("Yes to &All"));
}
