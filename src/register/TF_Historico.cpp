#include "TF_Historico.h"

#include "HistoricoImport.h"
#include "HistoricoStatements.h"
#include "TF_HistoricoDetalhe.h"
#include "audit/TF_Alteracoes.h"
#include "data/U_QUIRA.h"
#include "framework/BrowseLocator.h"
#include "platform/base/Exception.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/app/TApplication.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/controls/TToolBar.h"
#include "platform/ui/controls/TToolButton.h"
#include "platform/ui/dbcontrols/TDBEdit.h"
#include "platform/ui/dialogs/TMessageDialog.h"
#include "platform/ui/dialogs/TTranslation.h"
#include "platform/ui/grid/TColumn.h"
#include "platform/ui/grid/TDBGrid.h"
#include "transfer/ImportPreview.h"

#include <QDateTime>
#include <QScopeGuard>
#include <cstdlib>

TF_Historico* F_Historico = nullptr;

namespace {

void Fill(TStringList& target, const QStringList& lines) {
    for (const QString& line : lines)
        target.Add(line);
}

// An empty code counts as 0.
double Numero(TField* field) {
    return field->IsNull() || field->AsString().trimmed().isEmpty() ? 0.0 : field->AsFloat();
}

} // namespace

TCF_Historico::TCF_Historico(QWidget* owner) : TF_EntryGrid5(owner) {
    DBGrid1 = new TDBGrid(this, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(TAlign::alClient);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DS_MainTable);
    DBGrid1->SetPopupMenu(PopupMenu1);
    QFont title(QStringLiteral("Sans Serif"), 8);
    DBGrid1->SetTitleFont(title);
    for (const TTransferColumn& c : HistoricoStatements::ListColumns(lgPortuguese)) {
        TColumn* column = DBGrid1->Columns().Add();
        column->SetFieldName(c.field);
        column->SetWidth(c.widthPixels);
        column->Title()->SetCaption(c.title);
        column->Title()->SetAlignment(TAlignment::taCenter);
    }
    // Shown when the user chooses them.
    for (const TTransferColumn& c : HistoricoStatements::ChoosableColumns(lgPortuguese)) {
        TColumn* column = DBGrid1->Columns().Add();
        column->SetFieldName(c.field);
        column->SetWidth(c.widthPixels);
        column->Title()->SetCaption(c.title);
        column->SetValueTexts(c.words);
        column->SetVisible(false);
    }
    DBGrid1->OnTitleClick = [this](TColumn* column) { CliqueTitulo(column); };
    Grid = DBGrid1;
}

TF_Historico::TF_Historico(QWidget* owner) : TCF_Historico(owner) {
    setObjectName(QStringLiteral("F_Historico"));
    SetCaption(QStringLiteral("Histórico"));
    B_Localiza->SetVisible(false);
    B_Importa->SetVisible(true);
    Fill(MainTable->SQL(), HistoricoStatements::Browse());
    Fill(UPD_MainTable->ModifySQL(), HistoricoStatements::Modify());
    Fill(UPD_MainTable->InsertSQL(), HistoricoStatements::Insert());
    Fill(UPD_MainTable->DeleteSQL(), HistoricoStatements::Delete());
    MainTable->AfterInsert = [this](TDataSet* ds) { MainTableAfterInsert(ds); };
    MainTable->BeforePost = [this](TDataSet* ds) { MainTableBeforePost(ds); };
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    DBGrid1->OnDblClick = [this](QObject* s) { DBGrid1DblClick(s); };
    SetCamposLocaliza({QStringLiteral("Código"), QStringLiteral("Descrição")});
    // The register's change history, beside the other list actions.
    B_Alteracoes =
        new TSpeedButton(ToolBar1, QStringLiteral("B_Alteracoes"), QStringLiteral("Alte&rações"));
    B_Alteracoes->SetGlyph(TGlyphKind::Find);
    B_Alteracoes->SetHint(QStringLiteral("Histórico de alterações do cadastro"));
    B_Alteracoes->SetShowHint(true);
    B_Alteracoes->stackUnder(Template_Separator3);
    B_Alteracoes->OnClick = [this](QObject* s) { B_AlteracoesClick(s); };
    // Wide enough for the toolbar with its extra button, the exit included.
    SetClientSize(700, 323);

    siLang_F_Historico = new TTranslation(this, QStringLiteral("siLang_F_Historico"));
    siLang_F_Historico->AddCaption(QString(), QStringLiteral("Histórico"),
                                   QStringLiteral("Histórico"));
    TTranslation& t = *siLang_F_Historico;
    t.AddCaption(QStringLiteral("B_Alteracoes"), QStringLiteral("Alte&rações"),
                 QStringLiteral("&Cambios"), QStringLiteral("C&hanges"));
    t.AddHint(QStringLiteral("B_Alteracoes"), QStringLiteral("Histórico de alterações do cadastro"),
              QStringLiteral("Historial de modificaciones del registro"),
              QStringLiteral("The register's change history"));
    // How the change history names the columns the list does not show, and their values.
    const struct {
        const char* key;
        const char* pt;
        const char* es;
        const char* en;
    } columnTexts[] = {
        {"Col_Tipo", "Tipo", "Tipo", "Type"},
        {"Col_Partida", "Permite Partida Simples", "Permite Partida Simple", "Allows Single Entry"},
        {"Col_Estorno", "Histórico Estorno", "Histórico de Reversión", "Reversal Entry"},
        {"Col_Ecd", "ECD", "ECD", "ECD"},
        {"Tipo_D", "Débito", "Débito", "Debit"},
        {"Tipo_C", "Crédito", "Crédito", "Credit"},
        {"Tipo_A", "Ambos", "Ambos", "Both"},
        {"Sim", "Sim", "Sí", "Yes"},
        {"Nao", "Não", "No", "No"},
    };
    for (const auto& c : columnTexts)
        t.AddMessage(QString::fromLatin1(c.key), QString::fromUtf8(c.pt), QString::fromUtf8(c.es),
                     QString::fromUtf8(c.en));
    siLang_F_Historico->AddMessage(
        QStringLiteral("IDS_16"),
        QStringLiteral("Favor informe histórico de estorno diferente do código de histórico "));
    siLang_F_Historico->AddMessage(
        QStringLiteral("EstornoReciproco"),
        QStringLiteral("O histórico %2 não tem histórico de estorno.\n\nDefinir também o "
                       "histórico %1 como estorno do histórico %2?"),
        QStringLiteral("El histórico %2 no tiene histórico de reversión.\n\n¿Definir también "
                       "el histórico %1 como reversión del histórico %2?"),
        QStringLiteral("Entry %2 has no reversal entry.\n\nAlso make entry %1 the reversal of "
                       "entry %2?"));
}

TF_Historico::~TF_Historico() {
    if (F_Historico == this) F_Historico = nullptr;
}

void TF_Historico::FormCreate(QObject* sender) {
    TF_EntryGrid5::FormCreate(sender);
    // Column titles follow the interface language.
    const int language = siLang_F_Historico->Language();
    TTransferColumns titled = HistoricoStatements::ListColumns(language);
    for (TTransferColumn& c : HistoricoStatements::ChoosableColumns(language))
        titled.push_back(std::move(c));
    for (size_t c = 0; c < titled.size(); ++c)
        DBGrid1->Columns()[int(c)]->Title()->SetCaption(titled[c].title);
    F_HistoricoDetalhe = TForm::Create<TF_HistoricoDetalhe>(this, DS_MainTable);
    F_HistoricoDetalhe->OnSaved = [this] { OfereceEstornoReciproco(); };
    MainTable->Open();
}

void TF_Historico::FormClose(QObject* sender, TCloseAction& action) {
    TF_EntryGrid5::FormClose(sender, action);
    if (FreeOnClose) action = TCloseAction::caFree;
}

void TF_Historico::FormDestroy(QObject* sender) {
    TF_EntryGrid5::FormDestroy(sender);
    if (F_HistoricoDetalhe) {
        TF_HistoricoDetalhe* editor = F_HistoricoDetalhe;
        F_HistoricoDetalhe = nullptr;
        editor->Free();
    }
    MainTable->Close();
    if (F_Historico == this) F_Historico = nullptr;
}

void TF_Historico::B_NovoClick(QObject*) {
    try {
        F_HistoricoDetalhe->NovoRegistro(MainTable);
    } catch (...) {
        // A row whose defaults could not be filled is not left half made in the list.
        if (MainTable->State() == TDataSetState::dsInsert) MainTable->Cancel();
        throw;
    }
}

void TF_Historico::B_AlteraClick(QObject* sender) {
    TF_EntryGrid5::B_AlteraClick(sender);
    F_HistoricoDetalhe->AlteraRegistro(MainTable);
}

void TF_Historico::DBGrid1DblClick(QObject* sender) {
    B_AlteraClick(sender);
}

void TF_Historico::B_ExcluiClick(QObject* sender) {
    TF_EntryGrid5::B_ExcluiClick(sender);
    F_HistoricoDetalhe->ExcluiRegistro(MainTable, true, 0);
}

void TF_Historico::B_PrintClick(QObject* sender) {
    Grid = DBGrid1;
    TF_EntryGrid5::B_PrintClick(sender);
}

void TF_Historico::B_ImportaClick(QObject* sender) {
    TF_EntryGrid5::B_ImportaClick(sender);
    const int language = siLang_F_Historico->Language();
    const QString path = ChooseImportFile(this, language);
    if (path.isEmpty()) return;
    THistoricoImport import(MainTable->Database().Connection(), ReadTable(path), language);
    std::vector<TPreviewLine> preview;
    for (const THistoricoImport::TLine& l : import.Lines())
        preview.push_back({l.line, l.cells, l.errors});
    if (!ShowImportPreview(this, import.Titles(), preview, language)) return;
    // The list is read again with the new entries, whatever the store's outcome.
    MainTable->Close();
    const auto reopen = qScopeGuard([this] { MainTable->Open(); });
    import.Store();
}

TAuditColumns TF_Historico::ColunasAlteracoes() const {
    const TTranslation& t = *siLang_F_Historico;
    auto text = [&t](const char* key) { return t.GetText(QString::fromLatin1(key)); };
    const QMap<QString, QString> simNao{{QStringLiteral("0"), text("Nao")},
                                        {QStringLiteral("1"), text("Sim")}};
    const QMap<QString, QString> tipos{{QStringLiteral("D"), text("Tipo_D")},
                                       {QStringLiteral("C"), text("Tipo_C")},
                                       {QStringLiteral("A"), text("Tipo_A")}};
    auto column = [](const QString& title, const QMap<QString, QString>& values = {},
                     bool entryKey = false) {
        return TAuditColumn{title, values, entryKey};
    };
    // The list's own titles for the columns it shows; the entry's key is left out.
    return {{QStringLiteral("CODIGO_HISTORICO"), column(DBGrid1->Columns()[0]->Title()->Caption())},
            {QStringLiteral("DESCRICAO"), column(DBGrid1->Columns()[1]->Title()->Caption())},
            {QStringLiteral("TIPO"), column(text("Col_Tipo"), tipos)},
            {QStringLiteral("PERMITE_PARTIDA_SIMPLES"), column(text("Col_Partida"), simNao)},
            {QStringLiteral("ID_HISTORICO_ESTORNO"), column(text("Col_Estorno"), {}, true)},
            {QStringLiteral("ENVIA_NUM_LANC_ECD"), column(text("Col_Ecd"), simNao)}};
}

void TF_Historico::MostraAlteracoes(QWidget* owner, const QVariant& idHistorico) {
    auto* form = TForm::Create<TF_Alteracoes>(owner, ColunasAlteracoes(), idHistorico);
    form->ShowModal();
    form->Release();
}

void TF_Historico::B_AlteracoesClick(QObject*) {
    MostraAlteracoes(this, QVariant());
}

void TF_Historico::MainTableAfterInsert(TDataSet*) {
    MainTable->FieldByName(QStringLiteral("ID_HISTORICO"))
        ->SetValue(ProximaSequencia(QStringLiteral("QUIRA_FIS.SQ_HISTORICO")));
    MainTable->FieldByName(QStringLiteral("Código"))
        ->SetValue(ProximoCodigo(QStringLiteral("CODIGO_HISTORICO"),
                                 QStringLiteral("QUIRA_FIS.HISTORICO")));
    MainTable->FieldByName(QStringLiteral("Permite Partida Simples"))->SetValue(0);
    MainTable->FieldByName(QStringLiteral("Tipo"))->SetValue(QStringLiteral("A"));
    MainTable->FieldByName(QStringLiteral("ENVIA_NUM_LANC_ECD"))->SetValue(0);
}

void TF_Historico::MainTableBeforePost(TDataSet*) {
    // A reversal entry given by this post (new, or another than the one read).
    estornoNovo_.reset();
    TField* estorno = MainTable->FieldByName(QStringLiteral("ID_HISTORICO_ESTORNO"));
    if (!estorno->IsNull() &&
        (MainTable->State() == TDataSetState::dsInsert || estorno->OldValue().isNull() ||
         estorno->OldValue().toString() != estorno->Value().toString()))
        estornoNovo_ = TEstornoNovo{MainTable->FieldByName(QStringLiteral("ID_HISTORICO"))->Value(),
                                    MainTable->FieldByName(QStringLiteral("Código"))->Value(),
                                    MainTable->FieldByName(QStringLiteral("Descrição"))->Value(),
                                    estorno->Value()};
    MainTable->FieldByName(QStringLiteral("Descrição Tipo"))->SetValue(QStringLiteral("Ambos"));
    TField* partida = MainTable->FieldByName(QStringLiteral("Permite Partida Simples"));
    MainTable->FieldByName(QStringLiteral("Descrição Partida"))
        ->SetValue(HistoricoStatements::FlagWords().Shown(
            Numero(partida) != 0 ? QStringLiteral("1") : QStringLiteral("0")));
}

void TF_Historico::MainTableAfterPost(TDataSet* dataSet) {
    TF_EntryGrid5::MainTableAfterPost(dataSet);
    TField* codigo = MainTable->FieldByName(QStringLiteral("Código"));
    if (Numero(codigo) ==
        Numero(MainTable->FieldByName(QStringLiteral("CODIGO_HISTORICO_ESTORNO")))) {
        const QString shown =
            F_HistoricoDetalhe ? F_HistoricoDetalhe->DBEdit20->text() : codigo->AsString();
        siLang_F_Historico->MessageDlg(siLang_F_Historico->GetText(QStringLiteral("IDS_16")) +
                                           shown,
                                       TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
        Abort();
    }
}

void TF_Historico::OfereceEstornoReciproco() {
    if (!estornoNovo_) return;
    const TEstornoNovo a = *estornoNovo_;
    estornoNovo_.reset();
    // The reversal entry as stored now, through the register's own statements.
    TQuery b(this);
    b.SetDatabaseName(QStringLiteral("Data_Base"));
    b.SetCachedUpdates(true);
    Fill(b.SQL(), HistoricoStatements::Browse());
    b.SQL().Add(QStringLiteral("WHERE ID_HISTORICO = :ID_RECIPROCO"));
    TUpdateSQL update(this);
    Fill(update.ModifySQL(), HistoricoStatements::Modify());
    b.SetUpdateObject(&update);
    b.ParamByName(QStringLiteral("ID_RECIPROCO")).SetValue(a.idEstorno);
    b.Open();
    if (b.IsEmpty() || !b.FieldByName(QStringLiteral("ID_HISTORICO_ESTORNO"))->IsNull()) return;
    auto nome = [](const QVariant& codigo, const QVariant& descricao) {
        return codigo.toString() + QStringLiteral(" - ") + descricao.toString();
    };
    const QString pergunta = siLang_F_Historico->GetText(QStringLiteral("EstornoReciproco"))
                                 .arg(nome(a.codigo, a.descricao),
                                      nome(b.FieldByName(QStringLiteral("Código"))->Value(),
                                           b.FieldByName(QStringLiteral("Descrição"))->Value()));
    if (siLang_F_Historico->MessageDlg(pergunta, TMsgDlgType::mtConfirmation,
                                       TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
        return;
    b.Edit();
    b.FieldByName(QStringLiteral("ID_HISTORICO_ESTORNO"))->SetValue(a.id);
    b.FieldByName(QStringLiteral("CODIGO_HISTORICO_ESTORNO"))->SetValue(a.codigo);
    b.FieldByName(QStringLiteral("DESCRICAO_ESTORNO"))->SetValue(a.descricao);
    b.Post();
    // Outside any other: the update runs in a transaction of its own.
    b.ApplyUpdates();
    b.CommitUpdates();
    // The list shows the pair, the entry just saved still current.
    Localizador()->Refresh();
}

void AbreHistorico(TF_Historico* form, bool wait) {
    const QDateTime servidor = DataServidor();
    const QDateTime local = QDateTime::currentDateTime();
    if (!wait) {
        form->FreeOnClose = true;
        form->Show();
        return;
    }
    // Both clocks are compared in whole seconds, as the server's date holds them: a reading
    // taken a few milliseconds after the other does not push a difference of exactly three
    // hours over the limit.
    const qint64 segundos = local.toSecsSinceEpoch() - servidor.toSecsSinceEpoch();
    if (std::llabs(segundos) <= 3 * 3600)
        form->ShowModal();
    else
        ShowMessageBox(
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
            Application()->Title(), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
    form->Free();
}

void AbreRegistroHistorico(bool wait) {
    F_Historico = TForm::Create<TF_Historico>();
    AbreHistorico(F_Historico, wait);
}

void FechaHistoricos() {
    for (TF_Historico* form :
         Application()->findChildren<TF_Historico*>(Qt::FindDirectChildrenOnly))
        form->Free();
    F_Historico = nullptr;
}
