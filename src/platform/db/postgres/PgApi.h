#pragma once

#include "platform/db/EDatabaseError.h"

#include <QByteArray>
#include <QString>
#include <memory>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

// The small helpers every user of libpq needs: connections and results that free themselves,
// running a statement and turning the server's failures into ours. Callers see no libpq
// header.
namespace PgApi {

struct TConnCloser {
    void operator()(PGconn* conn) const;
};
// A connection that closes itself.
using TConnHandle = std::unique_ptr<PGconn, TConnCloser>;

struct TResultCloser {
    void operator()(PGresult* res) const;
};
// A result that frees itself.
using TResult = std::unique_ptr<PGresult, TResultCloser>;

// Opens a connection from a connection string (URI or key=value pairs; credentials from it,
// PGPASSWORD or ~/.pgpass). Throws EDatabaseError with libpq's text, leaving out whatever it
// quotes of a string it cannot read. A server that does not answer is given up after
// kConnectTimeoutSeconds, unless the string's connect_timeout or PGCONNECT_TIMEOUT says
// otherwise.
TConnHandle Connect(const QString& conninfo);
inline constexpr const char* kConnectTimeoutSeconds = "10";
// The string as libpq reads it: without surrounding blanks, and a URI's scheme in lower
// case (libpq knows postgresql:// and postgres:// only so).
QString Normalized(const QString& conninfo);

// Runs one or more statements without parameters and gives the last result. Throws
// EPgError with the server's text.
TResult Exec(PGconn* conn, const QByteArray& sql);
// The same where a failure changes nothing for the caller (undoing): true when it ran.
bool TryExec(PGconn* conn, const char* sql);

// Throws EPgError for a failed result (null: the connection's own failure; a lock timeout
// in words, the server's text after them); gives it back
// otherwise.
TResult Check(PGconn* conn, TResult res);

// The connection's state: idle, inside a transaction, inside a failed transaction.
enum class TTxState { Idle, InTransaction, Failed, Unknown };
TTxState TransactionState(PGconn* conn);

} // namespace PgApi

// A failure the server reported: its primary message unchanged as the text, and its
// SQLSTATE for callers that must recognise one (a lock timeout, a serialization, unique or
// foreign-key failure). The full report (with the server's detail and hint) is kept for
// the administrator's tools.
class EPgError : public EDatabaseError {
public:
    EPgError(const QString& message, const QString& sqlState, const QString& full = {})
        : EDatabaseError(message), sqlState_(sqlState), full_(full.isEmpty() ? message : full) {}
    const QString& SqlState() const { return sqlState_; }
    const QString& FullText() const { return full_; }

    static constexpr const char* kLockNotAvailable = "55P03";
    static constexpr const char* kSerializationFailure = "40001";
    static constexpr const char* kDeadlockDetected = "40P01";
    static constexpr const char* kUniqueViolation = "23505";
    static constexpr const char* kForeignKeyViolation = "23503";
    static constexpr const char* kQueryCanceled = "57014";
    static constexpr const char* kConnectionFailure = "08006";
    static constexpr const char* kStringDataRightTruncation = "22001";
    static constexpr const char* kNumericValueOutOfRange = "22003";

private:
    QString sqlState_;
    QString full_;
};
