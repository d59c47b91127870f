#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

typedef struct pg_conn PGconn;

// One statement a dialect gives the server. Parameters are written as ?N, as the layer
// writes them; the connection renumbers them for the server. Values that the translation
// moved out of the text (a role's password, say) travel as parameters numbered after the
// highest ?N of the caller's text, so that they never appear in a statement text that the
// server could log.
struct TPgStatementText {
    QString sql;
    QStringList hiddenValues;
};

// A SQL dialect spoken over PostgreSQL. The connection hands every statement text to
// Translate() (once per distinct text; the connection caches the result) and runs the
// statements it returns, in order.
class TPgDialect {
public:
    virtual ~TPgDialect() = default;

    virtual QString Name() const = 0;
    // Prepares a new connection for the translated statements (session settings).
    virtual void Attach(PGconn*) {}
    // One statement text (parameters written as ?N) to the server's statements. Throws
    // EDatabaseError naming a construct that cannot be translated. The connection is there
    // to look up names (schemas, tables, routines) when the text needs them.
    virtual std::vector<TPgStatementText> Translate(const QString& sql, PGconn* conn) = 0;
    // Whether an empty text is stored as NULL (Oracle does so).
    virtual bool EmptyStringIsNull() const { return false; }
};

// Dialects register themselves by name, each from its own library, through an explicit
// call of whoever needs them.
namespace PgDialects {
using Factory = std::function<std::shared_ptr<TPgDialect>()>;
void Register(const QString& name, Factory factory);
// Null for an empty name or "POSTGRESQL" (the server's own dialect); throws for an unknown one.
std::shared_ptr<TPgDialect> Create(const QString& name);
} // namespace PgDialects
