#pragma once

#include "platform/ui/forms/TForm.h"

#include <QString>
#include <deque>

class Exception;
class TImage;
class TMemo;
class TMenuItem;
class TPopupMenu;
class TSpeedButton;

// The application-wide error dialog. It never shows an error's raw text: it asks the
// database what to tell the user, and keeps the raw text for support. An accounting
// inconsistency opens its own report instead, and the server's inconsistency state is
// cleared afterwards.
class TF_Erro : public TForm {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* owner = nullptr);

    TImage* Image1 = nullptr; // the background
    TSpeedButton* SpeedButton1 = nullptr;
    TImage* Image2 = nullptr; // the exclamation mark
    TMemo* Memo1 = nullptr;   // the text shown
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* Copiarinformaestcnicas1 = nullptr;
    TMenuItem* Fechar1 = nullptr;

    // The raw text of the last error shown; empty until then.
    QString sMensagemTecnica;

    // The application-wide exception handler. When the lookup of the text fails, the
    // error's own text is shown; a failure of the inconsistency blocks leaves it as an
    // exception. An error raised while the dialog is open is shown after it closes.
    void Translate(QObject* Sender, const Exception& E);
    void SpeedButton1Click(QObject* Sender);
    // The text shown and the raw text, on the clipboard for support.
    void Copiarinformaestcnicas1Click(QObject* Sender);

private:
    void MostraMensagem(const QString& message);
    void Exibe(const QString& message);
    // What the message table says for the error; the error's own text when it cannot be
    // asked.
    QString TextoParaOUsuario(const QString& message);
    void MostraInconsistencias();

    std::deque<QString> pendentes_; // errors waiting for the dialog to close
};

extern TF_Erro* F_Erro;
