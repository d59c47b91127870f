#pragma once

#include "platform/ui/forms/TForm.h"

#include <QVariant>
#include <vector>

class TColumn;
class TDBGrid;
class TDataSource;
class TEdit;
class TLabel;
class TMenuItem;
class TNoRowsLabel;
class TPanel;
class TPopupMenu;
class TQuery;
class TRadioButton;
class TSpeedButton;

// The pick list over a statement the caller writes whole. With WordSearch the statement
// holds the parameter :WordSearch, bound to the typed text upper-cased and decorated as
// the search mode says; a title click re-orders, toggling the direction.
class TF_PesquisaGlobal : public TForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* owner = nullptr);

    // Set by the caller before Open.
    TQuery* Query = nullptr;
    int ResultField = 1;
    bool WordSearch = false;

    // Shows the dialog; on OK the current row's value of column ResultField (and every
    // value of the row kept for GetResults), else null.
    QVariant Open();
    // The confirmed row's value of the column at the 1-based position.
    QVariant GetResults(int index) const;
    std::vector<QVariant> Results;

    TDataSource* DataSource1 = nullptr;
    TSpeedButton* B_OK = nullptr;
    TSpeedButton* B_Cancela = nullptr;
    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TRadioButton* RadioButton1 = nullptr; // content
    TRadioButton* RadioButton2 = nullptr; // starts with
    TRadioButton* RadioButton3 = nullptr; // ends with
    TEdit* Word_Search = nullptr;
    TSpeedButton* B_Pesquisa = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* Pesquisar1 = nullptr;
    TMenuItem* OK1 = nullptr;
    TMenuItem* Cancela1 = nullptr;
    TPopupMenu* PopupMenu2 = nullptr;
    TMenuItem* Pesquisar2 = nullptr;
    TNoRowsLabel* lblNenhumRegistro = nullptr; // under the grid when a search finds nothing

    void B_OKClick(QObject* sender);
    void B_CancelaClick(QObject* sender);
    void B_PesquisaClick(QObject* sender);
    void FormShow(QObject* sender);
    void DBGrid1DblClick(QObject* sender);
    void DBGrid1TitleClick(TColumn* column);
    void Pesquisar1Click(QObject* sender);
    void Pesquisar2Click(QObject* sender);

    // Re-orders the grid's query by the column: ascending, then descending on the same
    // column, keeping the statement's WHERE part and its parameter values. A statement
    // that fails shows "Erro no filtro!" and the previous text comes back.
    static void OrdenaPorColuna(TDBGrid* grid, TColumn* column);

private:
    // The typed text upper-cased, trimmed and given its wildcards by the search mode.
    QString SearchValue() const;
    void BindSearchValue();
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;
