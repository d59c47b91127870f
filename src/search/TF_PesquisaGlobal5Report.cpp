/*
 * Searches a caller's statement and returns values as a list of strings, from one row or from the
 * rows marked in a check-box column. The caller fills parametrosPesquisa and calls Open, which
 * opens the wrapped statement, binds its fields to a fixed set of grid columns by position and
 * runs the dialog; showing it already performs a search. B_LocalizaClick rebuilds the statement
 * with its conditions and confirms when a single row is left. CollectResults reads the answer
 * while the query is still open. The parameters are cleared when a call ends, so they must be
 * filled again before the next one.
 */
#include "TF_PesquisaGlobal5Report.h"

#include "NoRowsLabel.h"
#include "QueryMarkers.h"
#include "platform/base/Exception.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/db/sql/SqlLexer.h"
#include "platform/ui/controls/TCheckBox.h"
#include "platform/ui/controls/TComboBox.h"
#include "platform/ui/controls/TEdit.h"
#include "platform/ui/controls/THourglass.h"
#include "platform/ui/controls/TMenuItem.h"
#include "platform/ui/controls/TPanel.h"
#include "platform/ui/controls/TPopupMenu.h"
#include "platform/ui/controls/TRadioButton.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/controls/TToolBar.h"
#include "platform/ui/dialogs/TMessageDialog.h"
#include "platform/ui/forms/ToolbarFrame.h"
#include "platform/ui/grid/TcxGrid.h"
#include "platform/ui/grid/TcxGridDBTableView.h"

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

// DefaultOperator is a 1-based position in this list, so 1 is Iniciado and 4 is the equals sign.
// The chosen text also goes to WhereLine as it stands, so renaming an entry affects the search
// too.
const QStringList kOperators = {
    QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
    QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
    QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};

// Check box (0), nine data columns (1 to 9), the hidden flag column (10).
constexpr int kFlagColumn = 10;

TSpeedButton* PictureButton(QWidget* parent, const QString& name, TGlyphKind glyph,
                            const QString& hint) {
    auto* b = new TSpeedButton(parent, name);
    b->SetGlyph(glyph);
    b->SetHint(hint);
    b->SetShowHint(true);
    b->SetLayout(TSpeedButton::TLayout::blGlyphLeft);
    return b;
}

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    SetCaption(QStringLiteral("Pesquisa "));
    SetBorderIcons(TBorderIcon::biSystemMenu);
    SetClientSize(526, 380);

    // Marks are edited in the query's cache only; the update object is never applied.
    Query = new TQuery(this);
    Query->setObjectName(QStringLiteral("Query"));
    Query->SetDatabaseName(QStringLiteral("Data_Base"));
    Query->SetCachedUpdates(true);
    UPD_Query = new TUpdateSQL(this);
    UPD_Query->setObjectName(QStringLiteral("UPD_Query"));
    Query->SetUpdateObject(UPD_Query);
    DataSource1 = new TDataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Query);

    const TToolbarFrame frame = CreateToolbarFrame(this, "ToolBar2");
    B_OK = new TSpeedButton(frame.ToolBar, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_OK->SetGlyph(TGlyphKind::Ok);
    B_OK->OnClick = [this](QObject* s) { B_OKClick(s); };
    B_Cancela =
        new TSpeedButton(frame.ToolBar, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    B_Cancela->SetGlyph(TGlyphKind::Cancel);
    B_Cancela->OnClick = [this](QObject* s) { B_CancelaClick(s); };
    B_Localiza =
        new TSpeedButton(frame.ToolBar, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"));
    B_Localiza->SetGlyph(TGlyphKind::Find);
    B_Localiza->SetHint(QStringLiteral("Localiza um registro"));
    B_Localiza->SetShowHint(true);
    B_Localiza->SetEnabled(false);
    B_Localiza->OnClick = [this](QObject* s) { B_LocalizaClick(s); };

    Panel1 = new TPanel(this, QStringLiteral("Panel1"));
    Panel1->SetAlign(TAlign::alTop);
    Panel1->setFixedHeight(54);
    ComboBox1 = new TComboBox(Panel1, QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(6, 4, 230, 22);
    ComboBox2 = new TComboBox(Panel1, QStringLiteral("ComboBox2"));
    ComboBox2->SetItems(kOperators);
    ComboBox2->setGeometry(242, 4, 150, 22);
    Word_Search = new TEdit(Panel1, QStringLiteral("Word_Search"));
    Word_Search->setGeometry(6, 29, 386, 21);
    Word_Search->OnChange = [this](QObject* s) { Word_SearchChange(s); };
    Word_Search->OnKeyDown = [this](QObject* s, int& key, Qt::KeyboardModifiers shift) {
        Word_SearchKeyDown(s, key, shift);
    };
    Panel3 = new TPanel(Panel1, QStringLiteral("Panel3"));
    Panel3->setGeometry(400, 0, 126, 54);
    RadioMaiuscula =
        new TRadioButton(Panel3, QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"));
    RadioMaiuscula->setGeometry(6, 2, 116, 17);
    RadioMaiuscula->SetChecked(true);
    RadioMinuscula =
        new TRadioButton(Panel3, QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"));
    RadioMinuscula->setGeometry(6, 19, 116, 17);
    RadioIdentico =
        new TRadioButton(Panel3, QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"));
    RadioIdentico->setGeometry(6, 36, 116, 17);

    pnlAtivo = new TPanel(this, QStringLiteral("pnlAtivo"));
    pnlAtivo->SetAlign(TAlign::alTop);
    pnlAtivo->setFixedHeight(24);
    chkAtivos = new TCheckBox(pnlAtivo, QStringLiteral("chkAtivos"), QStringLiteral("Ativos"));
    chkAtivos->setGeometry(8, 3, 90, 18);
    // Set before OnClick is assigned, so that the constructor does not start a search with no grid
    // and no statement yet.
    chkAtivos->SetChecked(true);
    chkAtivos->OnClick = [this](QObject* s) { chkAtivosClick(s); };
    chkInativos =
        new TCheckBox(pnlAtivo, QStringLiteral("chkInativos"), QStringLiteral("Inativos"));
    chkInativos->setGeometry(104, 3, 90, 18);
    chkInativos->OnClick = [this](QObject* s) { chkInativosClick(s); };

    pnlMultiplasSelecao = new TPanel(this, QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->SetAlign(TAlign::alBottom);
    pnlMultiplasSelecao->setFixedHeight(32);
    b_SelecionarTodos = PictureButton(pnlMultiplasSelecao, QStringLiteral("b_SelecionarTodos"),
                                      TGlyphKind::SelectAll, QStringLiteral("Selecionar Todos"));
    b_SelecionarTodos->setGeometry(6, 3, 34, 26);
    b_SelecionarTodos->OnClick = [this](QObject* s) { b_SelecionarTodosClick(s); };
    b_DesmarcarTodos = PictureButton(pnlMultiplasSelecao, QStringLiteral("b_DesmarcarTodos"),
                                     TGlyphKind::SelectNone, QStringLiteral("Desmarcar Todos"));
    b_DesmarcarTodos->setGeometry(42, 3, 34, 26);
    b_DesmarcarTodos->OnClick = [this](QObject* s) { b_DesmarcarTodosClick(s); };
    b_InverterSelecao = PictureButton(pnlMultiplasSelecao, QStringLiteral("b_InverterSelecao"),
                                      TGlyphKind::SelectInvert, QStringLiteral("Inverter Seleção"));
    b_InverterSelecao->setGeometry(78, 3, 34, 26);
    b_InverterSelecao->OnClick = [this](QObject* s) { b_InverterSelecaoClick(s); };

    lblNenhumRegistro = new TNoRowsLabel(this);
    cxGrid1 = new TcxGrid(this, QStringLiteral("cxGrid1"));
    cxGrid1->SetAlign(TAlign::alClient);
    cxGrid1DBTableView1 = new TcxGridDBTableView(cxGrid1, QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->DataController()->SetDataSource(DataSource1);
    cxGrid1DBTableView1->OptionsView().SetGroupByBox(false);
    cxGrid1DBTableView1->OptionsView().SetColumnAutoWidth(true);
    // Rows keep the statement's order: a title click sorts nothing here.
    cxGrid1DBTableView1->OptionsCustomize().ColumnSorting = false;
    grdColunSelecionado = cxGrid1DBTableView1->CreateColumn(QStringLiteral("grdColunSelecionado"));
    grdColunSelecionado->SetPropertiesKind(TcxEditKind::ekCheckBox);
    grdColunSelecionado->SetWidth(41);
    columns_ << grdColunSelecionado;
    // The number in the name is one ahead of the position: Column2 is columns_[1] and Column10 is
    // columns_[9]. Open binds fields through the positions, not the names.
    for (int i = 2; i <= 10; ++i) {
        TcxGridDBColumn* c =
            cxGrid1DBTableView1->CreateColumn(QStringLiteral("cxGrid1DBTableView1Column%1").arg(i));
        c->SetReadOnly(true);
        c->SetHeaderAlignmentHorz(TAlignment::taCenter);
        if (i == 2) c->SetMinWidth(50);
        columns_ << c;
    }
    grdAtivo = cxGrid1DBTableView1->CreateColumn(QStringLiteral("grdAtivo"));
    grdAtivo->SetVisible(false);
    grdAtivo->SetReadOnly(true);
    // Has to be appended last: with the check box at 0 and the loop filling 1 to 9, it lands on
    // kFlagColumn, 10.
    columns_ << grdAtivo;
    cxGrid1DBTableView1->OnDblClick = [this](QObject* s) { cxGrid1DBTableView1DblClick(s); };
    cxGrid1DBTableView1->OnCustomDrawCell = [this](TcxGridTableView* v, TcxCanvas& c,
                                                   TcxGridTableDataCellViewInfo& i, bool& d) {
        cxGrid1DBTableView1CustomDrawCell(v, c, i, d);
    };

    PopupMenu1 = new TPopupMenu(this, QStringLiteral("PopupMenu1"));
    Pesquisar1 =
        PopupMenu1->Add(QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"), Qt::Key_F3);
    Pesquisar1->OnClick = [this](QObject* s) { Pesquisar1Click(s); };
    PopupMenu1->Add(QStringLiteral("N1"), QStringLiteral("-"));
    OK1 = PopupMenu1->Add(QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Return);
    OK1->OnClick = [this](QObject* s) { OK1Click(s); };
    Cancela1 =
        PopupMenu1->Add(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), Qt::Key_Escape);
    Cancela1->OnClick = [this](QObject* s) { Cancela1Click(s); };
    SetPopupMenu(PopupMenu1);
    PopupMenu2 = new TPopupMenu(this, QStringLiteral("PopupMenu2"));
    Localizar1 =
        PopupMenu2->Add(QStringLiteral("Localizar1"), QStringLiteral("Localizar"), Qt::Key_Return);
    Localizar1->OnClick = [this](QObject* s) { Localizar1Click(s); };
    TPopupMenu::Attach(Word_Search, PopupMenu2);

    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    OnCloseQuery = [this](QObject* s, bool& canClose) { FormCloseQuery(s, canClose); };
}

// Positions are those of columns_, with the check box at 0. An index outside the list gives null,
// so the caller has to test the result.
TcxGridDBColumn* TF_PesquisaGlobal5Report::GridColumn(int index) const {
    return index >= 0 && index < columns_.size() ? columns_[index] : nullptr;
}

void TF_PesquisaGlobal5Report::LimpaParametros() {
    parametrosPesquisa = TParametrosPesquisa();
}

void TF_PesquisaGlobal5Report::FormCreate(QObject*) {
    LimpaParametros();
}

// On OK the parameters must outlive the closing, since CollectResults still needs ResultField and
// the selection mode; Open clears them afterwards. Any other way of closing clears them here.
void TF_PesquisaGlobal5Report::FormCloseQuery(QObject*, bool&) {
    if (ModalResult() != mrOk) LimpaParametros();
}

// Writes the whole statement anew and opens it without conditions. The caller's SQL becomes a
// derived table T, so later clauses can name its result columns whatever joins or expressions it
// holds. The marker lines hold the places for WHERE and ORDER BY. Starting from a cleared text
// also drops the previous search's WHERE line and flag condition, which would otherwise pile up.
void TF_PesquisaGlobal5Report::MontaConsulta() {
    Query->Close();
    TStringList& sql = Query->SQL();
    sql.BeginUpdate();
    sql.Clear();
    sql.Add(QStringLiteral("SELECT T.*  FROM ("));
    sql.Add(parametrosPesquisa.Sql);
    sql.Add(QStringLiteral(") T "));
    sql.Add(QueryMarkers::kWhere);
    sql.Add(QueryMarkers::kOrderBy);
    sql.EndUpdate();
    Query->Open();
}

// isHidden tells whether the strip itself was hidden. isVisible would also be false while the form
// is not on screen, and Open asks before ShowModal.
bool TF_PesquisaGlobal5Report::ActiveStripShown() const {
    return !pnlAtivo->isHidden();
}

// Returns null when the user cancels or an exception comes before the list exists; an OK gives a
// list, which may be empty.
std::unique_ptr<TStringList> TF_PesquisaGlobal5Report::Open() {
    std::unique_ptr<TStringList> result;
    TParametrosPesquisa& p = parametrosPesquisa;
    const bool multi = p.utilizaMultiplasSelecao;
    try {
        pnlMultiplasSelecao->setVisible(multi);
        grdColunSelecionado->SetVisible(multi);
        // Drops the bindings of the previous call, the flag column's included, before another
        // statement opens: the old fields need not exist in the new one.
        for (TcxGridDBColumn* c : columns_)
            c->SetFieldName(QString());
        MontaConsulta();
        // Only a result column named ATIVO makes the strip: the word itself is everyday
        // accounting vocabulary (a literal, a column INATIVO, a table ATIVO_FIXO).
        if (p.nomeCampoAtivo.isEmpty())
            for (const QString& name : Query->FieldNames())
                if (name.toUpper() == QLatin1String("ATIVO"))
                    p.nomeCampoAtivo = QStringLiteral("ATIVO");
        pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());
        if (ActiveStripShown()) grdAtivo->SetFieldName(p.nomeCampoAtivo);

        B_Localiza->SetVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->SetEnabled(true);

        // Columns by position: in multi-selection mode SEL is column 0.
        const QStringList names = Query->FieldNames();
        ComboBox1->SetItems(names);
        int flagEntry = -1;
        selField_ = -1;
        for (int i = 0; i < names.size(); ++i) {
            const QString upper = names[i].toUpper();
            // The field name is upper-cased but nomeCampoAtivo is not, so a caller who sets it
            // must write it in capitals.
            if (upper == p.nomeCampoAtivo) flagEntry = i;
            if (multi && upper == QLatin1String("SEL")) selField_ = i;
            // Without multi-selection the check-box column stays unbound and fields start at grid
            // column 1: field 0 goes to column 1, field 8 to column 9. With it, field 0 goes to
            // column 0 and field 9 to column 9. Column 10 is accepted only for the flag; any other
            // field there raises the exception, which ends in the catch below and gives the caller
            // null.
            const int column = multi ? i : i + 1;
            // Data columns end before the flag column, which only the flag may take.
            if (column > kFlagColumn || (column == kFlagColumn && upper != p.nomeCampoAtivo))
                throw Exception(QStringLiteral("A pesquisa mostra no máximo %1 colunas")
                                    .arg(multi ? kFlagColumn : kFlagColumn - 1));
            columns_[column]->SetFieldName(names[i]);
        }
        // The flag goes by its index, which is still right here; SEL is later looked up by its
        // text because this removal may have shifted it.
        if (flagEntry >= 0) ComboBox1->removeItem(flagEntry);
        // Every bound column shows, whatever an earlier call hid; the rest is hidden.
        const int shown = ComboBox1->count() + (multi ? 0 : 1);
        for (int i = 1; i < kFlagColumn; ++i)
            columns_[i]->SetVisible(i < shown);
        grdAtivo->SetVisible(false);
        if (multi) grdColunSelecionado->SetCaption(QString());
        if (ComboBox1->count() > 3) {
            cxGrid1DBTableView1->OptionsView().SetColumnAutoWidth(false);
            cxGrid1DBTableView1->ApplyBestFit();
        } else {
            cxGrid1DBTableView1->OptionsView().SetColumnAutoWidth(true);
        }
        if (selField_ >= 0) ComboBox1->removeItem(ComboBox1->findText(names[selField_]));
        // DefaultField is a 1-based position among the entries left after both removals. With SEL,
        // CODIGO and NOME in multi-selection mode, 2 gives index 1, which is NOME.
        ComboBox1->SetItemIndex(p.DefaultField - 1);
        ComboBox2->SetItemIndex(p.DefaultOperator - 1);
        wordSearch_ = true;

        if (ShowModal() == mrOk) {
            result = std::make_unique<TStringList>();
            // Has to come before the parameters are cleared and the query closed: it reads both,
            // and the marks live only in the open query.
            CollectResults(*result);
            LimpaParametros();
        }
        Query->Close();
    } catch (...) {
        // Reported to nobody: the caller gets none (or the list as far as it came).
        LimpaParametros();
        Query->Close();
    }
    return result;
}

void TF_PesquisaGlobal5Report::CollectResults(TStringList& result) {
    const TParametrosPesquisa& p = parametrosPesquisa;
    if (!p.utilizaMultiplasSelecao) {
        // Nothing is picked from an empty list.
        if (!Query->IsEmpty()) result.Add(Query->Fields(p.ResultField - 1)->AsString());
        return;
    }
    // No subtraction here: SEL is field 0, so a ResultField of 1 means Fields(1), the first data
    // column. Without multi-selection the same 1 means Fields(0).
    TField* value = Query->Fields(p.ResultField);
    // A lone row counts as chosen even without a mark, since B_LocalizaClick confirms the dialog
    // before the user could set one.
    if (SearchStatement::CountUpToTwo(*Query) == 1) {
        result.Add(value->AsString());
        return;
    }
    TField* sel = selField_ >= 0 ? Query->Fields(selField_) : nullptr;
    for (Query->First(); !Query->Eof(); Query->Next())
        if (sel && sel->AsInteger() == 1) result.Add(value->AsString());
}

void TF_PesquisaGlobal5Report::FormShow(QObject*) {
    if (wordSearch_) {
        SetActiveControl(Word_Search);
        Word_Search->selectAll();
    } else {
        SetActiveControl(cxGrid1DBTableView1);
    }
    // Both boxes are set without their handlers, then the show searches once: set one at
    // a time with them, a moment with both off would complain to the user.
    {
        TNotifyEvent ativos, inativos;
        std::swap(ativos, chkAtivos->OnClick);
        std::swap(inativos, chkInativos->OnClick);
        chkInativos->SetChecked(false);
        chkAtivos->SetChecked(true);
        std::swap(ativos, chkAtivos->OnClick);
        std::swap(inativos, chkInativos->OnClick);
    }
    // Called directly, because the button is disabled while the search box is empty. When this
    // first search leaves a single row, the dialog is confirmed right here.
    B_LocalizaClick(this);
}

SearchStatement::TCaseMode TF_PesquisaGlobal5Report::CaseMode() const {
    if (RadioMinuscula->Checked()) return SearchStatement::TCaseMode::Lower;
    if (RadioIdentico->Checked()) return SearchStatement::TCaseMode::Exact;
    return SearchStatement::TCaseMode::Upper;
}

// With both boxes off the search stops before the query is touched, so the rows of the last search
// stay in the grid.
void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject*) {
    const bool strip = ActiveStripShown();
    if (strip && !chkAtivos->Checked() && !chkInativos->Checked()) {
        MessageDlg(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                   TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
        return;
    }
    // The query opens twice per search: first the plain statement, on which IsDateColumn is asked
    // about the chosen field, then the finished text with its conditions.
    MontaConsulta();
    lblNenhumRegistro->Show(false);
    {
        THourglass wait;
        TStringList& sql = Query->SQL();
        const bool isDate = SearchStatement::IsDateColumn(*Query, ComboBox1->Text());
        SearchStatement::PutWhereLine(
            sql, SearchStatement::WhereLine(ComboBox1->Text(), ComboBox2->Text(),
                                            Word_Search->Text(), CaseMode(), isDate));
        // After the ORDER BY marker, a comment, the line still continues the WHERE clause.
        if (strip) {
            // Each condition starts with AND and so depends on the WHERE line put in above. A row
            // whose flag is NULL meets neither = 1 nor = 0 and appears only with both boxes
            // checked, when no condition is added.
            const QString flag = QuoteIdentifier(parametrosPesquisa.nomeCampoAtivo);
            if (chkAtivos->Checked() && !chkInativos->Checked())
                sql.Add(QStringLiteral(" AND ") + flag + QStringLiteral(" = 1 "));
            else if (chkInativos->Checked() && !chkAtivos->Checked())
                sql.Add(QStringLiteral(" AND ") + flag + QStringLiteral(" = 0 "));
            else
                sql.Add(QString());
        }
        Query->Close();
        Query->Open();
    }
    lblNenhumRegistro->Show(Query->IsEmpty());
    // This also follows a search started by a check box, so ticking one can close the dialog. With
    // no rows it stays open under the label.
    if (SearchStatement::CountUpToTwo(*Query) == 1) B_OK->Click();
}

void TF_PesquisaGlobal5Report::B_OKClick(QObject*) {
    SetModalResult(mrOk);
}
void TF_PesquisaGlobal5Report::B_CancelaClick(QObject*) {
    SetModalResult(mrCancel);
}
void TF_PesquisaGlobal5Report::Pesquisar1Click(QObject*) {
    B_Localiza->Click();
}
void TF_PesquisaGlobal5Report::OK1Click(QObject*) {
    B_OK->Click();
}
void TF_PesquisaGlobal5Report::Cancela1Click(QObject*) {
    B_Cancela->Click();
}
void TF_PesquisaGlobal5Report::Localizar1Click(QObject*) {
    B_Localiza->Click();
    // Nothing found: the user corrects the text where it was typed.
    if (isVisible())
        SetActiveControl(lblNenhumRegistro->isHidden() ? static_cast<QWidget*>(cxGrid1DBTableView1)
                                                       : Word_Search);
}
void TF_PesquisaGlobal5Report::Word_SearchChange(QObject*) {
    B_Localiza->SetEnabled(!Word_Search->Text().isEmpty());
}
void TF_PesquisaGlobal5Report::Word_SearchKeyDown(QObject*, int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) B_Localiza->Click();
}
void TF_PesquisaGlobal5Report::chkAtivosClick(QObject*) {
    B_LocalizaClick(chkAtivos);
}
void TF_PesquisaGlobal5Report::chkInativosClick(QObject*) {
    B_LocalizaClick(chkInativos);
}

// Walks every row of the current result and writes SEL in each. Invert turns a non-zero value into
// 0 and 0 into 1, so 1, 0, 1 becomes 0, 1, 0. A closed or empty query, or one without a bound SEL
// column, is left alone.
void TF_PesquisaGlobal5Report::MarkRows(TMark mark) {
    if (!Query->Active() || Query->IsEmpty() || selField_ < 0) return;
    const TBookmark current = Query->GetBookmark();
    TField* sel = Query->Fields(selField_);
    // Keeps the grid from following the cursor row by row. Each way out must enable the controls
    // again, the exception's too, or the grid would stop showing changes.
    Query->DisableControls();
    try {
        for (Query->First(); !Query->Eof(); Query->Next()) {
            Query->Edit();
            if (mark == TMark::All)
                sel->SetValue(1);
            else if (mark == TMark::None)
                sel->SetValue(0);
            else
                sel->SetValue(sel->AsInteger() != 0 ? 0 : 1);
            Query->Post();
        }
    } catch (...) {
        Query->EnableControls();
        throw;
    }
    Query->GotoBookmark(current);
    Query->EnableControls();
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(QObject*) {
    MarkRows(TMark::All);
}
void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(QObject*) {
    MarkRows(TMark::None);
}
void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(QObject*) {
    MarkRows(TMark::Invert);
}

// A double click marks the row before confirming, so it joins those already marked; without the
// mark CollectResults would skip it whenever the result has two or more rows.
void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick(QObject*) {
    if (!Query->Active() || Query->IsEmpty()) return;
    if (parametrosPesquisa.utilizaMultiplasSelecao && selField_ >= 0) {
        Query->Edit();
        Query->Fields(selField_)->SetValue(1);
        Query->Post();
    }
    B_OK->Click();
}

// Selection wins over the flag: a selected inactive row is white on dark blue, not red, because of
// the early return. Otherwise the text of the hidden flag column decides, and anything but 1, an
// empty text included, is drawn red. That column must therefore stay bound although it is not
// shown.
void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(
    TcxGridTableView*, TcxCanvas& canvas, TcxGridTableDataCellViewInfo& viewInfo, bool&) {
    if (viewInfo.Selected()) {
        canvas.FontColor = Qt::white;
        canvas.BrushColor = QColor(10, 36, 106);
        return;
    }
    canvas.FontColor = Qt::black;
    if (ActiveStripShown() &&
        viewInfo.GridRecord.DisplayTexts(grdAtivo->Index()) != QLatin1String("1"))
        canvas.FontColor = Qt::red;
}
