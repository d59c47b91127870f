#pragma once

#include "framework/TF_Single_Form5.h"

#include <QString>

class TDBText;
class TDataSource;
class TLabel;
class TQuery;
class TReport;
class TReportBand;
class TReportLabel;
class TSpeedButton;
class TToolButton;
class TcxGrid;
class TcxGridDBColumn;
class TcxGridDBTableView;

// The accounting inconsistencies the server stored for the operation it refused: a grid
// of them and a printed list headed by the company and the period.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* owner = nullptr);

    TToolButton* ToolButton1 = nullptr;
    TSpeedButton* B_Imprime = nullptr;
    TLabel* lblRecusa = nullptr;      // the refusal, above the list
    TDBText* DBTextDetalhe = nullptr; // the current row's explanation whole, under it
    TQuery* Q_Inconsistencia = nullptr;
    TDataSource* DS_Inconsistencia = nullptr;
    TcxGrid* cxGrid1 = nullptr;
    TcxGridDBTableView* cxGrid1DBTableView1 = nullptr;
    TcxGridDBColumn* cxGrid1DBTableView1CODIGO_EMPRESA = nullptr;
    TcxGridDBColumn* cxGrid1DBTableView1DATA = nullptr;
    TcxGridDBColumn* cxGrid1DBTableView1CHAVE = nullptr;
    TcxGridDBColumn* cxGrid1DBTableView1ESPECIE = nullptr;
    TcxGridDBColumn* cxGrid1DBTableView1DOCUMENTO = nullptr;
    TcxGridDBColumn* cxGrid1DBTableView1DESCRICAO = nullptr;

    // The printed list; its rows are those of DS_Inconsistencia.
    TReport* Relatorio = nullptr;
    TReportLabel* pplbEmpresa = nullptr;
    TReportLabel* pplbPeriodo = nullptr;

    // The current company's name and the period line, filled at creation.
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void B_ImprimeClick(QObject* Sender);
    void RelatorioBeforePrint(TReport& Sender);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void CriaGrade();
    void CriaRelatorio();
    void AjustaDescricao();
};
