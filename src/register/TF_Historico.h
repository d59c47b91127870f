#pragma once

#include "audit/AuditChanges.h"
#include "framework/TF_EntryGrid5.h"

#include <QVariant>
#include <optional>

class TF_HistoricoDetalhe;

// The register's browse screen: the grid of codes and descriptions.
class TCF_Historico : public TF_EntryGrid5 {
    Q_OBJECT

public:
    explicit TCF_Historico(QWidget* owner = nullptr);

    TDBGrid* DBGrid1 = nullptr;
};

// Lists the register and drives every change to it through its editor.
class TF_Historico : public TCF_Historico {
    Q_OBJECT

public:
    explicit TF_Historico(QWidget* owner = nullptr);
    ~TF_Historico() override;

    TF_HistoricoDetalhe* F_HistoricoDetalhe = nullptr;
    TSpeedButton* B_Alteracoes = nullptr;
    TTranslation* siLang_F_Historico = nullptr;

    void FormCreate(QObject* sender) override;
    void FormClose(QObject* sender, TCloseAction& action) override;
    void FormDestroy(QObject* sender) override;
    void B_NovoClick(QObject* sender);
    void B_AlteraClick(QObject* sender) override;
    void DBGrid1DblClick(QObject* sender);
    void B_ExcluiClick(QObject* sender) override;
    void B_PrintClick(QObject* sender) override;
    // Entries from a spreadsheet: checked, previewed, then stored all at once.
    void B_ImportaClick(QObject* sender) override;
    // The change history of the whole register.
    void B_AlteracoesClick(QObject* sender);
    // The change history's window over `owner`: one entry's (its key) or, with NULL, every
    // entry's; the columns titled and their values told as this screen's language has them.
    void MostraAlteracoes(QWidget* owner, const QVariant& idHistorico);
    TAuditColumns ColunasAlteracoes() const;
    void MainTableAfterInsert(TDataSet* dataSet);
    void MainTableBeforePost(TDataSet* dataSet);
    void MainTableAfterPost(TDataSet* dataSet) override;

    // After a save that made B the reversal of A while B has none of its own: offers to
    // make A the reversal of B, and stores that in a transaction of its own.
    void OfereceEstornoReciproco();

    // Set on a screen left open without waiting: closing it destroys it.
    bool FreeOnClose = false;

private:
    // The entry saved and the reversal entry the save gave it (set before each post).
    struct TEstornoNovo {
        QVariant id, codigo, descricao, idEstorno;
    };
    std::optional<TEstornoNovo> estornoNovo_;
};

extern TF_Historico* F_Historico;

// Shows a screen made by the caller; waiting, it is shown modally only when the server's
// clock is within three hours of the workstation's, and destroyed afterwards.
void AbreHistorico(TF_Historico* form, bool wait);

// The module's register entry point.
void AbreRegistroHistorico(bool wait);

// Destroys the screens still open, before the module's shared objects go.
void FechaHistoricos();
