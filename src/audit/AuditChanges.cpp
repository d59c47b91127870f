/*
 * Turns the JSON list of one history record into the single line the user reads, in the list's own
 * order.
 */
#include "AuditChanges.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace AuditChanges {

QString Describe(const QString& json, const QString& operation, const TAuditColumns& columns,
                 const std::function<QString(const QString& key)>& entryCode) {
    const QString op = operation.trimmed();
    QStringList parts;
    // Text that is not a JSON array yields no items, and so an empty result.
    for (const QJsonValue& v : QJsonDocument::fromJson(json.toUtf8()).array()) {
        const QJsonObject o = v.toObject();
        const auto column = columns.constFind(o.value(QLatin1String("c")).toString());
        if (column == columns.constEnd()) continue;
        auto text = [&](const char* side) {
            const QJsonValue value = o.value(QLatin1String(side));
            if (value.isNull() || value.isUndefined()) return QStringLiteral("—");
            // Numbers come as JSON numbers from one engine and as texts from the other.
            const QString stored =
                value.isDouble() ? QString::number(value.toDouble(), 'f', 0) : value.toString();
            // The code lookup takes precedence over the values map.
            if (column->entryKey && entryCode) return entryCode(stored);
            // With D mapped to Débito, D reads Débito and an unmapped X stays X.
            return column->values.value(stored, stored);
        };
        QString change;
        if (op == QLatin1String("I"))
            change = text("n");
        else if (op == QLatin1String("D"))
            change = text("o");
        else
            change = text("o") + QStringLiteral(" → ") + text("n");
        // A change of a column titled Tipo from D to C, both unmapped, gives "Tipo: D → C".
        parts << column->title + QStringLiteral(": ") + change;
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace AuditChanges
