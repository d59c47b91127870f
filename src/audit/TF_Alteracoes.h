#pragma once

#include "AuditChanges.h"
#include "framework/TF_Single_Form5.h"

#include <QHash>
#include <QVariant>
#include <memory>

class TDBGrid;
class TDataSource;
class TEdit;
class TLabel;
class TPanel;
class TChangeHistoryQuery;
class TQuery;
class TSpeedButton;
class TToolButton;
class TTranslation;
class TF_Listagem5;

// The register's change history: who changed what, when and from which workstation, newest
// first. For one entry (the record editor's "Alterações"), or for the whole register within
// a date range, with "Verificar", which checks the history's chain as quira-db verify-audit
// does and shows the verdict. Each changed field reads "old → new" under its title as the
// register shows it; a deleted entry stays listed with its last values. "Imprime" prints
// what the grid shows through the listing.
class TF_Alteracoes : public TF_Single_Form5 {
    Q_OBJECT

public:
    // columns: how the register shows its columns. idHistorico: the entry's key, or NULL for
    // every entry.
    TF_Alteracoes(QWidget* owner, TAuditColumns columns, const QVariant& idHistorico);
    ~TF_Alteracoes() override;

    TToolButton* ToolButton1 = nullptr;
    TSpeedButton* B_Imprime = nullptr;
    TSpeedButton* B_Verificar = nullptr;
    TSpeedButton* B_Atualiza = nullptr;
    TPanel* Panel_Periodo = nullptr;
    TLabel* L_De = nullptr;
    TEdit* E_De = nullptr;
    TLabel* L_Ate = nullptr;
    TEdit* E_Ate = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TDataSource* DS_Alteracoes = nullptr;
    TChangeHistoryQuery* Q_Alteracoes = nullptr;
    TQuery* Q_Codigo = nullptr;
    TTranslation* siLang_F_Alteracoes = nullptr;

    void FormCreate(QObject* sender) override;
    void B_ImprimeClick(QObject* sender);
    void B_VerificarClick(QObject* sender);
    void B_AtualizaClick(QObject* sender);

    // The listing of what the grid shows, titled (the print action previews it).
    std::unique_ptr<TF_Listagem5> CriaListagem();

private:
    void Abre();
    // The code an entry had in its last record (a deleted entry's too).
    QString CodigoDe(const QString& idHistorico);

    TAuditColumns columns_;
    QVariant idHistorico_;
    QHash<QString, QString> codigos_;
};
