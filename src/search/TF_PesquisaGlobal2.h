#pragma once

#include "TPickListForm.h"
#include "pgStyle.h"

class TSpeedButton;

// The wider twin of TF_PesquisaGlobal5 for the suite's screens: the search button sits on
// the search panel, Enter anywhere in the panel searches, a search never confirms by
// itself, and ROWID columns get no special treatment.
class TF_PesquisaGlobal2 : public TPickListForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* owner = nullptr);

    // As TF_PesquisaGlobal5::Open, without an initial order.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style);

    TSpeedButton* B_Pesquisa = nullptr;

    void B_PesquisaClick(QObject* sender);
    void FormShow(QObject* sender);
    void DBGrid1KeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift);

protected:
    TSpeedButton* SearchButton() const override { return B_Pesquisa; }
    void ColumnsListed(int defaultField) override;
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
