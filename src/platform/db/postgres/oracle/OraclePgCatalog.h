#pragma once

#include "platform/db/oracle/OracleCatalog.h"

#include <QHash>

typedef struct pg_conn PGconn;

// The names a PostgreSQL connection knows, read from pg_catalog in one query: schemas,
// tables and views of every schema but the server's own, and functions, a package routine
// schema.package$routine known by Oracle's name SCHEMA.PACKAGE.ROUTINE. A name in lower
// case (as the server folds unquoted names) is known by its upper-case form; any other
// exactly as written. Nothing is asked of the server before each text: routines are read
// again when one that a statement calls is not found, and a table the catalog does not know
// is written as the statement wrote it, which the server folds as Oracle would.
class TPgOracleCatalog final : public TOracleCatalog {
public:
    // Reads this connection from now on; what another one held is forgotten.
    void Use(PGconn* conn);
    // The server's spelling of a routine or table known by Oracle's name (a null string for
    // a name the catalog does not know).
    QString ServerName(const QString& name) const { return serverNames_.value(name); }

protected:
    QByteArray Version() override { return {}; }
    void LoadFunctions(QSet<QString>& into) override;
    void LoadObjects(QSet<QString>& tables, QSet<QString>& schemas) override;

private:
    PGconn* conn_ = nullptr;
    QHash<QString, QString> serverNames_;
};

// A server name part in Oracle's form: upper case when it is a plain lower-case name.
QString OracleFormOf(const QString& serverName);
// An Oracle name part as the server writes it: lower case when it is a plain upper-case
// name, quoted otherwise.
QString ServerFormOf(const QString& oracleName);
