/*
 * Shows a caller's statement as a pick list and returns one column of the chosen row, with a
 * shortcut: a search that leaves a single row confirms itself. Open goes through Prepare, which
 * takes the statement and the defaults, and then PickValue. Around that, text in the search box
 * enables the button, the button runs RunSearch, and ROWID is taken out of the field list by
 * ColumnsListed and out of the grid after the query opens.
 */
#include "TF_PesquisaGlobal5.h"

#include "platform/db/TQuery.h"
#include "platform/ui/controls/TComboBox.h"
#include "platform/ui/controls/TEdit.h"
#include "platform/ui/controls/TPanel.h"
#include "platform/ui/controls/TPopupMenu.h"
#include "platform/ui/controls/TRadioButton.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/grid/TDBGrid.h"

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

namespace {

const QStringList kOperators = {
    QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
    QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
    QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};

// Upper-casing makes rowid and RowId match too.
bool IsRowId(const QString& name) {
    return name.toUpper() == QLatin1String("ROWID");
}

} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* owner)
    : TPickListForm(owner, QStringLiteral("F_PesquisaGlobal5"), kOperators,
                    QStringLiteral("&Localizar")) {
    SetClientSize(540, 438);
    // B_OK comes from the base constructor; its parent is used so that both buttons share one bar.
    B_Localiza = new TSpeedButton(B_OK->parentWidget(), QStringLiteral("B_Localiza"),
                                  QStringLiteral("&Localizar"));
    B_Localiza->SetGlyph(TGlyphKind::Find);
    B_Localiza->SetHint(QStringLiteral("Localiza um registro"));
    B_Localiza->SetShowHint(true);
    B_Localiza->SetEnabled(false);
    B_Localiza->OnClick = [this](QObject* s) { B_LocalizaClick(s); };

    // Lists over the search box, the case modes stacked at its right.
    Panel1->setFixedHeight(54);
    ComboBox1->setGeometry(6, 4, 240, 22);
    ComboBox2->setGeometry(252, 4, 156, 22);
    Word_Search->setGeometry(6, 29, 402, 21);
    RadioMaiuscula->setGeometry(420, 2, 116, 17);
    RadioMinuscula->setGeometry(420, 19, 116, 17);
    RadioIdentico->setGeometry(420, 36, 116, 17);
    TPopupMenu::Attach(Word_Search, PopupMenu2);
    Word_Search->OnChange = [this](QObject* s) { Word_SearchChange(s); };

    OnShow = [this](QObject* s) { FormShow(s); };
    Query->AfterOpen = [this](TDataSet* ds) { QueryAfterOpen(ds); };
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString& OrderField) {
    Prepare(SQL, OrderField, DefaultField, DefaultOperator, Style == pgWordSearch);
    return PickValue(ResultField);
}

// With the fields ROWID, CODIGO, NOME and a DefaultField of 2, entry 1 (CODIGO) is selected and
// then entry 0 removed, which leaves CODIGO selected at index 0. Removing first would have
// selected NOME.
void TF_PesquisaGlobal5::ColumnsListed(int defaultField) {
    // The preselection counts a ROWID column: it is made before that entry goes.
    int rowId = -1;
    const QStringList names = ComboBox1->Items();
    for (int i = 0; i < names.size(); ++i)
        if (IsRowId(names[i])) rowId = i;
    ComboBox1->SetItemIndex(defaultField - 1);
    if (rowId >= 0) ComboBox1->removeItem(rowId);
}

void TF_PesquisaGlobal5::FormShow(QObject*) {
    if (WordSearchFlag) {
        SetActiveControl(Word_Search);
        Word_Search->selectAll();
    } else {
        SetActiveControl(DBGrid1);
    }
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject*) {
    B_Localiza->SetEnabled(!Word_Search->Text().isEmpty());
}

// No row at all keeps the dialog open as well, so the user can change the text and search again.
void TF_PesquisaGlobal5::B_LocalizaClick(QObject*) {
    RunSearch();
    // A single row is the pick; two or more leave the first one current.
    if (SearchStatement::CountUpToTwo(*Query) == 1) B_OK->Click();
}

void TF_PesquisaGlobal5::QueryAfterOpen(TDataSet*) {
    // Only the column is hidden: the field stays in the result set, so ResultField may still point
    // at it.
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i)
        if (TColumn* column = DBGrid1->Columns()[i]; IsRowId(column->FieldName()))
            column->SetVisible(false);
}
