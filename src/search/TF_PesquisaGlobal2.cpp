/*
 * Lets the user pick one row from a statement the caller supplies and returns a single value of
 * it. TPickListForm holds the list, the search and the result; the code here arranges the
 * controls, adds the search button and wires the events. Open hands the statement and the defaults
 * to Prepare before PickValue asks for the value, and a click on the button ends in RunSearch.
 */
#include "TF_PesquisaGlobal2.h"

#include "platform/db/TQuery.h"
#include "platform/ui/controls/TComboBox.h"
#include "platform/ui/controls/TEdit.h"
#include "platform/ui/controls/TPanel.h"
#include "platform/ui/controls/TPopupMenu.h"
#include "platform/ui/controls/TRadioButton.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/forms/Focus.h"
#include "platform/ui/grid/TDBGrid.h"

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

namespace {

// The order matters to callers who give an operator by position: the first entry is Contendo here
// but Iniciado in TF_PesquisaGlobal5.
const QStringList kOperators = {
    QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
    QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
    QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};

} // namespace

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* owner)
    : TPickListForm(owner, QStringLiteral("F_PesquisaGlobal2"), kOperators,
                    QStringLiteral("&Pesquisar")) {
    SetClientSize(705, 440);
    SetPosition(TPosition::poScreenCenter);

    // The lists, the search box and its button in a row; the case modes in a row under.
    Panel1->setFixedHeight(58);
    // The base constructor has already built these controls; here they only get their places.
    ComboBox1->setGeometry(6, 6, 240, 22);
    ComboBox2->setGeometry(252, 6, 150, 22);
    QFont bold = ComboBox2->font();
    bold.setBold(true);
    ComboBox2->setFont(bold);
    Word_Search->setGeometry(408, 6, 200, 22);
    B_Pesquisa =
        new TSpeedButton(Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"));
    B_Pesquisa->SetGlyph(TGlyphKind::Search);
    B_Pesquisa->SetLayout(TSpeedButton::TLayout::blGlyphLeft);
    B_Pesquisa->setGeometry(614, 4, 86, 26);
    B_Pesquisa->OnClick = [this](QObject* s) { B_PesquisaClick(s); };
    RadioMaiuscula->setGeometry(6, 36, 110, 18);
    RadioMinuscula->setGeometry(122, 36, 110, 18);
    RadioIdentico->setGeometry(238, 36, 110, 18);
    TPopupMenu::Attach(Panel1, PopupMenu2);

    DBGrid1->OnKeyDown = [this](QObject* s, int& key, Qt::KeyboardModifiers shift) {
        DBGrid1KeyDown(s, key, shift);
    };
    OnShow = [this](QObject* s) { FormShow(s); };
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style) {
    Prepare(SQL, QString(), DefaultField, DefaultOperator, Style == pgWordSearch);
    return PickValue(ResultField);
}

void TF_PesquisaGlobal2::ColumnsListed(int defaultField) {
    // DefaultField counts from 1 and the list from 0, so 2 selects entry 1.
    ComboBox1->SetItemIndex(defaultField - 1);
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject*) {
    RunSearch();
}

void TF_PesquisaGlobal2::FormShow(QObject*) {
    // The active control stays as it is when the search box cannot take the focus.
    if (CanFocus(Word_Search)) SetActiveControl(Word_Search);
}

void TF_PesquisaGlobal2::DBGrid1KeyDown(QObject*, int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) B_OK->Click();
}
