#pragma once

#include "SearchStatement.h"
#include "pgStyle.h"
#include "platform/base/TStringList.h"
#include "platform/ui/forms/TForm.h"

#include <memory>

class TCheckBox;
class TComboBox;
class TDataSet;
class TDataSource;
class TEdit;
class TMenuItem;
class TNoRowsLabel;
class TPanel;
class TPopupMenu;
class TQuery;
class TRadioButton;
class TSpeedButton;
class TUpdateSQL;
class TcxCanvas;
class TcxGrid;
class TcxGridDBColumn;
class TcxGridDBTableView;
class TcxGridTableDataCellViewInfo;
class TcxGridTableView;

// What a caller sets before each use of the multi-selection search; reset after every use.
struct TParametrosPesquisa {
    QString Sql;
    int ResultField = 1;
    int DefaultField = 2;
    int DefaultOperator = 3;
    QString nomeCampoAtivo; // upper-case name of the active/inactive flag column
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

// The search of report parameter screens: picks one value, or several at once with a
// check box per row (the statement's first column SEL), and can restrict the list to
// active rows, inactive rows or both when the statement carries a flag column.
class TF_PesquisaGlobal5Report : public TForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* owner = nullptr);

    TParametrosPesquisa parametrosPesquisa;
    void LimpaParametros();

    // Shows the dialog for parametrosPesquisa; the picked texts on OK (an empty list when
    // nothing was picked), none when it is not confirmed or an error stops it.
    std::unique_ptr<TStringList> Open();

    TQuery* Query = nullptr;
    TUpdateSQL* UPD_Query = nullptr;
    TDataSource* DataSource1 = nullptr;
    TSpeedButton* B_OK = nullptr;
    TSpeedButton* B_Cancela = nullptr;
    TSpeedButton* B_Localiza = nullptr;
    TPanel* Panel1 = nullptr; // the search panel
    TComboBox* ComboBox1 = nullptr;
    TComboBox* ComboBox2 = nullptr;
    TEdit* Word_Search = nullptr;
    TPanel* Panel3 = nullptr;
    TRadioButton* RadioMaiuscula = nullptr;
    TRadioButton* RadioMinuscula = nullptr;
    TRadioButton* RadioIdentico = nullptr;
    TPanel* pnlAtivo = nullptr;
    TNoRowsLabel* lblNenhumRegistro = nullptr; // under the grid when a search finds nothing
    TCheckBox* chkAtivos = nullptr;
    TCheckBox* chkInativos = nullptr;
    TcxGrid* cxGrid1 = nullptr;
    TcxGridDBTableView* cxGrid1DBTableView1 = nullptr;
    TcxGridDBColumn* grdColunSelecionado = nullptr;
    TcxGridDBColumn* grdAtivo = nullptr;
    TPanel* pnlMultiplasSelecao = nullptr;
    TSpeedButton* b_SelecionarTodos = nullptr;
    TSpeedButton* b_DesmarcarTodos = nullptr;
    TSpeedButton* b_InverterSelecao = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* Pesquisar1 = nullptr;
    TMenuItem* OK1 = nullptr;
    TMenuItem* Cancela1 = nullptr;
    TPopupMenu* PopupMenu2 = nullptr;
    TMenuItem* Localizar1 = nullptr;

    // The grid's positional columns 0 to 10 (the check box, nine data columns, the flag).
    TcxGridDBColumn* GridColumn(int index) const;

    void MontaConsulta();
    void B_OKClick(QObject* sender);
    void B_CancelaClick(QObject* sender);
    void B_LocalizaClick(QObject* sender);
    void Pesquisar1Click(QObject* sender);
    void OK1Click(QObject* sender);
    void Cancela1Click(QObject* sender);
    void Localizar1Click(QObject* sender);
    void Word_SearchChange(QObject* sender);
    void Word_SearchKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift);
    void chkAtivosClick(QObject* sender);
    void chkInativosClick(QObject* sender);
    void cxGrid1DBTableView1DblClick(QObject* sender);
    void cxGrid1DBTableView1CustomDrawCell(TcxGridTableView* sender, TcxCanvas& canvas,
                                           TcxGridTableDataCellViewInfo& viewInfo, bool& done);
    void b_SelecionarTodosClick(QObject* sender);
    void b_DesmarcarTodosClick(QObject* sender);
    void b_InverterSelecaoClick(QObject* sender);
    void FormCreate(QObject* sender);
    void FormShow(QObject* sender);
    void FormCloseQuery(QObject* sender, bool& canClose);

private:
    enum class TMark { All, None, Invert };
    void MarkRows(TMark mark);
    SearchStatement::TCaseMode CaseMode() const;
    bool ActiveStripShown() const;
    // Builds the result list on OK (filled into `result` as it goes).
    void CollectResults(TStringList& result);

    QList<TcxGridDBColumn*> columns_;
    int selField_ = -1; // position of SEL among the statement's fields
    bool wordSearch_ = false;
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
