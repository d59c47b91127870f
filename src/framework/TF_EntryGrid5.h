#pragma once

#include "platform/ui/forms/TForm.h"

#include <QStringList>
#include <memory>

class BrowseLocator;
class ColumnChooser;
class TBevel;
class TColumn;
class TDBGrid;
class TDataSet;
class TDataSource;
class TEdit;
class TF_FiltroGlobal2;
class TLabel;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TQuery;
class TReport;
class TSpeedButton;
class TToolBar;
class TToolButton;
class TTranslation;
class TUpdateSQL;
class TcxGridDBBandedTableView;
class TcxGridDBColumn;
class TcxGridDBTableView;
class TcxGridTableView;

// The base of every browse screen: toolbar and popup menu, the main query with its cache of
// pending updates, the filter criteria kept between two uses of the filter builder, the
// button rules from the user's restrictions, sorting by a column title, the listing of the
// grid and Enter-key navigation. A derived screen adds the grid bound to DS_MainTable,
// the SQL of MainTable and UPD_MainTable, the caption and the wiring to its record editor.
// Handlers are virtual: a derived screen's version runs this class's first.
class TF_EntryGrid5 : public TForm {
    Q_OBJECT

public:
    explicit TF_EntryGrid5(QWidget* owner = nullptr);
    ~TF_EntryGrid5() override;

    TPanel* Template_Panel1 = nullptr;
    TPanel* Panel_ToolBar = nullptr;
    TPanel* Panel_TopToolBar = nullptr;
    TToolBar* ToolBar1 = nullptr;
    TBevel* Bevel_Panel = nullptr;
    TToolButton* Template_Separator1 = nullptr;
    TSpeedButton* B_Novo = nullptr;
    TSpeedButton* B_Altera = nullptr;
    TSpeedButton* B_Exclui = nullptr;
    TToolButton* Template_Separator2 = nullptr;
    TSpeedButton* B_Localiza = nullptr;
    TSpeedButton* B_Pesquisa_Principal = nullptr;
    TSpeedButton* B_Filtro = nullptr;
    TSpeedButton* B_Atualiza = nullptr;
    TSpeedButton* B_Print = nullptr;
    // Spreadsheets: the list out, and (on a screen that supports it) entries in.
    TSpeedButton* B_Exporta = nullptr;
    TSpeedButton* B_Importa = nullptr;
    TToolButton* Template_Separator3 = nullptr;
    TSpeedButton* B_Sair = nullptr;

    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* Novo1 = nullptr;
    TMenuItem* Altera1 = nullptr;
    TMenuItem* Exclui1 = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* Filtro1 = nullptr;
    TMenuItem* Atualiza1 = nullptr;
    TMenuItem* Localizar1 = nullptr;
    TMenuItem* Imprime1 = nullptr;
    // The columns the grid shows: the chooser's menu (also a right click on the titles).
    TMenuItem* Colunas1 = nullptr;
    TMenuItem* N2 = nullptr;
    TMenuItem* Sair1 = nullptr;

    // Above the grid: the search as the user types; under it: how many entries are listed.
    TPanel* Panel_Localiza = nullptr;
    TLabel* L_Localiza = nullptr;
    TEdit* E_Localiza = nullptr;
    TPanel* Panel_Status = nullptr;
    TLabel* L_Contagem = nullptr;

    TQuery* MainTable = nullptr;
    TDataSource* DS_MainTable = nullptr;
    TUpdateSQL* UPD_MainTable = nullptr;
    TQuery* Q_Criterio_Filtro2 = nullptr;
    TUpdateSQL* Upd_Criterio = nullptr;
    TTranslation* siLang_F_EntryGrid5 = nullptr;

    // Declared for derived screens; this class does not use them.
    TReport* Report = nullptr;
    QStringList ReportFields;
    QString Log_Quira;
    // The grid B_PrintClick lists: the first of the three that is set.
    TDBGrid* Grid = nullptr;
    TcxGridDBTableView* cxGridTV = nullptr;
    TcxGridDBBandedTableView* cxGridBandTV = nullptr;

    virtual void FormCreate(QObject* sender);
    virtual void FormShow(QObject* sender);
    virtual void FormClose(QObject* sender, TCloseAction& action);
    virtual void FormDestroy(QObject* sender);
    virtual void FormKeyPress(QObject* sender, QChar& key);

    virtual void B_SairClick(QObject* sender);
    virtual void B_AlteraClick(QObject* sender);
    virtual void B_ExcluiClick(QObject* sender);
    virtual void B_LocalizaClick(QObject* sender);
    virtual void B_FiltroClick(QObject* sender);
    virtual void B_PrintClick(QObject* sender);
    // Exports Grid's list as shown: its visible columns, titles and widths.
    virtual void B_ExportaClick(QObject* sender);
    // A screen that imports shows B_Importa and does the import here.
    virtual void B_ImportaClick(QObject* sender);
    // Reads the list again keeping the filter, the sort, the search and the current entry.
    virtual void B_AtualizaClick(QObject* sender);

    void Novo1Click(QObject* sender);
    void Altera1Click(QObject* sender);
    void Exclui1Click(QObject* sender);
    void Filtro1Click(QObject* sender);
    void Imprime1Click(QObject* sender);
    void Sair1Click(QObject* sender);
    void Atualiza1Click(QObject* sender);
    // Puts the focus in the search box, its text selected.
    void Localizar1Click(QObject* sender);
    void Colunas1Click(QObject* sender);

    // The fields the search box looks in (a derived screen sets them; none hides the box).
    void SetCamposLocaliza(const QStringList& fields);
    BrowseLocator* Localizador() const { return localizador_; }
    // The chooser of Grid's columns, once the screen has shown (null before, or without Grid).
    ColumnChooser* Colunas() const { return colunas_; }

    // Title clicks: a plain grid's column, or a table view's focused column (toggling the
    // direction).
    void CliqueTitulo(TColumn* Column);
    void CliqueTituloCxGrid(TcxGridTableView* pGrid, TcxGridDBColumn* Column);

    virtual void MainTableAfterOpen(TDataSet* dataSet);
    virtual void MainTableAfterPost(TDataSet* dataSet);
    virtual void MainTableAfterDelete(TDataSet* dataSet);

    // Enables the buttons and their menu items from the restrictions and the list.
    void Ativa_Desativa_Botoes();

protected:
    bool NoInsert() const { return NO_Insert; }

private:
    class TListaLink;
    std::unique_ptr<TListaLink> listaLink_;
    TF_FiltroGlobal2* F_FiltroGlobal2 = nullptr;
    BrowseLocator* localizador_ = nullptr;
    ColumnChooser* colunas_ = nullptr;
    // The title the list was last sorted by, with its direction (empty: the statement's own).
    QString ordem_;
    bool ordemDescendente_ = false;
    // What the list shows, for the listing: the filter's criteria, the search and the sort.
    QString DescricaoDaLista();
    // Grid's columns as the user left them on this screen for the current company.
    void RestauraColunas();
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};
