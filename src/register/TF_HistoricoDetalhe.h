#pragma once

#include "framework/TF_DetailGrid5.h"

class TDBCheckBox;
class TDBEdit;
class TDBText;
class TDataSource;
class TLabel;
class TMenuItem;
class TSpeedButton;
class TTranslation;

// The register editor's controls: code and description.
class TCF_HistoricoDetalhe : public TF_DetailGrid5 {
    Q_OBJECT

public:
    TCF_HistoricoDetalhe(QWidget* owner, TDataSource* source);

    TLabel* Label21 = nullptr;
    TDBEdit* DBEdit20 = nullptr;
    TLabel* Label1 = nullptr;
    TDBEdit* DBEdit1 = nullptr;
    TTranslation* siLang_CF_HistoricoDetalhe = nullptr;
};

// One register entry: code, description, the reversal entry (typed or picked) and the ECD
// flag. Bound to the browse screen's current row.
class TF_HistoricoDetalhe : public TCF_HistoricoDetalhe {
    Q_OBJECT

public:
    TF_HistoricoDetalhe(QWidget* owner, TDataSource* source);

    TLabel* Label2 = nullptr;
    TDBEdit* DBEdit2 = nullptr;
    TSpeedButton* SpeedButton8 = nullptr;
    TDBText* DBText7 = nullptr;
    TDBCheckBox* ckbEnviaNumeroLancECD = nullptr;
    // The entry's change history (Ctrl+H).
    TSpeedButton* B_Alteracoes = nullptr;
    TMenuItem* Alteracoes1 = nullptr;

    void FormShow(QObject* sender) override;
    void FormActivate(QObject* sender) override;
    void B_AlteracoesClick(QObject* sender);
    void SpeedButton8Click(QObject* sender);
    void DBEdit2Exit(QObject* sender);
};
