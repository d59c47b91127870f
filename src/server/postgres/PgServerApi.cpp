#include "PgServerApi.h"

#include "platform/db/EDatabaseError.h"

#include <vector>

namespace PgServerApi {
namespace {

[[noreturn]] void Fail(PGconn* conn, const PGresult* result) {
    const char* text = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    QString message = QString::fromUtf8(text && *text ? text : PQerrorMessage(conn)).trimmed();
    if (message.isEmpty()) message = QStringLiteral("Falha sem mensagem do servidor PostgreSQL");
    throw EDatabaseError(message);
}

bool Succeeded(const PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

} // namespace

void Exec(PGconn* conn, const QString& sql) {
    if (!conn) throw EDatabaseError(QStringLiteral("Sem conexão com o servidor PostgreSQL"));
    TResult result(PQexec(conn, sql.toUtf8().constData()));
    if (!result || !Succeeded(result.get())) Fail(conn, result.get());
}

TResult Exec(PGconn* conn, const QString& sql, const QVariantList& values) {
    if (!conn) throw EDatabaseError(QStringLiteral("Sem conexão com o servidor PostgreSQL"));
    std::vector<QByteArray> data;
    data.reserve(size_t(values.size()));
    std::vector<const char*> pointers;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const QVariant& v : values) {
        const bool null = !v.isValid() || v.isNull();
        const bool bytes = v.typeId() == QMetaType::QByteArray;
        data.push_back(null ? QByteArray() : bytes ? v.toByteArray() : v.toString().toUtf8());
        pointers.push_back(null ? nullptr : data.back().constData());
        lengths.push_back(int(data.back().size()));
        formats.push_back(bytes ? 1 : 0);
    }
    TResult result(PQexecParams(conn, sql.toUtf8().constData(), int(values.size()), nullptr,
                                pointers.data(), lengths.data(), formats.data(), 0));
    if (!result || !Succeeded(result.get())) Fail(conn, result.get());
    return result;
}

QString Value(PGconn* conn, const QString& sql, const QVariantList& values) {
    const TResult result = Exec(conn, sql, values);
    if (PQntuples(result.get()) == 0 || PQnfields(result.get()) == 0 ||
        PQgetisnull(result.get(), 0, 0))
        return QString();
    return QString::fromUtf8(PQgetvalue(result.get(), 0, 0));
}

} // namespace PgServerApi
