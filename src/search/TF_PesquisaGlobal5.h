#pragma once

#include "TPickListForm.h"
#include "pgStyle.h"

class TSpeedButton;
class TDataSet;

// The pick list the module's screens call: the caller's SELECT wrapped so that a search
// and a title click can add their clauses, a search panel in word-search style, and a
// search that confirms at once when it leaves a single row. ROWID columns can be returned
// but are neither listed nor shown.
class TF_PesquisaGlobal5 : public TPickListForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* owner = nullptr);

    // Shows the dialog over the statement and returns the chosen row's value of column
    // ResultField (1-based); null when cancelled or confirmed on an empty result. An
    // error opening the statement reaches the caller.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString& OrderField);

    TSpeedButton* B_Localiza = nullptr;

    void B_LocalizaClick(QObject* sender);
    void Word_SearchChange(QObject* sender);
    void FormShow(QObject* sender);
    void QueryAfterOpen(TDataSet* dataSet);

protected:
    TSpeedButton* SearchButton() const override { return B_Localiza; }
    void ColumnsListed(int defaultField) override;
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
