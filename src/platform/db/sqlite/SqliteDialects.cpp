/*
 * Keeps one registry of dialect factories for the whole program, built on first use so that it
 * exists however early Register or Create is called.
 */
#include "SqliteDialect.h"
#include "platform/db/DialectRegistry.h"

namespace SqliteDialects {
namespace {
TDialectRegistry<TSqliteDialect>& Registry() {
    static TDialectRegistry<TSqliteDialect> registry(QStringLiteral("SQLITE"));
    return registry;
}
} // namespace

void Register(const QString& name, Factory factory) {
    Registry().Register(name, std::move(factory));
}

std::shared_ptr<TSqliteDialect> Create(const QString& name) {
    return Registry().Create(name);
}

} // namespace SqliteDialects
