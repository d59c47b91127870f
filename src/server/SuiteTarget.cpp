#include "SuiteTarget.h"

#include "platform/db/EDatabaseError.h"
#include "platform/db/postgres/PgApi.h"
#include "platform/db/postgres/PgConnection.h"
#include "server/postgres/PgServerApi.h"
#include "server/postgres/PgSuiteSchema.h"

#include <QRegularExpression>
#include <QStringList>
#include <libpq-fe.h>
#include <memory>

namespace SuiteTarget {

namespace {

struct TOptionsDeleter {
    void operator()(PQconninfoOption* o) const { PQconninfoFree(o); }
};
using TOptions = std::unique_ptr<PQconninfoOption, TOptionsDeleter>;

TOptions Parse(const QString& target) {
    char* error = nullptr;
    TOptions options(PQconninfoParse(PgApi::Normalized(target).toUtf8().constData(), &error));
    PQfreemem(error);
    return options;
}

} // namespace

bool IsPostgres(const QString& target) {
    // A scheme in any letter case and blanks around the string: what a user types into a
    // settings file (never the name of a file to create).
    static const QRegularExpression server(
        QStringLiteral("^\\s*(postgres(ql)?://|[A-Za-z_]+\\s*=)"),
        QRegularExpression::CaseInsensitiveOption);
    return server.match(target).hasMatch();
}

bool HasPassword(const QString& target) {
    if (!IsPostgres(target)) return false;
    const TOptions options = Parse(target);
    for (const PQconninfoOption* o = options.get(); o && o->keyword; ++o)
        if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val) return true;
    return false;
}

QString Display(const QString& target) {
    if (!IsPostgres(target)) return target;
    const TOptions options = Parse(target);
    if (!options) return QStringLiteral("(cadeia de conexão ilegível)");
    // Rebuilt from what libpq read, so that a password is left out wherever it was written.
    QStringList parts;
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
        if (!o->val || !*o->val || qstrcmp(o->keyword, "password") == 0) continue;
        QString value = QString::fromUtf8(o->val);
        value.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('\''), QLatin1String("\\'"));
        parts << QStringLiteral("%1='%2'").arg(QString::fromLatin1(o->keyword), value);
    }
    return parts.join(QLatin1Char(' '));
}

void StartSession(PGconn* conn) {
    const int version = TPgSuiteSchema::Version(conn);
    if (version == 0)
        throw EDatabaseError(QStringLiteral("O banco de dados do servidor não tem os objetos da "
                                            "suíte (crie-os com quira-db create)"));
    // The statements of this version rely on what its objects hold.
    if (version < TPgSuiteSchema::kVersion)
        throw EDatabaseError(QStringLiteral("Os objetos da suíte no servidor são da versão %1; "
                                            "este programa usa a versão %2 (atualize-os com "
                                            "quira-db create)")
                                 .arg(version)
                                 .arg(TPgSuiteSchema::kVersion));
    TPgSuiteSchema::SetUpSession(conn);
}

PgApi::TConnHandle OpenServer(const QString& conninfo, bool create, bool demo) {
    PgApi::TConnHandle conn = PgApi::Connect(conninfo);
    TPgConnection::LimitLockWait(conn.get());
    if (create) {
        TPgSuiteSchema::CreateOrUpgrade(conn.get());
        if (demo && PgServerApi::Value(conn.get(),
                                       QStringLiteral("SELECT count(*) FROM quira_fis.historico"))
                            .toInt() == 0)
            TPgSuiteSchema::FillDemo(conn.get());
    }
    StartSession(conn.get());
    return conn;
}

void Reconnect(PGconn* conn) {
    if (PQstatus(conn) != CONNECTION_BAD) return;
    // The same object, so that whoever holds the pointer (a module bound to it) keeps a valid
    // one; libpq keeps the settings, the password included, and the notice handler.
    PQreset(conn);
    if (PQstatus(conn) != CONNECTION_OK)
        throw EDatabaseError(QStringLiteral("Não foi possível conectar de novo ao servidor: %1")
                                 .arg(QString::fromUtf8(PQerrorMessage(conn)).trimmed()));
    TPgConnection::LimitLockWait(conn);
    StartSession(conn);
}

} // namespace SuiteTarget
