/*
 * Carries the server code's statements to libpq and turns a failure into an EDatabaseError with
 * the full report. A text without parameters may hold several statements; the form with values
 * takes one, and Value builds on it to read a single cell. Both go through Checked, which owns the
 * PGresult from the start.
 */
#include "PgServerApi.h"

#include <libpq-fe.h>
#include <vector>

namespace PgServerApi {
namespace {

PGconn* Connected(PGconn* conn) {
    if (!conn) throw EDatabaseError(QStringLiteral("Sem conexão com o servidor PostgreSQL"));
    return conn;
}

// The driver's check, with the server's whole report as the text.
TResult Checked(PGconn* conn, PGresult* res) {
    try {
        return PgApi::Check(conn, TResult(res));
    } catch (const EPgError& e) {
        throw EDatabaseError(e.FullText());
    }
}

} // namespace

void Exec(PGconn* conn, const QString& sql) {
    Checked(Connected(conn), PQexec(conn, sql.toUtf8().constData()));
}

TResult Exec(PGconn* conn, const QString& sql, const QVariantList& values) {
    Connected(conn);
    std::vector<QByteArray> data;
    data.reserve(size_t(values.size()));
    std::vector<const char*> pointers;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const QVariant& v : values) {
        const bool null = !v.isValid() || v.isNull();
        const bool bytes = v.typeId() == QMetaType::QByteArray;
        // This vector owns the bytes that the pointers refer to, so it must live until
        // PQexecParams returns. An empty string still has a non-null pointer and arrives as '',
        // not as NULL.
        data.push_back(null ? QByteArray() : bytes ? v.toByteArray() : v.toString().toUtf8());
        pointers.push_back(null ? nullptr : data.back().constData());
        lengths.push_back(int(data.back().size()));
        // Format 1 is binary, for which libpq needs the length; for text it reads up to the
        // terminating zero.
        formats.push_back(bytes ? 1 : 0);
    }
    return Checked(conn, PQexecParams(conn, sql.toUtf8().constData(), int(values.size()), nullptr,
                                      pointers.data(), lengths.data(), formats.data(), 0));
}

QString Value(PGconn* conn, const QString& sql, const QVariantList& values) {
    const TResult result = Exec(conn, sql, values);
    if (PQntuples(result.get()) == 0 || PQnfields(result.get()) == 0 ||
        PQgetisnull(result.get(), 0, 0))
        return QString();
    return QString::fromUtf8(PQgetvalue(result.get(), 0, 0));
}

} // namespace PgServerApi
