#pragma once

#include "platform/db/postgres/PgApi.h"

#include <QString>
#include <QVariant>

// The server code's statements over the driver's libpq edge: they throw EDatabaseError with
// the server's whole report (its detail and hint too), for the administrator who reads it.
namespace PgServerApi {

using TResult = PgApi::TResult;

// Runs a text of one or more statements without parameters.
void Exec(PGconn* conn, const QString& sql);
// Runs one statement with its parameters ($1, $2, ...; a QByteArray goes as bytes, an invalid
// or null value as NULL, anything else as its text) and returns its result.
TResult Exec(PGconn* conn, const QString& sql, const QVariantList& values);
// The first column of the first row as text; a null QString for no row or NULL.
QString Value(PGconn* conn, const QString& sql, const QVariantList& values = {});

// Runs the caller's work inside a transaction: committed when it returns, rolled back when
// it throws.
template <typename F> void InTransaction(PGconn* conn, F&& work) {
    Exec(conn, QStringLiteral("BEGIN"));
    try {
        work();
    } catch (...) {
        PgApi::TryExec(conn, "ROLLBACK");
        throw;
    }
    Exec(conn, QStringLiteral("COMMIT"));
}

} // namespace PgServerApi
