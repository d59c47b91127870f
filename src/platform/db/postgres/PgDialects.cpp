/*
 * Keeps dialect factories in one shared registry: Register fills it, Create reads it, so
 * registration must come first.
 */
#include "PgDialect.h"
#include "platform/db/DialectRegistry.h"

namespace PgDialects {
namespace {
TDialectRegistry<TPgDialect>& Registry() {
    // Built on first call, so it exists even for callers running during static initialisation.
    static TDialectRegistry<TPgDialect> registry(QStringLiteral("POSTGRESQL"));
    return registry;
}
} // namespace

void Register(const QString& name, Factory factory) {
    Registry().Register(name, std::move(factory));
}

std::shared_ptr<TPgDialect> Create(const QString& name) {
    return Registry().Create(name);
}

} // namespace PgDialects
