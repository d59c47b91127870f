/*
 * Writes the WHERE and ORDER BY lines of a statement held as a list of lines. WhereLine chooses
 * the column expression by case mode or date handling and leaves the comparison itself to
 * Predicado. PutWhereLine and PutOrderBy then place such lines in the list, using the marker lines
 * to find the place. CountUpToTwo works on the opened dataset instead and moves its cursor.
 */
#include "SearchStatement.h"

#include "QueryMarkers.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/TStringList.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TFieldType.h"
#include "platform/db/sql/SqlLexer.h"

namespace SearchStatement {

QString Predicado(const QString& operador, const QString& valor) {
    // QuoteString doubles inner quotes and adds the outer ones, which are cut off again so that
    // '%' can go inside them: d'Ouro with "Contendo" gives LIKE '%d''Ouro%'.
    QString body = QuoteString(valor.trimmed());
    body = body.mid(1, body.size() - 2); // the literal's body, quotes doubled
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE '%") + body + QStringLiteral("%' ");
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE '") + body + QStringLiteral("%' ");
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE '%") + body + QStringLiteral("' ");
    // Any other operador goes into the SQL text as it stands, so callers must pass an SQL
    // comparison operator such as "=".
    return operador + QStringLiteral(" '") + body + QStringLiteral("' ");
}

namespace {

bool IsPattern(const QString& operador) {
    return operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado") ||
           operador == QLatin1String("Finalizado");
}

// The session's short date format ("dd/mm/yyyy") as a TO_CHAR mask ("DD/MM/YYYY").
QString DateMask() {
    const QString format = FormatSettings::ShortDateFormat();
    QString mask;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i).toLower();
        qsizetype run = 1;
        // A run of one letter, whatever its case, becomes a single mask element, and other
        // characters are copied: "dd-mm-yy" gives "DD-MM-YY", since only more than two y's make
        // YYYY.
        while (i + run < format.size() && format.at(i + run).toLower() == c)
            ++run;
        if (c == QLatin1Char('d'))
            mask += QStringLiteral("DD");
        else if (c == QLatin1Char('m'))
            mask += QStringLiteral("MM");
        else if (c == QLatin1Char('y'))
            mask += run > 2 ? QStringLiteral("YYYY") : QStringLiteral("YY");
        else
            mask += QString(run, format.at(i));
        i += run;
    }
    return mask;
}

// A date is compared as the grid shows it: a pattern against its text in the session's date
// format; the other operators against a date typed in that format, on a text that sorts as
// the dates do. A typed text that is no date finds nothing.
QString DatePredicate(const QString& quoted, const QString& operador, const QString& typed) {
    if (IsPattern(operador))
        return QStringLiteral("TO_CHAR(") + quoted + QStringLiteral(", ") +
               QuoteString(DateMask()) + QStringLiteral(") ") + Predicado(operador, typed);
    const QDateTime date = FormatSettings::TryStrToDateTime(typed.trimmed());
    // A condition that is always false keeps the statement valid while matching no row.
    if (!date.isValid()) return QStringLiteral("1 = 0 ");
    // With the format dd/mm/yyyy, 05/03/2024 typed with ">=" is compared as >= '20240305'.
    return QStringLiteral("TO_CHAR(") + quoted + QStringLiteral(", 'YYYYMMDD') ") +
           Predicado(operador, date.toString(QStringLiteral("yyyyMMdd")));
}

} // namespace

QString WhereLine(const QString& column, const QString& operador, const QString& typed,
                  TCaseMode mode, bool isDate) {
    const QString quoted = QuoteIdentifier(column);
    if (isDate) return QStringLiteral("WHERE ") + DatePredicate(quoted, operador, typed);
    QString expression = quoted;
    QString value = typed;
    if (mode == TCaseMode::Upper) {
        expression = QStringLiteral("Upper(") + quoted + QLatin1Char(')');
        // Column and value must be converted alike; converting only one would miss rows that
        // differ in case.
        value = typed.toUpper();
    } else if (mode == TCaseMode::Lower) {
        expression = QStringLiteral("Lower(") + quoted + QLatin1Char(')');
        value = typed.toLower();
    }
    return QStringLiteral("WHERE ") + expression + QLatin1Char(' ') + Predicado(operador, value);
}

void PutWhereLine(TStringList& sql, const QString& whereLine) {
    int start = QueryMarkers::LastMarkerLine(sql.Items(), QueryMarkers::kWhere);
    const int end = QueryMarkers::LastMarkerLine(sql.Items(), QueryMarkers::kOrderBy);
    // Without a WHERE marker the new part goes just before the ORDER BY marker, or at the end of
    // the list when that is absent too.
    if (start < 0) start = end >= 0 ? end : sql.Count();
    sql.BeginUpdate();
    for (int i = start; i < end; ++i)
        sql.Delete(start);
    sql.Insert(start, QueryMarkers::kWhere);
    sql.Insert(start + 1, whereLine);
    sql.EndUpdate();
}

void PutOrderBy(TStringList& sql, const QString& column) {
    const int from = QueryMarkers::LastMarkerLine(sql.Items(), QueryMarkers::kOrderBy);
    sql.BeginUpdate();
    // The old marker goes together with the lines after it; with no marker yet, nothing is deleted
    // and the order is simply appended.
    if (from >= 0)
        while (sql.Count() > from)
            sql.Delete(from);
    sql.Add(QueryMarkers::kOrderBy);
    sql.Add(QStringLiteral("ORDER BY ") + QuoteIdentifier(column));
    sql.EndUpdate();
}

bool IsDateColumn(const TDataSet& dataSet, const QString& column) {
    const TField* field = dataSet.Active() ? dataSet.FindField(column) : nullptr;
    return field && IsDateTimeType(field->DataType());
}

int CountUpToTwo(TDataSet& dataSet) {
    dataSet.First();
    if (dataSet.Eof()) return 0;
    dataSet.Next(); // reads the second row at most
    // A result of 2 means two or more, which is enough to tell a single match from several.
    const int count = dataSet.Eof() ? 1 : 2;
    dataSet.First();
    return count;
}

} // namespace SearchStatement
