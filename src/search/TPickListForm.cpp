/*
 * Runs a dialog that lists the rows of a caller's statement and hands back one value from the
 * chosen row. Prepare comes first: it wraps the statement in an outer SELECT with marker lines for
 * filter and ordering, opens it and sets up the panel. PickValue then shows the dialog and closes
 * the query. In between, a search or a title click rewrites part of the same statement text and
 * reopens it, so the query's SQL is the state they share. Menu items, Enter and double clicks go
 * through the buttons, which keeps each action in one handler.
 */
#include "TPickListForm.h"

#include "NoRowsLabel.h"
#include "QueryMarkers.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/sql/SqlLexer.h"
#include "platform/ui/controls/TComboBox.h"
#include "platform/ui/controls/TEdit.h"
#include "platform/ui/controls/THourglass.h"
#include "platform/ui/controls/TMenuItem.h"
#include "platform/ui/controls/TPanel.h"
#include "platform/ui/controls/TPopupMenu.h"
#include "platform/ui/controls/TRadioButton.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/controls/TToolBar.h"
#include "platform/ui/forms/ToolbarFrame.h"
#include "platform/ui/grid/TDBGrid.h"

#include <memory>

// SearchButton() is pure virtual here and the derived class creates its button only after this
// constructor, so nothing in the body may call it. The handlers set below reach it later, when an
// event arrives.
TPickListForm::TPickListForm(QWidget* owner, const QString& name, const QStringList& operators,
                             const QString& searchCaption)
    : TForm(owner) {
    setObjectName(name);
    SetCaption(QStringLiteral("Pesquisa "));
    SetBorderIcons(TBorderIcon::biSystemMenu);

    Query = new TQuery(this);
    Query->setObjectName(QStringLiteral("Query"));
    Query->SetDatabaseName(QStringLiteral("Data_Base"));
    DataSource1 = new TDataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Query);

    const TToolbarFrame frame = CreateToolbarFrame(this, "ToolBar2");
    Panel_ToolBar = frame.Panel;
    B_OK = new TSpeedButton(frame.ToolBar, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_OK->SetGlyph(TGlyphKind::Ok);
    B_OK->OnClick = [this](QObject* s) { B_OKClick(s); };
    B_Cancela =
        new TSpeedButton(frame.ToolBar, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    B_Cancela->SetGlyph(TGlyphKind::Cancel);
    B_Cancela->OnClick = [this](QObject* s) { B_CancelaClick(s); };

    Panel1 = new TPanel(this, QStringLiteral("Panel1"));
    Panel1->SetAlign(TAlign::alTop);
    ComboBox1 = new TComboBox(Panel1, QStringLiteral("ComboBox1"));
    ComboBox2 = new TComboBox(Panel1, QStringLiteral("ComboBox2"));
    ComboBox2->SetItems(operators);
    Word_Search = new TEdit(Panel1, QStringLiteral("Word_Search"));
    Word_Search->OnKeyDown = [this](QObject* s, int& key, Qt::KeyboardModifiers shift) {
        Word_SearchKeyDown(s, key, shift);
    };
    RadioMaiuscula =
        new TRadioButton(Panel1, QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"));
    // Starts in the same mode that CaseMode falls back to.
    RadioMaiuscula->SetChecked(true);
    RadioMinuscula =
        new TRadioButton(Panel1, QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"));
    RadioIdentico =
        new TRadioButton(Panel1, QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"));

    lblNenhumRegistro = new TNoRowsLabel(this);
    DBGrid1 = new TDBGrid(this, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(TAlign::alClient);
    DBGrid1->SetReadOnly(true);
    // This is a copy of the title font, so the bold setting reaches the grid only through
    // SetTitleFont.
    QFont bold = DBGrid1->TitleFont();
    bold.setBold(true);
    DBGrid1->SetTitleFont(bold);
    DBGrid1->SetDataSource(DataSource1);
    DBGrid1->OnDblClick = [this](QObject* s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn* c) { DBGrid1TitleClick(c); };

    PopupMenu1 = new TPopupMenu(this, QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->Add(QStringLiteral("Pesquisar1"), searchCaption, Qt::Key_F3);
    Pesquisar1->OnClick = [this](QObject* s) { Pesquisar1Click(s); };
    PopupMenu1->Add(QStringLiteral("N1"), QStringLiteral("-"));
    OK1 = PopupMenu1->Add(QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Return);
    OK1->OnClick = [this](QObject* s) { OK1Click(s); };
    Cancela1 =
        PopupMenu1->Add(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), Qt::Key_Escape);
    Cancela1->OnClick = [this](QObject* s) { Cancela1Click(s); };
    SetPopupMenu(PopupMenu1);
    DBGrid1->SetPopupMenu(PopupMenu1);

    // Enter means searching in this menu and confirming in PopupMenu1, which is why Localizar1 is
    // not simply another item there.
    PopupMenu2 = new TPopupMenu(this, QStringLiteral("PopupMenu2"));
    Localizar1 =
        PopupMenu2->Add(QStringLiteral("Localizar1"), QStringLiteral("Localizar"), Qt::Key_Return);
    Localizar1->OnClick = [this](QObject* s) { Localizar1Click(s); };
}

// PickValue reads the current row only when the dialog ends with mrOk; any other result gives a
// null value.
void TPickListForm::B_OKClick(QObject*) {
    SetModalResult(mrOk);
}
void TPickListForm::B_CancelaClick(QObject*) {
    SetModalResult(mrCancel);
}
void TPickListForm::DBGrid1DblClick(QObject*) {
    B_OK->Click();
}
void TPickListForm::OK1Click(QObject*) {
    B_OK->Click();
}
void TPickListForm::Cancela1Click(QObject*) {
    B_Cancela->Click();
}
void TPickListForm::Pesquisar1Click(QObject*) {
    SearchButton()->Click();
}
// The label tells how the search ended: RunSearch leaves it hidden when rows came back, and then
// the focus goes to the grid so that a row can be picked at once.
void TPickListForm::Localizar1Click(QObject*) {
    SearchButton()->Click();
    // Nothing found: the user corrects the text where it was typed.
    if (isVisible())
        SetActiveControl(lblNenhumRegistro->isHidden() ? static_cast<QWidget*>(DBGrid1)
                                                       : Word_Search);
}

// Qt gives the main Enter key and the keypad's one different codes, so both are tested.
void TPickListForm::Word_SearchKeyDown(QObject*, int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) SearchButton()->Click();
}

void TPickListForm::DBGrid1TitleClick(TColumn* column) {
    THourglass wait;
    SearchStatement::PutOrderBy(Query->SQL(), column->FieldName());
    Query->Open();
}

// Upper case is the answer whenever neither of the other two buttons is checked, so a panel with
// no choice made still gets a valid mode.
SearchStatement::TCaseMode TPickListForm::CaseMode() const {
    if (RadioMinuscula->Checked()) return SearchStatement::TCaseMode::Lower;
    if (RadioIdentico->Checked()) return SearchStatement::TCaseMode::Exact;
    return SearchStatement::TCaseMode::Upper;
}

void TPickListForm::RunSearch() {
    THourglass wait;
    // The column's type is asked for before the statement text changes, while the query still
    // stands as it was last opened.
    const bool isDate = SearchStatement::IsDateColumn(*Query, ComboBox1->Text());
    SearchStatement::PutWhereLine(
        Query->SQL(), SearchStatement::WhereLine(ComboBox1->Text(), ComboBox2->Text(),
                                                 Word_Search->Text(), CaseMode(), isDate));
    // Hidden before the query opens, so that an error in Open does not leave the message of an
    // earlier search on the screen.
    lblNenhumRegistro->Show(false);
    Query->Open();
    lblNenhumRegistro->Show(Query->IsEmpty());
}

// The caller's statement becomes a subquery, so a filter can be added after it whatever joins or
// conditions it has of its own. It must therefore be valid between parentheses, without a closing
// semicolon. Call this before PickValue, once the derived class has its search button.
void TPickListForm::Prepare(const QString& sql, const QString& orderField, int defaultField,
                            int defaultOperator, bool wordSearch) {
    Query->Close();
    TStringList& text = Query->SQL();
    text.BeginUpdate();
    text.Clear();
    text.Add(QStringLiteral("SELECT * FROM ("));
    text.Add(sql);
    text.Add(QStringLiteral(")"));
    text.Add(QueryMarkers::kWhere);
    text.Add(QueryMarkers::kOrderBy);
    // The whole text is quoted as one identifier, so orderField names a single column and cannot
    // be a list.
    if (!orderField.isEmpty())
        text.Add(QStringLiteral("ORDER BY ") + QuoteIdentifier(orderField.trimmed()));
    text.EndUpdate();
    lblNenhumRegistro->Show(false);
    // Opened before the panel is filled, because the column list comes from the query's fields. An
    // error here leaves the panel as it was.
    Query->Open();

    SearchButton()->SetVisible(wordSearch);
    Panel1->setVisible(wordSearch);
    Pesquisar1->SetEnabled(wordSearch);
    WordSearchFlag = wordSearch;
    if (!wordSearch) return;
    ComboBox1->SetItems(Query->FieldNames());
    ColumnsListed(defaultField);
    // The caller counts operators from 1 and the list from 0: a defaultOperator of 3 selects index
    // 2.
    ComboBox2->SetItemIndex(defaultOperator - 1);
}

// The unique_ptr serves only as a scope guard: its deleter closes the query and does not free it,
// since the form owns it. A null result can mean a cancelled dialog, an empty list or a NULL in
// the chosen column.
QVariant TPickListForm::PickValue(int resultField) {
    // The query is closed on every way out, an error on the way included.
    std::unique_ptr<TQuery, void (*)(TQuery*)> closer(Query, [](TQuery* q) { q->Close(); });
    if (ShowModal() != mrOk) return {};
    if (Query->IsEmpty()) return {};
    // The return value is built before the guard closes the query, so the row is still there to
    // read. A resultField of 1 reads Fields(0).
    return Query->Fields(resultField - 1)->Value();
}
