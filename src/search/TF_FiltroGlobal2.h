#pragma once

#include "platform/ui/forms/TForm.h"

#include <QVariant>
#include <vector>

class TDBComboBox;
class TDBCtrlGrid;
class TDBEdit;
class TDBNavigator;
class TDataSet;
class TDataSource;
class TLabel;
class TPanel;
class TQuery;
class TSpeedButton;
class TUpdateSQL;

// The filter builder: the user composes criteria (connector, column, operator, values);
// on confirmation the filtered query's WHERE part is rewritten from them, tested against
// the database without reading rows, and the query reopened with its ORDER BY part kept.
class TF_FiltroGlobal2 : public TForm {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal2(QWidget* owner = nullptr);

    // Shows the dialog for the open query and, when the user confirms criteria that pass
    // the test, rewrites its SQL text and reopens it. OK tells whether that happened.
    void Filtro(TQuery& MTable);
    bool OK = false;

    // The criteria: one row per criterion, kept only in the query's cache.
    TQuery* Q_Criterio = nullptr;
    TUpdateSQL* Upd_Criterio = nullptr;
    TDataSource* DS_Criterio = nullptr;
    TQuery* QryTeste = nullptr;

    TSpeedButton* B_OK = nullptr;
    TSpeedButton* B_Cancela = nullptr;
    TPanel* Panel2 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    TDBCtrlGrid* DBCtrlGrid1 = nullptr;
    TDBComboBox* DBComboBox3 = nullptr; // connector
    TDBComboBox* DBComboBox1 = nullptr; // column
    TDBComboBox* DBComboBox2 = nullptr; // operator
    TDBEdit* DBEdit1 = nullptr;         // first value
    TDBEdit* DBEdit2 = nullptr;         // second value

    void B_OK1Click(QObject* sender);
    void B_Cancela1Click(QObject* sender);
    void Q_CriterioAfterInsert(TDataSet* dataSet);
    void DBComboBox2Change(QObject* sender);
    void DBEdit1Click(QObject* sender);
    void DBEdit2Click(QObject* sender);

private:
    // Opens the rewritten statement held by the test query with a condition that is never
    // true: whether the database accepts it.
    bool TestaCriterio();

    std::vector<QVariant> ParametersValues;
    QString CampoDefault;
};
