#pragma once

#include "AuditChanges.h"
#include "platform/db/TQuery.h"

#include <functional>

// The change history's records as its window lists and prints them: the time in the
// workstation's zone as the grids show dates, the operation and the changed fields in the
// user's words, each row worked out once as it is fetched; the other columns as stored.
class TChangeHistoryQuery : public TQuery {
    Q_OBJECT

public:
    explicit TChangeHistoryQuery(QObject* owner = nullptr) : TQuery(owner) {}

    // How the register shows its columns (AuditChanges::Describe).
    TAuditColumns Columns;
    // An operation's name (I, U, D).
    std::function<QString(const QString& operation)> OperationText;
    // An entry's code for its key.
    std::function<QString(const QString& key)> EntryCode;

protected:
    std::vector<TFieldDef> OpenCursor() override;
    bool FetchRow(TRowStore& store) override;

private:
    int when_ = -1;      // DATA_HORA
    int operation_ = -1; // OPERACAO
    int changes_ = -1;   // ALTERACOES
};
