#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The typed search of a browse screen, written into its statement: the statement's own
// lines (up to the filter's WHERE marker, or the ORDER BY marker) are wrapped in a select
// that keeps the rows whose columns contain the typed text, ignoring case and accents.
// The filter builder and the title sort keep working on what follows, so the three
// combine. The typed text reaches the engine only as bound values.
namespace LocateStatement {

struct TColumn {
    QString field; // a field of the statement
    bool numeric = false;
};

// The text in the form the columns are compared in: upper case, without accents.
QString Fold(const QString& text);

// The lines without any earlier search, then, when typed is not blank, wrapped with the
// search over the columns; the pattern is bound as the parameter Parameter().
QStringList Apply(const QStringList& lines, const std::vector<TColumn>& columns,
                  const QString& typed);
QString Parameter();
QString Pattern(const QString& typed);

// A statement that counts the rows the lines give, without their order.
QStringList CountOf(const QStringList& lines);
// A statement giving one column per row of the lines, without their order, for counting
// them up to a limit as they are read.
QStringList RowsOf(const QStringList& lines);

} // namespace LocateStatement
