#pragma once

#include <QString>
#include <QStringList>

// The comment lines that mark where a browse or search query's filter part and order part
// begin. Filters and title clicks find the last marker line and replace what follows it.
namespace QueryMarkers {

inline const QString kWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString kOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// Index of the last line that is the marker (blanks around it aside); -1 when none is.
// A criterion line that merely holds the marker's text, inside a value the user typed,
// is not a marker line.
int LastMarkerLine(const QStringList& lines, const QString& marker);

} // namespace QueryMarkers
