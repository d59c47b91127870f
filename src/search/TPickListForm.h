#pragma once

#include "SearchStatement.h"
#include "platform/ui/forms/TForm.h"

#include <QVariant>

class TColumn;
class TComboBox;
class TDBGrid;
class TDataSource;
class TEdit;
class TMenuItem;
class TNoRowsLabel;
class TPanel;
class TPopupMenu;
class TQuery;
class TRadioButton;
class TSpeedButton;

// What the two statement-wrapping pick lists share: the toolbar with OK and Cancel, the
// search panel's controls, the read-only grid over the wrapped statement, the form's menu
// (search F3, OK Enter, Cancel Esc), the search itself and the re-order by a title click.
// Each member lays out its own panel and adds its own search button.
class TPickListForm : public TForm {
    Q_OBJECT
public:
    TQuery* Query = nullptr;
    TDataSource* DataSource1 = nullptr;
    TPanel* Panel_ToolBar = nullptr;
    TSpeedButton* B_OK = nullptr;
    TSpeedButton* B_Cancela = nullptr;
    TPanel* Panel1 = nullptr;
    TComboBox* ComboBox1 = nullptr; // the column to search
    TComboBox* ComboBox2 = nullptr; // the operator
    TEdit* Word_Search = nullptr;
    TRadioButton* RadioMaiuscula = nullptr;
    TRadioButton* RadioMinuscula = nullptr;
    TRadioButton* RadioIdentico = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* Pesquisar1 = nullptr;
    TMenuItem* OK1 = nullptr;
    TMenuItem* Cancela1 = nullptr;
    TPopupMenu* PopupMenu2 = nullptr;
    TMenuItem* Localizar1 = nullptr;
    TNoRowsLabel* lblNenhumRegistro = nullptr; // under the grid when a search finds nothing

    void B_OKClick(QObject* sender);
    void B_CancelaClick(QObject* sender);
    void DBGrid1DblClick(QObject* sender);
    void DBGrid1TitleClick(TColumn* column);
    void OK1Click(QObject* sender);
    void Cancela1Click(QObject* sender);
    void Pesquisar1Click(QObject* sender);
    void Localizar1Click(QObject* sender);
    void Word_SearchKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift);

protected:
    // operators: the operator list in its order; searchCaption: the F3 item's caption.
    TPickListForm(QWidget* owner, const QString& name, const QStringList& operators,
                  const QString& searchCaption);

    // The member's search button (the menu items and Enter click it).
    virtual TSpeedButton* SearchButton() const = 0;

    // Writes the wrapped statement around the caller's one and opens it; fills the lists
    // and shows the panel for the style. Errors reach the caller.
    void Prepare(const QString& sql, const QString& orderField, int defaultField,
                 int defaultOperator, bool wordSearch);
    // Shows the dialog; on OK the current row's value at the 1-based position, else null.
    // The query is closed afterwards on every path.
    QVariant PickValue(int resultField);

    // Replaces the WHERE line with the one for the panel's values and reopens the query.
    void RunSearch();
    SearchStatement::TCaseMode CaseMode() const;
    // Hook after the column list is filled from the statement (before the preselection).
    virtual void ColumnsListed(int /*defaultField*/) {}

    bool WordSearchFlag = false;
};
