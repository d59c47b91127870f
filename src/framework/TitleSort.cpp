/*
 * Rewrites a query's text so that it sorts by one field, then opens it again. It works on a copy
 * of the lines and assigns them back in one go.
 */
#include "TitleSort.h"

#include "platform/db/TQuery.h"
#include "platform/db/sql/SqlLexer.h"
#include "platform/ui/controls/THourglass.h"
#include "search/QueryMarkers.h"

void OrdenaPorTitulo(TQuery& query, const QString& fieldName, const QString& direction,
                     TWhereMarkerRule whereMarker) {
    THourglass hourglass;
    QStringList lines = query.SQL().Items();
    const bool hasWhere = QueryMarkers::LastMarkerLine(lines, QueryMarkers::kWhere) >= 0;
    const int order = QueryMarkers::LastMarkerLine(lines, QueryMarkers::kOrderBy);
    const bool found = order > 0;
    if (found) lines = lines.mid(0, order);
    const bool addWhere = whereMarker == TWhereMarkerRule::WhenTextHasNone ? !hasWhere : !found;
    if (addWhere) lines << QueryMarkers::kWhere;
    QString orderBy = QStringLiteral("ORDER BY ") + QuoteIdentifier(fieldName);
    if (!direction.isEmpty()) orderBy += QLatin1Char(' ') + direction;
    lines << QueryMarkers::kOrderBy << orderBy;
    query.SQL().Assign(lines);
    query.Open();
}
