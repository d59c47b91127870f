#include "QueryMarkers.h"

#include "platform/base/TStringList.h"
#include "platform/db/SqlLexer.h"

namespace QueryMarkers {

int LastLineContaining(const QStringList& lines, const QString& text) {
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines[i].contains(text)) return i;
    return -1;
}

int LastLineContaining(const TStringList& lines, const QString& text) {
    return LastLineContaining(lines.Items(), text);
}

QString OrderByLine(const QString& column) {
    return QStringLiteral("ORDER BY ") + QuoteIdentifier(column);
}

} // namespace QueryMarkers
