/*
 * Keeps one table for the whole program, from an engine's upper-case name to the two functions
 * that open or adopt its connections. An engine has to be registered before Connect or Adopt names
 * it, else Find raises an error.
 */
#include "Driver.h"

#include "EDatabaseError.h"

#include <QHash>

namespace DriverRegistry {
namespace {

struct Engine {
    TConnectFunction connect;
    TAdoptFunction adopt;
};

// The table is built on the first call, so it is ready even for a registration that runs during
// static initialization.
QHash<QString, Engine>& Engines() {
    // Engines register themselves from their own libraries.
    static QHash<QString, Engine> engines;
    return engines;
}

// The reference points into the table, where a later registration may move the entries; use it at
// once and don't keep it.
const Engine& Find(const QString& engine) {
    const auto it = Engines().constFind(engine.toUpper());
    if (it == Engines().constEnd())
        throw EDatabaseError(
            QStringLiteral("Driver de banco de dados desconhecido: '%1'").arg(engine));
    return *it;
}

} // namespace

void RegisterEngine(const QString& engine, TConnectFunction connect, TAdoptFunction adopt) {
    // A second registration under the same name, in whatever letter case, replaces both functions.
    Engines().insert(engine.toUpper(), Engine{std::move(connect), std::move(adopt)});
}

bool HasEngine(const QString& engine) {
    return Engines().contains(engine.toUpper());
}

std::unique_ptr<IDriverConnection> Connect(const QString& engine, const QString& path,
                                           const QString& dialect) {
    return Find(engine).connect(path, dialect);
}

std::unique_ptr<IDriverConnection> Adopt(const QString& engine, void* native,
                                         const QString& dialect) {
    if (!native) throw EDatabaseError(QStringLiteral("Conexão de banco de dados inválida (nula)"));
    return Find(engine).adopt(native, dialect);
}

} // namespace DriverRegistry
