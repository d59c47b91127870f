/*
 * Answers name lookups from sets read in one go and reloads them when the version token differs
 * from the one kept. Refresh also allows IsRoutine one more extra read of the functions, and a
 * lookup made before any load triggers it.
 */
#include "OracleCatalog.h"

void TOracleCatalog::Reset() {
    names_ = {};
    version_.clear();
    loaded_ = false;
}

void TOracleCatalog::Load() {
    names_ = {};
    LoadFunctions(names_.functions);
    LoadObjects(names_.tables, names_.schemas);
    if (ignoreCase_) {
        for (QSet<QString>* set : {&names_.functions, &names_.tables, &names_.schemas}) {
            QSet<QString> upper;
            upper.reserve(set->size());
            for (const QString& name : *set)
                upper.insert(name.toUpper());
            *set = std::move(upper);
        }
    }
    loaded_ = true;
}

void TOracleCatalog::Refresh() {
    functionsReread_ = false;
    // The token is taken before loading, so a change made while the sets are being read still
    // shows as a new version at the next Refresh.
    const QByteArray version = Version();
    if (loaded_ && version == version_) return;
    version_ = version;
    Load();
}

bool TOracleCatalog::IsFunction(const QString& name) {
    if (!loaded_) Refresh();
    return names_.functions.contains(Key(name));
}

bool TOracleCatalog::IsRoutine(const QString& name) {
    if (IsFunction(name)) return true;
    if (functionsReread_) return false;
    // Set before the read, so several unknown names share one read.
    functionsReread_ = true;
    QSet<QString> functions;
    LoadFunctions(functions);
    names_.functions.clear();
    for (const QString& f : functions)
        names_.functions.insert(Key(f));
    return names_.functions.contains(Key(name));
}

bool TOracleCatalog::IsTable(const QString& name) {
    if (!loaded_) Refresh();
    return names_.tables.contains(Key(name));
}

bool TOracleCatalog::IsSchema(const QString& name) {
    if (!loaded_) Refresh();
    return names_.schemas.contains(Key(name));
}
