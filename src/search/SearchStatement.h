#pragma once

#include <QString>
#include <QStringList>

class TDataSet;
class TStringList;

// The pieces the pick-list dialogs write into their wrapped statement. A typed value
// reaches the SQL only as a string literal with inner quotes doubled; a column only as a
// double-quoted identifier of one of the statement's own fields.
namespace SearchStatement {

// How the column and the typed value are compared.
enum class TCaseMode { Upper, Lower, Exact };

// The predicate after the column expression: LIKE with the value's pattern for
// "Contendo", "Iniciado" and "Finalizado", else the operator and the literal; the value
// is trimmed, and '%' and '_' stay wildcards of LIKE.
QString Predicado(const QString& operador, const QString& valor);

// "WHERE <column expression> <predicate>", the value converted by the case mode. A date
// column is compared in the text the grid shows for it (the session's date format), on
// every engine, whatever the case mode.
QString WhereLine(const QString& column, const QString& operador, const QString& typed,
                  TCaseMode mode, bool isDate = false);

// Whether the open dataset's column holds dates (false when it has no such column).
bool IsDateColumn(const TDataSet& dataSet, const QString& column);

// Puts the WHERE marker and the line after the last WHERE marker line, replacing what
// stood between it and the ORDER BY marker.
void PutWhereLine(TStringList& sql, const QString& whereLine);

// Replaces everything from the last ORDER BY marker line on with the marker and an
// ascending order by the column.
void PutOrderBy(TStringList& sql, const QString& column);

// The rows of an open dataset counted up to two (a count that stops early, so a huge
// result costs no more than its first rows); the first row is current afterwards.
int CountUpToTwo(TDataSet& dataSet);

} // namespace SearchStatement
