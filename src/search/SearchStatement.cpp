#include "SearchStatement.h"

#include "QueryMarkers.h"
#include "platform/base/TStringList.h"
#include "platform/db/TDataSet.h"
#include "platform/db/sql/SqlLexer.h"

namespace SearchStatement {

QString Predicado(const QString& operador, const QString& valor) {
    QString body = QuoteString(valor.trimmed());
    body = body.mid(1, body.size() - 2); // the literal's body, quotes doubled
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE '%") + body + QStringLiteral("%' ");
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE '") + body + QStringLiteral("%' ");
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE '%") + body + QStringLiteral("' ");
    return operador + QStringLiteral(" '") + body + QStringLiteral("' ");
}

QString WhereLine(const QString& column, const QString& operador, const QString& typed,
                  TCaseMode mode) {
    const QString quoted = QuoteIdentifier(column);
    QString expression = quoted;
    QString value = typed;
    if (mode == TCaseMode::Upper) {
        expression = QStringLiteral("Upper(") + quoted + QLatin1Char(')');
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
    if (from >= 0)
        while (sql.Count() > from)
            sql.Delete(from);
    sql.Add(QueryMarkers::kOrderBy);
    sql.Add(QStringLiteral("ORDER BY ") + QuoteIdentifier(column));
    sql.EndUpdate();
}

int CountUpToTwo(TDataSet& dataSet) {
    dataSet.First();
    if (dataSet.Eof()) return 0;
    dataSet.Next(); // reads the second row at most
    const int count = dataSet.Eof() ? 1 : 2;
    dataSet.First();
    return count;
}

} // namespace SearchStatement
