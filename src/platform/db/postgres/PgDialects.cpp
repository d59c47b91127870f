#include "PgDialect.h"
#include "platform/db/EDatabaseError.h"

#include <QHash>

namespace PgDialects {
namespace {
QHash<QString, Factory>& Factories() {
    static QHash<QString, Factory> factories;
    return factories;
}
} // namespace

void Register(const QString& name, Factory factory) {
    Factories().insert(name.toUpper(), std::move(factory));
}

std::shared_ptr<TPgDialect> Create(const QString& name) {
    const QString key = name.trimmed().toUpper();
    if (key.isEmpty() || key == QLatin1String("POSTGRESQL")) return nullptr;
    const auto it = Factories().constFind(key);
    if (it == Factories().constEnd())
        throw EDatabaseError(QStringLiteral("Dialeto SQL desconhecido: '%1'").arg(name));
    return (*it)();
}

} // namespace PgDialects
