#pragma once

#include <QString>

class TQuery;

// Sorting a browse query by a column title: the last ORDER BY marker line (not the first
// line, which is the statement's own) and everything after it are dropped, the marker
// lines are appended, then "ORDER BY " with the quoted field name and the direction, if
// any, and the query is opened again under the hourglass. A query that fails to open
// stays closed with its new text, and the failure passes on.
//
// whereMarker says when a WHERE marker line goes in before the ORDER BY marker: on a
// browse screen when the text has none yet; on a record editor whenever no ORDER BY
// marker line was found.
enum class TWhereMarkerRule { WhenTextHasNone, WhenNoOrderBy };

void OrdenaPorTitulo(TQuery& query, const QString& fieldName, const QString& direction,
                     TWhereMarkerRule whereMarker);
