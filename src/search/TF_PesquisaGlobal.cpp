/*
 * Shows the rows of a query in a grid, lets the user narrow them by typed text and returns a value
 * from the chosen row. Open runs the dialog; FormShow opens the query, and B_PesquisaClick runs it
 * again with a new pattern bound by BindSearchValue. On OK, Open copies the current row into
 * Results, which GetResults reads after the query is closed. Clicking a title calls
 * OrdenaPorColuna, which takes the SQL text apart with FindTopLevelClauses and rebuilds it with a
 * new order.
 */
#include "TF_PesquisaGlobal.h"

#include "NoRowsLabel.h"
#include "platform/base/Exception.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/sql/SqlLexer.h"
#include "platform/ui/controls/TEdit.h"
#include "platform/ui/controls/THourglass.h"
#include "platform/ui/controls/TLabel.h"
#include "platform/ui/controls/TMenuItem.h"
#include "platform/ui/controls/TPanel.h"
#include "platform/ui/controls/TPopupMenu.h"
#include "platform/ui/controls/TRadioButton.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/controls/TToolBar.h"
#include "platform/ui/dialogs/TMessageDialog.h"
#include "platform/ui/forms/ToolbarFrame.h"
#include "platform/ui/grid/TDBGrid.h"

#include <memory>

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

namespace {

// Offsets of a statement's own WHERE and ORDER BY keywords (start, and end of the keyword);
// -1 when it has none.
struct TopLevelClauses {
    qsizetype where = -1, whereEnd = -1;
    qsizetype order = -1;
};

// Tracks the bracket depth and looks at keywords only at depth 0, keeping the first of each. In
// "select a from (select b from t where c = 1) order by a" the inner where lies at depth 1, so
// where stays -1 and only order is found.
TopLevelClauses FindTopLevelClauses(const QString& text) {
    TopLevelClauses found;
    const std::vector<TSqlToken> tokens = TokenizeSql(text);
    int depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const TSqlToken& t = tokens[i];
        if (t.IsSymbol(u"(")) ++depth;
        if (t.IsSymbol(u")")) --depth;
        if (depth != 0) continue;
        if (found.where < 0 && t.IsWord(u"where")) {
            found.where = t.position;
            // One past the keyword: a where at 20 ends at 25, and the condition's text is taken
            // from there.
            found.whereEnd = t.position + t.text.size();
        } else if (found.order < 0 && t.IsWord(u"order")) {
            // The word order counts only when by follows it, with trivia tokens between them
            // skipped; otherwise it is some other use of the word.
            size_t next = i + 1;
            while (next < tokens.size() && tokens[next].IsTrivia())
                ++next;
            if (next < tokens.size() && tokens[next].IsWord(u"by")) found.order = t.position;
        }
    }
    return found;
}

} // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    SetCaption(QStringLiteral("Pesquisa "));
    SetBorderIcons(TBorderIcon::biSystemMenu);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(426, 336);

    Query = new TQuery(this);
    Query->setObjectName(QStringLiteral("Query"));
    Query->SetDatabaseName(QStringLiteral("Data_Base"));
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

    Panel1 = new TPanel(this, QStringLiteral("Panel1"));
    Panel1->SetAlign(TAlign::alTop);
    Panel1->setFixedHeight(58);
    Label1 = new TLabel(Panel1, QStringLiteral("Label1"), QStringLiteral("Modo de Pesquisa:"));
    Label1->move(6, 7);
    RadioButton1 =
        new TRadioButton(Panel1, QStringLiteral("RadioButton1"), QStringLiteral("Conteúdo"));
    RadioButton1->setToolTip(
        QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton1->setGeometry(112, 5, 86, 18);
    RadioButton1->SetChecked(true);
    RadioButton2 =
        new TRadioButton(Panel1, QStringLiteral("RadioButton2"), QStringLiteral("Iniciado por"));
    RadioButton2->setToolTip(
        QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton2->setGeometry(200, 5, 100, 18);
    RadioButton3 =
        new TRadioButton(Panel1, QStringLiteral("RadioButton3"), QStringLiteral("Finalizado por"));
    RadioButton3->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    RadioButton3->setGeometry(304, 5, 116, 18);
    Word_Search = new TEdit(Panel1, QStringLiteral("Word_Search"));
    Word_Search->setGeometry(6, 30, 322, 22);
    B_Pesquisa =
        new TSpeedButton(Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"));
    B_Pesquisa->SetGlyph(TGlyphKind::Search);
    B_Pesquisa->SetLayout(TSpeedButton::TLayout::blGlyphLeft);
    B_Pesquisa->setGeometry(334, 28, 86, 26);
    B_Pesquisa->OnClick = [this](QObject* s) { B_PesquisaClick(s); };

    lblNenhumRegistro = new TNoRowsLabel(this);
    DBGrid1 = new TDBGrid(this, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(TAlign::alClient);
    DBGrid1->SetReadOnly(true);
    QFont bold = DBGrid1->TitleFont();
    bold.setBold(true);
    DBGrid1->SetTitleFont(bold);
    DBGrid1->SetDataSource(DataSource1);
    DBGrid1->OnDblClick = [this](QObject* s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn* c) { DBGrid1TitleClick(c); };

    PopupMenu1 = new TPopupMenu(this, QStringLiteral("PopupMenu1"));
    Pesquisar1 =
        PopupMenu1->Add(QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"), Qt::Key_F3);
    Pesquisar1->OnClick = [this](QObject* s) { Pesquisar1Click(s); };
    PopupMenu1->Add(QStringLiteral("N1"), QStringLiteral("-"));
    OK1 = PopupMenu1->Add(QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Return);
    OK1->OnClick = [this](QObject*) { B_OK->Click(); };
    Cancela1 =
        PopupMenu1->Add(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), Qt::Key_Escape);
    Cancela1->OnClick = [this](QObject*) { B_Cancela->Click(); };
    // The grid's menu serves the whole window, so Esc cancels from the search box too.
    SetPopupMenu(PopupMenu1);
    DBGrid1->SetPopupMenu(PopupMenu1);
    // Enter is the shortcut for OK in PopupMenu1; this menu, attached to the search panel, gives
    // the key to the search instead.
    PopupMenu2 = new TPopupMenu(this, QStringLiteral("PopupMenu2"));
    Pesquisar2 =
        PopupMenu2->Add(QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar"), Qt::Key_Return);
    Pesquisar2->OnClick = [this](QObject* s) { Pesquisar2Click(s); };
    TPopupMenu::Attach(Panel1, PopupMenu2);

    OnShow = [this](QObject* s) { FormShow(s); };
}

// Builds the LIKE pattern for the chosen mode: " silva " becomes "%SILVA%", "SILVA%" or "%SILVA".
// The text is in upper case, so the statement must compare an upper-case expression. An empty box
// leaves only wildcards, which match any text that is not null.
QString TF_PesquisaGlobal::SearchValue() const {
    const QString text = Word_Search->Text().toUpper().trimmed();
    if (RadioButton2->Checked()) return text + QLatin1Char('%');
    if (RadioButton3->Checked()) return QLatin1Char('%') + text;
    return QLatin1Char('%') + text + QLatin1Char('%');
}

void TF_PesquisaGlobal::BindSearchValue() {
    // The statement must have a parameter named WordSearch. When the WordSearch flag is off,
    // FormShow skips this call, disables the menu item and hides the panel with the search button.
    Query->ParamByName(QStringLiteral("WordSearch")).SetAsString(SearchValue());
}

void TF_PesquisaGlobal::FormShow(QObject*) {
    Pesquisar1->SetEnabled(WordSearch);
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    if (WordSearch) {
        SetActiveControl(Word_Search);
        // The box has just been cleared, so only wildcards are bound and the first list is not
        // narrowed by text from an earlier use.
        BindSearchValue();
    } else {
        SetActiveControl(DBGrid1);
    }
    // No search has been made yet, so even an empty first list shows no message.
    lblNenhumRegistro->Show(false);
    Query->Close();
    Query->Open();
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject*) {
    BindSearchValue();
    lblNenhumRegistro->Show(false);
    // Closing first makes Open run the statement again with the newly bound value.
    Query->Close();
    Query->Open();
    lblNenhumRegistro->Show(Query->IsEmpty());
}

void TF_PesquisaGlobal::B_OKClick(QObject*) {
    SetModalResult(mrOk);
}
void TF_PesquisaGlobal::B_CancelaClick(QObject*) {
    SetModalResult(mrCancel);
}
void TF_PesquisaGlobal::DBGrid1DblClick(QObject*) {
    B_OK->Click();
}
void TF_PesquisaGlobal::Pesquisar1Click(QObject*) {
    B_Pesquisa->Click();
}
// The search has to be finished before the focus is chosen, because the label's state tells
// whether it found anything.
void TF_PesquisaGlobal::Pesquisar2Click(QObject*) {
    B_Pesquisa->Click();
    // Nothing found: the user corrects the text where it was typed.
    SetActiveControl(lblNenhumRegistro->isHidden() ? static_cast<QWidget*>(DBGrid1) : Word_Search);
}
void TF_PesquisaGlobal::DBGrid1TitleClick(TColumn* column) {
    OrdenaPorColuna(DBGrid1, column);
}

QVariant TF_PesquisaGlobal::Open() {
    // Closes the query on every way out, including a cancel or an exception.
    std::unique_ptr<TQuery, void (*)(TQuery*)> closer(Query, [](TQuery* q) { q->Close(); });
    // A cancel returns an invalid QVariant and leaves Results as the last confirmed choice set it.
    if (ShowModal() != mrOk) return {};
    std::vector<QVariant> row;
    // The values must be copied while the query is still open, since closer closes it on return.
    for (int i = 0; i < Query->FieldCount(); ++i)
        row.push_back(Query->Fields(i)->Value());
    Results = std::move(row);
    return GetResults(ResultField);
}

// Field positions count from 1: for a row of four fields, 1 gives Results[0] and 4 gives
// Results[3], while 0 or 5 gives an invalid QVariant.
QVariant TF_PesquisaGlobal::GetResults(int index) const {
    if (index < 1 || index > int(Results.size())) return {};
    return Results[size_t(index - 1)];
}

void TF_PesquisaGlobal::OrdenaPorColuna(TDBGrid* grid, TColumn* column) {
    THourglass wait;
    auto* query = qobject_cast<TQuery*>(grid->DataSet());
    // The cast gives null for a dataset that is not a TQuery, and then nothing is changed.
    if (!query || !column) return;
    const QStringList oldLines = query->SQL().Items();
    const QString text = query->SQL().Text();
    // Whole parameters are copied, not just their values, because the SQL text is about to be
    // replaced.
    std::vector<TParam> kept;
    for (int i = 0; i < query->Params().Count(); ++i)
        kept.push_back(query->Params()[i]);
    // Puts parameters back by name and skips those the current text no longer has. It has to run
    // after each assignment of the SQL and before the query is opened.
    auto restoreParams = [&] {
        for (const TParam& p : kept)
            if (TParam* now = query->Params().FindParam(p.Name())) *now = p;
    };
    auto withoutFinalBreak = [](QString s) {
        if (s.endsWith(QLatin1Char('\n'))) s.chop(1);
        return s;
    };

    // The statement's own WHERE part stays; its ORDER BY part gives way to the new one. Only
    // the statement's top level counts: a subquery, an ordered inline view or a window's
    // ORDER BY, a literal or a comment is no clause of it.
    const TopLevelClauses clauses = FindTopLevelClauses(text);
    QString base = text, where;
    // Cuts the text into what precedes WHERE and the condition itself. "select * from t where a =
    // 1 order by b" gives the base "select * from t " and the condition " a = 1 "; without an
    // order, the condition runs to the end of the text.
    if (clauses.where >= 0) {
        base = text.left(clauses.where);
        where = clauses.order > clauses.where
                    ? text.mid(clauses.whereEnd, clauses.order - clauses.whereEnd)
                    : withoutFinalBreak(text.mid(clauses.whereEnd));
    } else if (clauses.order >= 0) {
        base = text.left(clauses.order);
    }
    QString rebuilt = base;
    if (!where.trimmed().isEmpty()) rebuilt += QStringLiteral(" where ") + where.trimmed();
    const QString quoted = QuoteIdentifier(column->FieldName());
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    // The direction is remembered in the SQL text itself. The first click on a title writes ASC, a
    // second finds that exact fragment and writes DESC, and a third finds no ASC and starts over.
    // The string searched for here and the one written below must therefore stay identical.
    const bool wasAscending = text.contains(QStringLiteral(" order by ") + quoted + ascending);
    rebuilt += QStringLiteral(" order by ") + quoted +
               (wasAscending ? QStringLiteral(" DESC /* ORDER DESC */") : ascending);

    query->SQL().Assign(QStringList{rebuilt});
    restoreParams();
    try {
        query->Close();
        query->Open();
    } catch (const Exception&) {
        MessageDlg(QStringLiteral("Erro no filtro!"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
        // Returns to the statement as it was before the click and reopens it, so the grid has rows
        // again. Should this second Open throw, the exception goes to the caller.
        query->SQL().Assign(oldLines);
        restoreParams();
        query->Close();
        query->Open();
    }
}
