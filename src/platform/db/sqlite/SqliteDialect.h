#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct sqlite3;

// What one statement text becomes on the engine. Some texts have a plan that suits only
// some of the values bound to them (an index that narrows a search to few rows costs more
// than reading on when most rows match): then `check`, a query over the same parameters
// giving one value, runs before each execution, and `texts` run when it gives true,
// `otherwise` when it does not.
struct TSqliteTranslation {
    QStringList texts;
    QString check;
    QStringList otherwise;
};

// A SQL dialect spoken over the embedded engine. The connection hands every statement
// text to TranslateForValues() (once per distinct text; the connection caches the result) and
// runs the statements it returns, in order.
class TSqliteDialect {
public:
    virtual ~TSqliteDialect() = default;

    virtual QString Name() const = 0;
    // Registers on the connection the functions that translated statements call.
    virtual void Attach(sqlite3* db) = 0;
    // Undoes Attach on a connection that its host keeps using after we let it go.
    virtual void Detach(sqlite3*) {}
    // One statement text (parameters written as ?N) to the engine's statements. Throws
    // EDatabaseError naming a construct that cannot be translated.
    virtual QStringList Translate(const QString& sql, sqlite3* db) = 0;
    // The same with the plan chosen by the bound values where that pays (see
    // TSqliteTranslation); what the connection runs.
    virtual TSqliteTranslation TranslateForValues(const QString& sql, sqlite3* db) {
        return {Translate(sql, db), {}, {}};
    }
    // Whether an empty text is stored as NULL (Oracle does so).
    virtual bool EmptyStringIsNull() const { return false; }
};

// Dialects register themselves by name, each from its own library, through an explicit
// call of whoever needs them (a static initialiser in a static library could be dropped).
namespace SqliteDialects {
using Factory = std::function<std::shared_ptr<TSqliteDialect>()>;
void Register(const QString& name, Factory factory);
// Null for an empty name or "SQLITE" (the engine's own dialect); throws for an unknown one.
std::shared_ptr<TSqliteDialect> Create(const QString& name);
} // namespace SqliteDialects
