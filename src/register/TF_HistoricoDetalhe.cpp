#include "TF_HistoricoDetalhe.h"

#include "TF_Historico.h"
#include "data/U_QUIRA.h"
#include "platform/base/FormatSettings.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/controls/TLabel.h"
#include "platform/ui/controls/TMenuItem.h"
#include "platform/ui/controls/TPopupMenu.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/controls/TToolBar.h"
#include "platform/ui/controls/TToolButton.h"
#include "platform/ui/dbcontrols/TDBCheckBox.h"
#include "platform/ui/dbcontrols/TDBEdit.h"
#include "platform/ui/dbcontrols/TDBText.h"
#include "platform/ui/dialogs/TTranslation.h"
#include "search/TF_PesquisaGlobal5.h"
#include "search/pgStyle.h"

#include <algorithm>

namespace {

TLabel* RightLabel(QWidget* parent, const char* name, const char* caption, int right, int top) {
    auto* label = new TLabel(parent, QString::fromLatin1(name), QString::fromUtf8(caption));
    label->SetAlignment(TAlignment::taRightJustify);
    label->adjustSize();
    label->move(right - label->width(), top);
    return label;
}

TDBEdit* Edit(QWidget* parent, const char* name, TDataSource* source, const QString& field,
              int left, int top, int width) {
    auto* edit = new TDBEdit(parent, QString::fromLatin1(name));
    edit->setGeometry(left, top, width, 21);
    edit->SetDataSource(source);
    edit->SetDataField(field);
    return edit;
}

bool Editando(TDataSet* ds) {
    return ds && (ds->State() == TDataSetState::dsInsert || ds->State() == TDataSetState::dsEdit);
}

} // namespace

TCF_HistoricoDetalhe::TCF_HistoricoDetalhe(QWidget* owner, TDataSource* source)
    : TF_DetailGrid5(owner) {
    setObjectName(QStringLiteral("F_HistoricoDetalhe"));
    SetCaption(QStringLiteral("Histórico Detalhe"));
    SetClientSize(619, 222);
    // Labels end a few pixels before their boxes, as the left edges of the boxes line up.
    Label21 = RightLabel(this, "Label21", "Código", 87, 77);
    DBEdit20 = Edit(this, "DBEdit20", source, QStringLiteral("Código"), 92, 73, 47);
    Label1 = RightLabel(this, "Label1", "Descrição", 87, 104);
    DBEdit1 = Edit(this, "DBEdit1", source, QStringLiteral("Descrição"), 92, 100, 325);
    DBEdit1->SetCharCase(TEdit::TCharCase::ecUpperCase);
    // Each label names its box (its accelerator and the editor's messages about the field).
    Label21->SetFocusControl(DBEdit20);
    Label1->SetFocusControl(DBEdit1);

    siLang_CF_HistoricoDetalhe =
        new TTranslation(this, QStringLiteral("siLang_CF_HistoricoDetalhe"));
    siLang_CF_HistoricoDetalhe->AddCaption(QStringLiteral("Label1"), QStringLiteral("Descrição"),
                                           QStringLiteral("Descripción"),
                                           QStringLiteral("Description"));
    siLang_CF_HistoricoDetalhe->AddCaption(QStringLiteral("Label21"), QStringLiteral("Código"));
}

TF_HistoricoDetalhe::TF_HistoricoDetalhe(QWidget* owner, TDataSource* source)
    : TCF_HistoricoDetalhe(owner, source) {
    // This font runs wider than the one the layout was drawn for: in its 80 pixels the text
    // goes on two lines rather than being cut.
    Label2 = new TLabel(this, QStringLiteral("Label2"), QStringLiteral("Histórico Estorno"));
    Label2->SetAutoSize(false);
    Label2->SetAlignment(TAlignment::taRightJustify);
    Label2->setWordWrap(true);
    Label2->setGeometry(7, 120, 80, 30);
    DBEdit2 =
        Edit(this, "DBEdit2", source, QStringLiteral("CODIGO_HISTORICO_ESTORNO"), 92, 126, 48);
    DBEdit2->OnExit = [this](QObject* s) { DBEdit2Exit(s); };
    SpeedButton8 = new TSpeedButton(this, QStringLiteral("SpeedButton8"));
    SpeedButton8->SetGlyph(TGlyphKind::Search);
    SpeedButton8->SetFlat(true);
    SpeedButton8->setGeometry(143, 126, 23, 21);
    SpeedButton8->SetHint(QStringLiteral("Pesquisar históricos"));
    SpeedButton8->SetShowHint(true);
    SpeedButton8->OnClick = [this](QObject* s) { SpeedButton8Click(s); };
    DBText7 = new TDBText(this, QStringLiteral("DBText7"));
    DBText7->setGeometry(171, 130, 264, 17);
    DBText7->SetDataSource(source);
    DBText7->SetDataField(QStringLiteral("DESCRICAO_ESTORNO"));
    QFont bold = DBText7->font();
    bold.setBold(true);
    DBText7->setFont(bold);
    QPalette navy = DBText7->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    DBText7->setPalette(navy);
    ckbEnviaNumeroLancECD = new TDBCheckBox(
        this, QStringLiteral("ckbEnviaNumeroLancECD"),
        QStringLiteral(
            "Envia Número do Documento no Campo Histórico da Partida do Registro I250 do ECD"));
    // Wide enough for the whole caption in this font, within the window.
    ckbEnviaNumeroLancECD->setGeometry(
        92, 157, std::clamp(ckbEnviaNumeroLancECD->sizeHint().width(), 431, 619 - 92 - 4), 17);
    ckbEnviaNumeroLancECD->SetDataSource(source);
    ckbEnviaNumeroLancECD->SetDataField(QStringLiteral("ENVIA_NUM_LANC_ECD"));
    ckbEnviaNumeroLancECD->SetValueChecked(QStringLiteral("1"));
    ckbEnviaNumeroLancECD->SetValueUnchecked(QStringLiteral("0"));

    // The entry's change history (Ctrl+H), before the exit.
    B_Alteracoes =
        new TSpeedButton(ToolBar1, QStringLiteral("B_Alteracoes"), QStringLiteral("Alte&rações"));
    B_Alteracoes->SetGlyph(TGlyphKind::Find);
    B_Alteracoes->SetHint(QStringLiteral("Quem alterou este histórico, quando e o quê (Ctrl+H)"));
    B_Alteracoes->SetShowHint(true);
    B_Alteracoes->stackUnder(Template_Separator2);
    B_Alteracoes->OnClick = [this](QObject* s) { B_AlteracoesClick(s); };
    Alteracoes1 = PopupMenu1->Add(QStringLiteral("Alteracoes1"), QStringLiteral("Alte&rações"),
                                  Qt::CTRL | Qt::Key_H);
    Alteracoes1->OnClick = [this](QObject*) { B_Alteracoes->Click(); };
    for (const char* name : {"B_Alteracoes", "Alteracoes1"})
        siLang_CF_HistoricoDetalhe->AddCaption(
            QString::fromLatin1(name), QStringLiteral("Alte&rações"),
            QStringLiteral("Modifica&ciones"), QStringLiteral("C&hanges"));
    siLang_CF_HistoricoDetalhe->AddHint(
        QStringLiteral("B_Alteracoes"),
        QStringLiteral("Quem alterou este histórico, quando e o quê (Ctrl+H)"),
        QStringLiteral("Quién modificó este histórico, cuándo y qué (Ctrl+H)"),
        QStringLiteral("Who changed this entry, when and what (Ctrl+H)"));

    setTabOrder(DBEdit20, DBEdit1);
    setTabOrder(DBEdit1, DBEdit2);
    setTabOrder(DBEdit2, ckbEnviaNumeroLancECD);
}

void TF_HistoricoDetalhe::FormShow(QObject* sender) {
    FirstTabField = DBEdit20;
    TF_DetailGrid5::FormShow(sender);
}

void TF_HistoricoDetalhe::DBEdit2Exit(QObject*) {
    if (!Editando(MainTable)) return;
    const QString codigo = QString::number(
        MainTable->FieldByName(QStringLiteral("CODIGO_HISTORICO_ESTORNO"))->AsFloat(), 'f', 0);
    const QString tabela = QStringLiteral("QUIRA_FIS.HISTORICO");
    const QString chave = QStringLiteral("codigo_historico");
    MainTable->FieldByName(QStringLiteral("DESCRICAO_ESTORNO"))
        ->SetValue(BuscaValor(tabela, QStringLiteral("descricao"), chave, {}, codigo));
    MainTable->FieldByName(QStringLiteral("ID_HISTORICO_ESTORNO"))
        ->SetValue(BuscaValor(tabela, QStringLiteral("id_historico"), chave, {}, codigo));
}

void TF_HistoricoDetalhe::SpeedButton8Click(QObject*) {
    if (!Editando(MainTable)) return;
    DBEdit2->setFocus(Qt::OtherFocusReason);
    // The entry's own code is left out of the list; an empty code leaves out nothing. The
    // code reaches the statement only as a number.
    QString sql =
        QStringLiteral("SELECT codigo_historico \"Código\",descricao \"Descrição\", tipo \"Tipo\" "
                       "FROM QUIRA_FIS.HISTORICO");
    TField* proprio = MainTable->FieldByName(QStringLiteral("Código"));
    qint64 codigoProprio = 0;
    if (!proprio->IsNull() &&
        FormatSettings::TryStrToInt64(proprio->AsString().trimmed(), codigoProprio))
        sql += QStringLiteral(" WHERE CODIGO_HISTORICO <> ") + QString::number(codigoProprio);
    const QVariant codigo = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgWordSearch, QString());
    if (codigo.isNull()) return;
    MainTable->FieldByName(QStringLiteral("CODIGO_HISTORICO_ESTORNO"))->SetValue(codigo);
    DBEdit2Exit(SpeedButton8);
}

void TF_HistoricoDetalhe::FormActivate(QObject* sender) {
    TF_DetailGrid5::FormActivate(sender);
    // Reading the history changes nothing: it stays at hand in the read-only dialog too.
    B_Alteracoes->SetEnabled(true);
    Alteracoes1->SetEnabled(true);
}

void TF_HistoricoDetalhe::B_AlteracoesClick(QObject*) {
    // An entry not saved yet has no history.
    if (!MainTable || MainTable->State() == TDataSetState::dsInsert) return;
    auto* register_ = qobject_cast<TF_Historico*>(parentWidget());
    if (!register_) return;
    register_->MostraAlteracoes(this,
                                MainTable->FieldByName(QStringLiteral("ID_HISTORICO"))->OldValue());
}
