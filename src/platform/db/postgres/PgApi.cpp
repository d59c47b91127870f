#include "PgApi.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <libpq-fe.h>
#include <utility>
#include <vector>

namespace PgApi {

void TConnCloser::operator()(PGconn* conn) const {
    PQfinish(conn);
}

void TResultCloser::operator()(PGresult* res) const {
    PQclear(res);
}

namespace {

// The value a connection was made with for one of libpq's settings.
QString Setting(PGconn* conn, const char* keyword) {
    QString value;
    PQconninfoOption* options = PQconninfo(conn);
    for (const PQconninfoOption* o = options; o && o->keyword; ++o)
        if (qstrcmp(o->keyword, keyword) == 0 && o->val) value = QString::fromUtf8(o->val);
    PQconninfoFree(options);
    return value;
}

QString ConnectionText(PGconn* conn) {
    // libpq ends its messages with a newline, sometimes several lines.
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

} // namespace

QString Normalized(const QString& conninfo) {
    const QString trimmed = conninfo.trimmed();
    for (const QLatin1String scheme :
         {QLatin1String("postgresql://"), QLatin1String("postgres://")})
        if (trimmed.startsWith(scheme, Qt::CaseInsensitive))
            return scheme + trimmed.mid(scheme.size());
    return trimmed;
}

TConnHandle Connect(const QString& conninfo) {
    const QByteArray info = Normalized(conninfo).toUtf8();
    {
        // libpq repeats a string it cannot read in its message, password and all: only what
        // lies outside its quotes is shown.
        char* error = nullptr;
        PQconninfoOption* options = PQconninfoParse(info.constData(), &error);
        if (!options) {
            static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"?"));
            QString reason = QString::fromUtf8(error ? error : "").trimmed();
            PQfreemem(error);
            reason.replace(quoted, QStringLiteral("\"…\""));
            throw EDatabaseError(
                QStringLiteral("A cadeia de conexão com o servidor não pôde ser lida (%1)")
                    .arg(reason));
        }
        PQconninfoFree(options);
    }
    // A server that does not answer is given up after a while, unless the string or the
    // environment says how long; the string's own settings come first, so that its
    // connect_timeout wins. Our texts travel in UTF-8 whatever the string or the environment
    // say: those settings come after the string and win.
    std::vector<const char*> keywords, values;
    if (!qEnvironmentVariableIsSet("PGCONNECT_TIMEOUT")) {
        keywords.push_back("connect_timeout");
        values.push_back(kConnectTimeoutSeconds);
    }
    // The server's sessions (and the register's change history) name the program.
    const QByteArray program = QCoreApplication::instance()
                                   ? QCoreApplication::applicationName().toUtf8()
                                   : QByteArrayLiteral("quira");
    for (const auto& [keyword, value] :
         {std::pair{"dbname", info.constData()},
          std::pair{"fallback_application_name", program.isEmpty() ? "quira" : program.constData()},
          std::pair{"client_encoding", "UTF8"}}) {
        keywords.push_back(keyword);
        values.push_back(value);
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    TConnHandle conn(PQconnectdbParams(keywords.data(), values.data(), 1));
    if (!conn) throw EDatabaseError(QStringLiteral("out of memory"));
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        const QString text = ConnectionText(conn.get());
        if (text.contains(QLatin1String("timeout expired")))
            throw EDatabaseError(
                QStringLiteral("O servidor não respondeu ao pedido de conexão em %1 s: %2")
                    .arg(Setting(conn.get(), "connect_timeout"), text));
        throw EDatabaseError(text);
    }
    // The server's notices (a routine's RAISE NOTICE) are not for the user's terminal.
    PQsetNoticeProcessor(
        conn.get(), [](void*, const char*) {}, nullptr);
    return conn;
}

namespace {

void CheckConnected(PGconn* conn) {
    // The server went away (a restart, the network): said in words a user understands, the
    // driver's own text after them. Whatever the statement was, it did not finish here.
    if (PQstatus(conn) == CONNECTION_BAD)
        throw EPgError(QStringLiteral("A conexão com o servidor foi perdida (o servidor pode ter "
                                      "sido reiniciado); os valores digitados continuam na "
                                      "tela. A conexão é refeita na próxima tentativa. (%1)")
                           .arg(ConnectionText(conn)),
                       QString::fromLatin1(EPgError::kConnectionFailure));
}

} // namespace

TResult Check(PGconn* conn, TResult res) {
    CheckConnected(conn);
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
    // A value its column cannot hold is refused in Oracle's words, as the embedded engine
    // refuses it, so that one row of the message table answers both; the server's text
    // follows (it names the type, not the column).
    if (sqlState == QLatin1String(EPgError::kStringDataRightTruncation))
        throw EPgError(QStringLiteral("ORA-12899: value too large for column (%1)").arg(text),
                       sqlState, full);
    if (sqlState == QLatin1String(EPgError::kNumericValueOutOfRange))
        throw EPgError(QStringLiteral("ORA-01438: value larger than specified precision allowed "
                                      "for this column (%1)")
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
