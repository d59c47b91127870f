#pragma once

#include <QString>
#include <QVariant>
#include <libpq-fe.h>
#include <memory>

// The server code's one edge to libpq: a result that clears itself, and statements that throw
// EDatabaseError with the server's text when they fail.
namespace PgServerApi {

struct TResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using TResult = std::unique_ptr<PGresult, TResultDeleter>;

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
        PQclear(PQexec(conn, "ROLLBACK"));
        throw;
    }
    Exec(conn, QStringLiteral("COMMIT"));
}

} // namespace PgServerApi
