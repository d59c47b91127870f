// The C API of quira_connection.h.
#include "quira_connection.h"

#include "RolePassword.h"
#include "ServerClock.h"
#include "ServerRoutines.h"
#include "SuiteDatabase.h"
#include "SuiteTarget.h"
#include "platform/base/Exception.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "platform/db/sqlite/SqliteStmt.h"
#include "server/postgres/PgServerApi.h"
#include "server/postgres/PgSuiteSchema.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <libpq-fe.h>
#include <limits>
#include <new>

namespace {

// Copies as much of the message as fits, always with a terminator, and returns QUIRA_ERROR so that
// callers can return the call itself. A null buffer or a size of 0 just drops the text.
int Fail(char* error, size_t size, const QString& message) {
    if (error && size > 0) {
        const QByteArray utf8 = message.toUtf8();
        // One byte is kept for the terminator. "não" takes 4 bytes, n C3 A3 o: with size 3, n
        // starts at 2, byte 2 is a continuation byte, so n drops to 1 and the result is "n".
        size_t n = std::min(size - 1, size_t(utf8.size()));
        // Never cut a character in two.
        while (n > 0 && n < size_t(utf8.size()) &&
               (static_cast<unsigned char>(utf8[qsizetype(n)]) & 0xC0) == 0x80)
            --n;
        memcpy(error, utf8.constData(), n);
        error[n] = '\0';
    }
    return QUIRA_ERROR;
}

// Empties the buffer, so that a caller reusing it does not read the text of an earlier failure.
int Succeed(char* error, size_t size) {
    if (error && size > 0) error[0] = '\0';
    return QUIRA_OK;
}

// The driver name alone tells what native points to; any other name is treated as SQLite. Check
// this before using either cast below.
bool IsPostgres(const QuiraConnection* connection) {
    return strncmp(connection->driver, QUIRA_ENGINE_POSTGRESQL, sizeof connection->driver) == 0;
}

sqlite3* Sqlite(const QuiraConnection* connection) {
    return static_cast<sqlite3*>(connection->native);
}

PGconn* Postgres(const QuiraConnection* connection) {
    return static_cast<PGconn*>(connection->native);
}

// Runs one of the suite's routines on the connection, whichever copy registered it; the
// two texts are the routine's call on each engine. NaN stands for NULL.
void CallRoutine(const QuiraConnection* connection, const char* sqliteSql, const char* pgSql,
                 const double* values, int count) {
    // Only NaN differs from itself, so this test picks out the value that stands for NULL.
    auto value = [](double v) { return v != v ? QVariant() : QVariant(v); };
    if (IsPostgres(connection)) {
        QVariantList list;
        for (int i = 0; i < count; ++i)
            list << value(values[i]);
        PgServerApi::Exec(Postgres(connection), QString::fromLatin1(pgSql), list);
        return;
    }
    // SQLite parameters count from 1, the array from 0.
    TSqliteStmt stmt(Sqlite(connection), sqliteSql);
    for (int i = 0; i < count; ++i)
        stmt.Bind(i + 1, value(values[i]));
    stmt.Run();
}

// Text from a C caller, which must be UTF-8: a silent replacement of a bad byte would open
// another file or set another password than the one meant.
QString Utf8(const char* text, const QString& what) {
    // The decoder's result converts lazily: the work happens when it is assigned to the QString.
    // hasError must therefore come after that line, and decoded must not become auto. A null text
    // is read as an empty one.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(QByteArrayView(text ? text : ""));
    if (decoder.hasError())
        throw Exception(QStringLiteral("%1 não está em UTF-8 válido").arg(what));
    return decoded;
}

// The common frame of the calls on an open connection: it checks the handle, runs the body, and
// turns its exceptions into an error text and code, since a C caller cannot catch them. Work that
// may throw, such as Utf8, belongs inside the body.
template <typename F> int Guard(QuiraConnection* connection, char* error, size_t size, F&& body) {
    if (!quira_connection_valid(connection))
        return Fail(error, size, QStringLiteral("Conexão inválida"));
    try {
        body(connection);
        return Succeed(error, size);
    } catch (const Exception& e) {
        return Fail(error, size, e.Message());
    } catch (const std::exception& e) {
        return Fail(error, size, QString::fromUtf8(e.what()));
    }
}

} // namespace

extern "C" {

// On failure the caller's pointer stays null, as it is set only once everything has succeeded. On
// success the caller owns the struct and gives it back through quira_connection_close.
int quira_connection_open(const char* path, int flags, QuiraConnection** connection, char* error,
                          size_t error_size) {
    if (!connection)
        return Fail(error, error_size, QStringLiteral("Nenhum destino para a conexão"));
    *connection = nullptr;
    try {
        const QString p = Utf8(path, QStringLiteral("O caminho do banco de dados"));
        // The braces zero the struct, so the strncpy calls below, which copy at most size - 1
        // bytes, leave driver terminated.
        auto* c = new (std::nothrow) QuiraConnection{};
        if (!c) return Fail(error, error_size, QStringLiteral("Memória insuficiente"));
        c->magic = QUIRA_CONNECTION_MAGIC;
        c->version = QUIRA_CONNECTION_VERSION;
        // The inner try frees the struct when opening throws; the outer one then reports the
        // error.
        try {
            if (SuiteTarget::IsPostgres(p)) {
                // release hands the server connection over to native, to be ended later by
                // PQfinish. Both flags go to the server code.
                c->native =
                    SuiteTarget::OpenServer(p, flags & QUIRA_OPEN_CREATE, flags & QUIRA_OPEN_DEMO)
                        .release();
                strncpy(c->driver, QUIRA_ENGINE_POSTGRESQL, sizeof c->driver - 1);
            } else {
                // For a file, the demo flag counts only together with the create flag.
                c->native = (flags & QUIRA_OPEN_CREATE)
                                ? TSuiteDatabase::OpenOrCreate(p, flags & QUIRA_OPEN_DEMO)
                                : TSuiteDatabase::Open(p);
                strncpy(c->driver, QUIRA_ENGINE_SQLITE, sizeof c->driver - 1);
            }
        } catch (...) {
            delete c;
            throw;
        }
        *connection = c;
        return Succeed(error, error_size);
    } catch (const Exception& e) {
        return Fail(error, error_size, e.Message());
    } catch (const std::exception& e) {
        return Fail(error, error_size, QString::fromUtf8(e.what()));
    }
}

// Accepts null. The struct is freed with delete, so it must come from quira_connection_open, and
// the caller's pointer is dead afterwards.
void quira_connection_close(QuiraConnection* connection) {
    if (!connection) return;
    if (connection->magic == QUIRA_CONNECTION_MAGIC && connection->native) {
        if (IsPostgres(connection))
            PQfinish(Postgres(connection));
        else
            SqliteApi::Close(Sqlite(connection));
    }
    connection->magic = 0;
    connection->native = nullptr;
    delete connection;
}

// For a file this succeeds without doing anything. On a server the same PGconn is passed on and
// native is not reassigned, so the handle keeps its address.
int quira_connection_reconnect(QuiraConnection* connection, char* error, size_t error_size) {
    return Guard(connection, error, error_size, [](QuiraConnection* c) {
        // A file does not go away.
        if (IsPostgres(c)) SuiteTarget::Reconnect(Postgres(c));
    });
}

int quira_connection_set_company(QuiraConnection* connection, double company, char* error,
                                 size_t error_size) {
    return Guard(connection, error, error_size, [&](QuiraConnection* c) {
        // NaN would pass as NULL: a company is always a number here.
        if (!std::isfinite(company)) throw Exception(ServerRoutines::CompanyOutOfRange());
        // In SQLite the dots are part of one quoted function name; in PostgreSQL quira is the
        // schema and the $ belongs to the function's name.
        CallRoutine(c, "SELECT \"QUIRA.PKG_QUIRA.SET_EMPRESA\"(?1)",
                    "SELECT quira.pkg_quira$set_empresa($1::double precision)", &company, 1);
    });
}

int quira_connection_set_restrictions(QuiraConnection* connection, int no_insert, int no_update,
                                      int no_delete, char* error, size_t error_size) {
    // A negative flag becomes NaN, which CallRoutine sends as NULL: (1, 0, -1) arrives as 1, 0,
    // NULL.
    auto value = [](int v) { return v < 0 ? std::numeric_limits<double>::quiet_NaN() : double(v); };
    const double values[] = {value(no_insert), value(no_update), value(no_delete)};
    return Guard(connection, error, error_size, [&](QuiraConnection* c) {
        CallRoutine(c, "SELECT \"QUIRA.PKG_QUIRA.SET_RESTRICOES\"(?1, ?2, ?3)",
                    "SELECT quira.pkg_quira$set_restricoes($1::double precision, "
                    "$2::double precision, $3::double precision)",
                    values, 3);
    });
}

// Calls the routine directly, because CallRoutine carries numbers only.
int quira_connection_set_user(QuiraConnection* connection, const char* user, char* error,
                              size_t error_size) {
    return Guard(connection, error, error_size, [&](QuiraConnection* c) {
        const QString name = Utf8(user, QStringLiteral("O nome do usuário"));
        if (IsPostgres(c)) {
            PgServerApi::Exec(Postgres(c), QStringLiteral("SELECT quira.pkg_quira$set_usuario($1)"),
                              {name});
            return;
        }
        TSqliteStmt stmt(Sqlite(c), "SELECT \"QUIRA.PKG_QUIRA.SET_USUARIO\"(?1)");
        stmt.Bind(1, name);
        stmt.Run();
    });
}

int quira_connection_set_clock_offset(QuiraConnection* connection, double seconds, char* error,
                                      size_t error_size) {
    return Guard(connection, error, error_size, [&](QuiraConnection* c) {
        if (IsPostgres(c))
            TPgSuiteSchema::SetClockOffset(Postgres(c), seconds);
        else
            ServerClock::SetOffset(Sqlite(c), seconds);
    });
}

int quira_connection_set_role_password(QuiraConnection* connection, const char* role,
                                       const char* password, char* error, size_t error_size) {
    return Guard(connection, error, error_size, [&](QuiraConnection* c) {
        // Both texts are decoded before an engine is called, so a bad byte in either one changes
        // no password. The second argument names the faulty text in the error.
        const QString r = Utf8(role, QStringLiteral("O nome do papel"));
        const QString p = Utf8(password, QStringLiteral("A senha do papel"));
        if (IsPostgres(c))
            TPgSuiteSchema::SetRolePassword(Postgres(c), r, p);
        else
            TRolePassword::Set(Sqlite(c), r, p);
    });
}

} // extern "C"
