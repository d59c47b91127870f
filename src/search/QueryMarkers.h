#pragma once

#include <QString>
#include <QStringList>

// The comment lines that mark where a browse or search query's filter part and order part
// begin. Filters and title clicks find the last line holding a marker and replace what
// follows it.
namespace QueryMarkers {

inline const QString kWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString kOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// Index of the last line that contains the text; -1 when none does.
int LastLineContaining(const QStringList& lines, const QString& text);

} // namespace QueryMarkers
