#include "PgApi.h"

#include <libpq-fe.h>

namespace PgApi {

void TConnCloser::operator()(PGconn* conn) const {
    PQfinish(conn);
}

void TResultCloser::operator()(PGresult* res) const {
    PQclear(res);
}

namespace {

QString ConnectionText(PGconn* conn) {
    // libpq ends its messages with a newline, sometimes several lines.
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

} // namespace

TConnHandle Connect(const QString& conninfo) {
    const QByteArray info = conninfo.toUtf8();
    // Our texts travel in UTF-8 whatever the string or the environment say; the string's
    // own settings come first, ours after them win.
    const char* const keywords[] = {"dbname", "fallback_application_name", "client_encoding",
                                    nullptr};
    const char* const values[] = {info.constData(), "quira", "UTF8", nullptr};
    TConnHandle conn(PQconnectdbParams(keywords, values, 1));
    if (!conn) throw EDatabaseError(QStringLiteral("out of memory"));
    if (PQstatus(conn.get()) != CONNECTION_OK) throw EDatabaseError(ConnectionText(conn.get()));
    // The server's notices (a routine's RAISE NOTICE) are not for the user's terminal.
    PQsetNoticeProcessor(
        conn.get(), [](void*, const char*) {}, nullptr);
    return conn;
}

TResult Check(PGconn* conn, TResult res) {
    if (!res) throw EPgError(ConnectionText(conn), QString());
    switch (PQresultStatus(res.get())) {
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
    case PGRES_SINGLE_TUPLE:
    case PGRES_EMPTY_QUERY:
        return res;
    default:
        break;
    }
    const char* primary = PQresultErrorField(res.get(), PG_DIAG_MESSAGE_PRIMARY);
    const char* state = PQresultErrorField(res.get(), PG_DIAG_SQLSTATE);
    // Without a primary message the failure is libpq's own (a lost connection).
    const QString text = primary ? QString::fromUtf8(primary)
                                 : QString::fromUtf8(PQresultErrorMessage(res.get())).trimmed();
    const QString sqlState = state ? QString::fromLatin1(state) : QString();
    const QString full = QString::fromUtf8(PQresultErrorMessage(res.get())).trimmed();
    // A row held by another session past the lock timeout is said in words a user
    // understands, as the embedded engine's driver does; the server's text follows.
    if (sqlState == QLatin1String(EPgError::kLockNotAvailable))
        throw EPgError(QStringLiteral("O banco de dados está em uso por outro usuário. Tente "
                                      "novamente em instantes. (%1)")
                           .arg(text),
                       sqlState, full);
    throw EPgError(text.isEmpty() ? ConnectionText(conn) : text, sqlState, full);
}

TResult Exec(PGconn* conn, const QByteArray& sql) {
    return Check(conn, TResult(PQexec(conn, sql.constData())));
}

bool TryExec(PGconn* conn, const char* sql) {
    TResult res(PQexec(conn, sql));
    return res && PQresultStatus(res.get()) == PGRES_COMMAND_OK;
}

TTxState TransactionState(PGconn* conn) {
    switch (PQtransactionStatus(conn)) {
    case PQTRANS_IDLE:
        return TTxState::Idle;
    case PQTRANS_INTRANS:
    case PQTRANS_ACTIVE:
        return TTxState::InTransaction;
    case PQTRANS_INERROR:
        return TTxState::Failed;
    default:
        return TTxState::Unknown;
    }
}

} // namespace PgApi
