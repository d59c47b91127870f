#pragma once

#include "transfer/TransferColumn.h"

#include <QStringList>

// The register's statements and its list's columns, shared by its screen and by quira-db.
namespace HistoricoStatements {

// The browse statement: every entry with its type, flags and reversal entry.
QStringList Browse();
// The update object's statements: bound to the browse statement's column names.
QStringList Modify();
QStringList Insert();
QStringList Delete();

// The columns the list shows when it opens, titled in the interface language (1 Portuguese,
// 2 Spanish, 3 English), with the grid's widths.
TTransferColumns ListColumns(int language);
// The other columns of the browse statement a user may choose to show: the type, the
// single-entry flag, the ECD flag (by the flags' words) and the reversal entry's code and
// description.
TTransferColumns ChoosableColumns(int language);

// How the list words a flag, 0 and 1: as the browse statement words the single-entry flag,
// the same in every interface language.
TValueTexts FlagWords();

} // namespace HistoricoStatements
