#include "TF_Erro.h"

#include "platform/ui/dialogs/TLanguageDispatcher.h"

#include "ErrorPictures.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"
#include "data/U_QUIRA.h"
#include "platform/base/Exception.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/app/TApplication.h"
#include "platform/ui/controls/TImage.h"
#include "platform/ui/controls/TMemo.h"
#include "platform/ui/controls/TMenuItem.h"
#include "platform/ui/controls/TPopupMenu.h"
#include "platform/ui/controls/TSpeedButton.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>
#include <exception>
#include <memory>

TF_Erro* F_Erro = nullptr;

namespace {

// The server's marker of an accounting inconsistency, as it writes it.
const QString kMarcaInconsistencia = QStringLiteral("CTB_ONLINE");

QString Bloco(std::initializer_list<const char*> parts) {
    QString text;
    for (const char* part : parts)
        text += QString::fromUtf8(part);
    return text;
}

void ExecutaBloco(const QString& block) {
    std::unique_ptr<TQuery> statement = NovaQuery(block);
    statement->ExecSQL();
}

} // namespace

TF_Erro::TF_Erro(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("F_Erro"));
    SetCaption(QStringLiteral("Mensagem"));
    SetBorderStyle(TBorderStyle::bsNone);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(479, 208);
    SetColor(Qt::white);

    Image1 = new TImage(this, QStringLiteral("Image1"));
    Image1->SetPainter(&ErrorPictures::PaintBackground);
    Image1->SetAlign(TAlign::alClient);

    SpeedButton1 = new TSpeedButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("&OK"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->OnClick = [this](QObject* s) { SpeedButton1Click(s); };

    Image2 = new TImage(this, QStringLiteral("Image2"));
    Image2->SetPainter(&ErrorPictures::PaintExclamation);
    Image2->setGeometry(164, 14, 53, 57);

    Memo1 = new TMemo(this, QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->SetReadOnly(true);
    Memo1->SetBorder(false);
    QPalette palette = Memo1->palette();
    palette.setColor(QPalette::Text, QColor(Qt::darkBlue));
    palette.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(palette);

    PopupMenu1 = new TPopupMenu(this, QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->Add(QStringLiteral("Copiarinformaestcnicas1"),
                                              QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->OnClick = [this](QObject* s) { Copiarinformaestcnicas1Click(s); };
    Fechar1 = PopupMenu1->Add(QStringLiteral("Fechar1"), QStringLiteral("Fechar"),
                              QKeyCombination(Qt::Key_Return));
    Fechar1->OnClick = [this](QObject* s) { SpeedButton1Click(s); };
    TPopupMenu::Attach(Memo1, PopupMenu1);

    setTabOrder(Memo1, SpeedButton1);

    // Esc closes it too, wherever the focus is.
    SetKeyPreview(true);
    OnKeyDown = [this](QObject* s, int& key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_Escape) return;
        key = 0;
        SpeedButton1Click(s);
    };
}

void TF_Erro::Translate(QObject* /*Sender*/, const Exception& E) {
    if (E.Message().contains(kMarcaInconsistencia, Qt::CaseSensitive))
        MostraInconsistencias();
    else
        MostraMensagem(E.Message());
}

void TF_Erro::MostraMensagem(const QString& message) {
    // An error met while the dialog is up (a handler run from its own modal loop) waits for
    // its turn instead of being lost.
    if (isVisible()) {
        pendentes_.push_back(message);
        return;
    }
    Exibe(message);
    while (!pendentes_.empty()) {
        const QString proxima = pendentes_.front();
        pendentes_.pop_front();
        Exibe(proxima);
    }
}

void TF_Erro::Exibe(const QString& message) {
    sMensagemTecnica = message;
    Memo1->SetLines({TextoParaOUsuario(message)});
    ShowModal();
}

QString TF_Erro::TextoParaOUsuario(const QString& message) {
    // A connection the server ended cannot answer: asking it would only put its own failure
    // (or a wait for the server) in place of this one, whose text says it in the user's
    // words.
    const TDatabase* database = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    if (database && database->Lost()) return message;
    try {
        // Owned by the dialog, and gone before the dialog shows, whatever the lookup did.
        std::unique_ptr<TQuery> consulta = std::make_unique<TQuery>(this);
        consulta->SetDatabaseName(QStringLiteral("Data_Base"));
        // In the user's language when the message table has it; Portuguese as it always was.
        const int idioma = TLanguageDispatcher::MainLanguage(lgPortuguese);
        consulta->SQL().Add(
            idioma == lgPortuguese
                ? QStringLiteral("select quira.pkg_erro.mensagem_erro(:1) mensagem from dual")
                : QStringLiteral(
                      "select quira.pkg_erro.mensagem_erro_idioma(:1, :2) mensagem from dual"));
        consulta->ParamByName(QStringLiteral("1")).SetAsString(message);
        if (idioma != lgPortuguese) consulta->ParamByName(QStringLiteral("2")).SetAsInteger(idioma);
        consulta->Open();
        TField* mensagem = consulta->FieldByName(QStringLiteral("mensagem"));
        return mensagem->IsNull() ? QString() : mensagem->AsString();
    } catch (const Exception&) {
        // Without the server's text (no connection, the lookup failed) the user still
        // reads what happened.
        return message;
    }
}

void TF_Erro::MostraInconsistencias() {
    ExecutaBloco(
        Bloco({"BEGIN", "  QUIRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;", "END;"}));

    TF_ProcessarContabilizacaoInconsistencia* relatorio = nullptr;
    std::exception_ptr falha;
    try {
        relatorio = TForm::Create<TF_ProcessarContabilizacaoInconsistencia>(Application());
        relatorio->Q_Inconsistencia->Close();
        relatorio->Q_Inconsistencia->Open();
        if (!relatorio->Q_Inconsistencia->IsEmpty()) relatorio->ShowModal();
    } catch (...) {
        falha = std::current_exception();
    }
    // The inconsistencies are cleared whether or not the report could show them.
    if (relatorio) relatorio->Release();
    ExecutaBloco(Bloco({"BEGIN", "  QUIRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;",
                        "  DELETE QUIRA_FIS.INCONSISTENCIA_CONTABILIZACAO;", "END;"}));
    if (falha) std::rethrow_exception(falha);
}

void TF_Erro::SpeedButton1Click(QObject*) {
    SetModalResult(mrOk);
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*) {
    QString exibida;
    for (const QString& line : Memo1->Lines())
        exibida += line + QStringLiteral("\r\n");
    const QStringList entradas = {QStringLiteral("****** Mensagem Exibida ******"), exibida,
                                  QString(), QStringLiteral("****** Mensagem Técnica ******"),
                                  sMensagemTecnica};
    QString texto;
    for (const QString& entrada : entradas)
        texto += entrada + QStringLiteral("\r\n");
    QGuiApplication::clipboard()->setText(texto);
}
