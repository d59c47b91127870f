#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class TDataSet;

// The criterion lines of the filter builder: one line per criterion, each naming a column
// of the filtered query and comparing it with the typed values. A typed value reaches the
// SQL only as a string literal, a validated number, a validated list or through TO_DATE;
// a column only as a double-quoted identifier of one of the query's own fields.
namespace FilterCriteria {

struct TCriterion {
    QString conector; // "E" (and) or "OU" (or); ignored on the first row
    QString campo;    // a field of the filtered query
    QString operador; // one of Operators()
    QString valor1;
    QString valor2; // "ENTRE" only
};

enum class TOutcome {
    Ok,
    InvalidDate,     // a date value that cannot be read: the caller shows the date message
    InvalidCriterion // anything else that cannot make a valid condition: fails the test
};

struct TWhere {
    TOutcome outcome = TOutcome::Ok;
    QStringList lines; // the criterion lines, in row order
};

// The twelve operator names, in the order the operator list shows them.
const QStringList& Operators();
// SQL operator of an operator name; empty for an unknown name.
QString SqlOperator(const QString& operador);

// Builds the criterion lines for the rows against the filtered query's fields.
TWhere BuildCriteria(const std::vector<TCriterion>& rows, const TDataSet& table);

// Helpers, exposed for their own tests.
bool IsPlainNumber(const QString& text);
bool IsValidList(const QString& text);
// "TO_DATE('dd/mm/yyyy', 'DD-MM-YYYY')" for a date typed in the short date format; empty
// when the text is no date.
QString DateLiteral(const QString& text);

} // namespace FilterCriteria
