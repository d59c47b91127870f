/*
 * Finds a marker line by scanning a statement's lines from the end.
 */
#include "QueryMarkers.h"

namespace QueryMarkers {

int LastMarkerLine(const QStringList& lines, const QString& marker) {
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines[i].trimmed() == marker) return i;
    return -1;
}

} // namespace QueryMarkers
