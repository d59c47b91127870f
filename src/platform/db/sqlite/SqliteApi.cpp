/*
 * Wraps the SQLite C interface in Qt types: opening and closing connections, running statements
 * without results, wording errors, tracing, and passing values to and from SQL functions. Failures
 * of Open and Exec become EDatabaseError, while TryExec reports them only as false. Statement text
 * given as a QString is checked for NUL before it reaches the C string form.
 */
#include "SqliteApi.h"

#include "platform/db/EDatabaseError.h"

#include <QFile>
#include <sqlite3.h>

namespace SqliteApi {

void Close(sqlite3* db) {
    // With statements still open, the v2 call puts off the real closing until they are finalized.
    sqlite3_close_v2(db);
}

void TCloser::operator()(sqlite3* db) const {
    Close(db);
}

THandle Open(const QString& path, int options) {
    int flags = SQLITE_OPEN_READWRITE;
    if (options & kOpenCreate) flags |= SQLITE_OPEN_CREATE;
    if (options & kOpenOneThread) flags |= SQLITE_OPEN_NOMUTEX;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    // SQLite usually hands out a connection even when opening fails. Owning it before the check
    // means the throw below closes it, after its error text has been read.
    THandle db(raw);
    if (rc != SQLITE_OK)
        throw EDatabaseError(raw ? ErrorText(raw) : QStringLiteral("out of memory"));
    return db;
}

void SetServerRules(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    // With both switches off, an unknown name in double quotes is an error instead of a string
    // literal.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

void Exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // The message is copied before the buffer is freed; sqlite3_free accepts null.
        const QString message = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        throw EDatabaseError(message);
    }
}

bool TryExec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void RefuseNul(const QString& sql) {
    // SQLite reads a C string only up to the first NUL, so the rest of the statement would be
    // dropped silently.
    if (sql.contains(QChar(u'\0')))
        throw EDatabaseError(
            QStringLiteral("O comando SQL contém um caractere nulo (NUL) e não foi executado"));
}

void Exec(sqlite3* db, const QString& sql) {
    RefuseNul(sql);
    Exec(db, sql.toUtf8().constData());
}

QString ErrorText(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

QString FailureText(sqlite3* db) {
    // The low byte is the primary code, so extended forms match too: 517 & 0xFF is 5, SQLITE_BUSY.
    if ((sqlite3_extended_errcode(db) & 0xFF) != SQLITE_BUSY) return ErrorText(db);
    return QStringLiteral("O banco de dados está em uso por outro usuário. Tente novamente em "
                          "instantes. (%1)")
        .arg(ErrorText(db));
}

void Trace(sqlite3* db, const TTrace* trace) {
    if (!trace) {
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        return;
    }
    // SQLite keeps only the pointer, so the trace object must live until tracing is switched off
    // or the connection closes.
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void* context, void*, void* sql) {
            (*static_cast<const TTrace*>(context))(
                QString::fromUtf8(static_cast<const char*>(sql)));
            return 0;
        },
        const_cast<TTrace*>(trace));
}

QString Text(sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                             sqlite3_value_bytes(v));
}

QVariant Value(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(Text(v));
    case SQLITE_BLOB:
        return QVariant(
            QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    // An SQL NULL becomes an invalid QVariant.
    default:
        return {};
    }
}

void ResultText(sqlite3_context* ctx, const QString& s) {
    const QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, since b is gone on return.
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

void ResultError(sqlite3_context* ctx, const QString& s) {
    const QByteArray b = s.toUtf8();
    sqlite3_result_error(ctx, b.constData(), int(b.size()));
}

} // namespace SqliteApi
