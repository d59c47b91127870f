#include "QueryMarkers.h"

namespace QueryMarkers {

int LastLineContaining(const QStringList& lines, const QString& text) {
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines[i].contains(text)) return i;
    return -1;
}

} // namespace QueryMarkers
