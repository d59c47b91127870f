/*
 * Installs the suite's objects on a PostgreSQL server, prepares sessions, and maintains logins,
 * the role password, the clock and the demo rows. CreateOrUpgrade runs the embedded scripts under
 * one lock and in one transaction, and records kVersion, which Version later reads back. AddLogin
 * and FillDemo each open a transaction of their own, so none of these three may be called inside
 * another: PostgreSQL does not nest BEGIN, and the inner COMMIT would end the outer transaction.
 */
#include "PgSuiteSchema.h"

#include "EmbeddedSql.h"
#include "PgServerApi.h"
#include "platform/db/EDatabaseError.h"
#include "server/CompanyLogo.h"
#include "server/DemoRows.h"

#include <QSysInfo>
#include <libpq-fe.h>

using namespace PgServerApi;

namespace {

// The schema a stock extension lives in, installing it where the server puts new objects
// when it is missing.
QString ExtensionSchema(PGconn* conn, const char* extension) {
    // The name goes into the statement's text, as CREATE EXTENSION takes no parameters, so callers
    // pass only fixed names.
    const QString name = QString::fromLatin1(extension);
    Exec(conn, QStringLiteral("CREATE EXTENSION IF NOT EXISTS %1").arg(name));
    // An extension that is already installed stays in the schema it was put in, so the schema is
    // read back and not assumed. quote_ident makes it ready for a script: a schema named Ext Tools
    // comes back as "Ext Tools", with its quotes.
    const QString schema =
        Value(conn,
              QStringLiteral("SELECT quote_ident(n.nspname) FROM pg_extension e "
                             "JOIN pg_namespace n ON n.oid = e.extnamespace WHERE e.extname = $1"),
              {name});
    if (schema.isEmpty())
        throw EDatabaseError(QStringLiteral("A extensão %1 não foi instalada").arg(name));
    return schema;
}

void CheckSuperuser(PGconn* conn) {
    // Booleans arrive as the text t or f. current_user is the role in force, so a superuser who
    // has switched to an ordinary role with SET ROLE is refused as well.
    if (Value(conn, QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user")) !=
        QLatin1String("t"))
        throw EDatabaseError(
            QStringLiteral("Os objetos da suíte são criados por um superusuário do PostgreSQL "
                           "(instalam as extensões pgcrypto, dblink e pg_trgm)"));
}

void CheckLoopback(PGconn* conn) {
    // The command sent is a mere SET because the second connection cannot see objects that the
    // calling transaction has not committed yet. It proves that the connection opens without
    // depending on any of them.
    try {
        Exec(conn,
             QStringLiteral("SELECT quira.exec_autonomous('SET client_min_messages = warning')"));
    } catch (const EDatabaseError& e) {
        throw EDatabaseError(
            QStringLiteral("O servidor recusou a conexão local do dono dos objetos da suíte, "
                           "que guarda as inconsistências contábeis fora da transação que "
                           "falhou. Permita-a sem senha no pg_hba.conf (peer ou trust para o "
                           "socket local) ou num .pgpass da conta do servidor. %1")
                .arg(e.Message()));
    }
}

// The change history, with its chain started from the entries as they are.
void UpgradeToAudit(PGconn* conn) {
    // Run as it stands, without the extension placeholders replaced: an @CRYPTO@ written in this
    // script would reach the server unchanged.
    Exec(conn, QString::fromUtf8(EmbeddedSql::kAuditTrailSql));
}

} // namespace

int TPgSuiteSchema::Version(PGconn* conn) {
    // to_regclass gives NULL for an unknown table where has_table_privilege would raise an error,
    // so this test has to come first.
    if (Value(conn, QStringLiteral("SELECT to_regclass('quira.schema_version') IS NOT NULL")) !=
        QLatin1String("t"))
        return 0;
    // Objects older than version 4 let only their owner read the version: to anyone else
    // they are of some earlier version, to be brought up to date.
    if (Value(conn, QStringLiteral("SELECT has_table_privilege('quira.schema_version', "
                                   "'SELECT')")) != QLatin1String("t"))
        return kVersion - 1;
    // An empty table gives NULL, which Value returns as a null string and toInt turns into 0, the
    // same answer as for no objects at all.
    return Value(conn, QStringLiteral("SELECT max(version) FROM quira.schema_version")).toInt();
}

void TPgSuiteSchema::CreateOrUpgrade(PGconn* conn) {
    // Everything up to the loopback check shares this transaction, so a failure at any step leaves
    // the database as it was, with its former version number.
    InTransaction(conn, [&] {
        Exec(conn, QStringLiteral("SET LOCAL client_min_messages = warning"));
        // Two programs setting up one database at once take turns.
        Exec(conn, QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('quira.schema'))"));
        // Comes before the first script, so that an ordinary login gets this explanation and not a
        // bare permission error from somewhere inside the scripts.
        CheckSuperuser(conn);
        // Read after the lock is held, so the second of two programs sees the version the first
        // has committed. The number only serves to refuse newer objects; it selects no steps. A
        // database at version 4 and one at version 10 run through the same scripts, so each script
        // must cope with finding its own objects already there.
        const int version = Version(conn);
        if (version > kVersion)
            throw EDatabaseError(
                QStringLiteral("O banco de dados é da versão %1 dos objetos da suíte; esta "
                               "versão do programa usa a versão %2")
                    .arg(version)
                    .arg(kVersion));
        // The dialect's functions first: the indexes of the contains-searches are built on
        // the very expressions its statements compare (quira.ora_upper, quira.ora_lower).
        const QString oracle = QString::fromUtf8(EmbeddedSql::kOracleFunctionsSql);
        // The script may be blank, and then there is nothing to send.
        if (!oracle.trimmed().isEmpty()) Exec(conn, oracle);
        const QString crypto = ExtensionSchema(conn, "pgcrypto");
        const QString dblink = ExtensionSchema(conn, "dblink");
        const QString trgm = ExtensionSchema(conn, "pg_trgm");
        // Puts each extension's real schema in place of its marker, so the scripts do not depend
        // on the search path. With pgcrypto installed in public, @CRYPTO@ becomes public.
        auto WithExtensions = [&](const char* sql) {
            return QString::fromUtf8(sql)
                .replace(QLatin1String("@CRYPTO@"), crypto)
                .replace(QLatin1String("@DBLINK@"), dblink)
                .replace(QLatin1String("@TRGM@"), trgm);
        };
        const QString script = WithExtensions(EmbeddedSql::kSuiteObjectsSql);
        Exec(conn, script);
        UpgradeToAudit(conn);
        Exec(conn, QString::fromUtf8(EmbeddedSql::kRefreshAdviceSql));
        Exec(conn, WithExtensions(EmbeddedSql::kSearchIndexesSql));
        // Delete and insert leave exactly one row, whatever number stood there before. It is
        // written after the scripts, and commits together with them. Several statements in one
        // text are possible here only because this form of Exec sends no parameters.
        Exec(conn, QStringLiteral("CREATE TABLE IF NOT EXISTS quira.schema_version "
                                  "(version integer NOT NULL); "
                                  "DELETE FROM quira.schema_version; "
                                  "INSERT INTO quira.schema_version (version) VALUES (%1); "
                                  // Every login reads it when its session starts.
                                  "GRANT SELECT ON quira.schema_version TO PUBLIC")
                       .arg(kVersion));
        // Must follow the suite's script, as it calls quira.exec_autonomous. Still inside the
        // transaction, a refusal here undoes the whole installation.
        CheckLoopback(conn);
    });
}

void TPgSuiteSchema::SetUpSession(PGconn* conn) {
    // Both calls belong to one server process: after a reconnection the new process knows nothing
    // of them and this has to run again. The false passed to set_config keeps the value for the
    // session and not just for the current transaction.
    Exec(conn, QStringLiteral("SELECT quira.start_session()"), {});
    // The workstation as the change history names it: the server knows only an address.
    Exec(conn, QStringLiteral("SELECT set_config('quira.estacao', $1, false)"),
         {QSysInfo::machineHostName()});
}

void TPgSuiteSchema::SetRolePassword(PGconn* conn, const QString& role, const QString& password) {
    // Sent as parameters, so quotes in the password need no escaping.
    Exec(conn, QStringLiteral("SELECT quira.set_role_password($1, $2)"), {role, password});
}

void TPgSuiteSchema::AddLogin(PGconn* conn, const QString& login, const QString& password) {
    if (login.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Nome do login não informado"));
    if (password.isEmpty()) throw EDatabaseError(QStringLiteral("Senha do login não informada"));
    // Checked before the password is hashed or any role is touched.
    CheckSuperuser(conn);
    const QByteArray name = login.toUtf8();
    // Hashed here as the server would (SCRAM or MD5, as it is set up): neither the statement
    // nor the server's log ever holds the password itself.
    char* verifier =
        PQencryptPasswordConn(conn, password.toUtf8().constData(), name.constData(), nullptr);
    // libpq returns null on failure and leaves the reason in the connection. The verifier is its
    // memory, hence the copy before PQfreemem.
    if (!verifier) throw EDatabaseError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    const QString hashed = QString::fromUtf8(verifier);
    PQfreemem(verifier);
    InTransaction(conn, [&] {
        const bool exists =
            Value(conn, QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = $1"),
                  {login}) != QLatin1String("0");
        const QString ddl = Value(
            conn,
            exists ? QStringLiteral("SELECT format('ALTER ROLE %I LOGIN NOINHERIT PASSWORD %L; "
                                    "GRANT quira_user TO %I', $1::text, $2::text, $1::text)")
                   : QStringLiteral("SELECT format('CREATE ROLE %I LOGIN NOINHERIT PASSWORD %L "
                                    "IN ROLE quira_user', $1::text, $2::text)"),
            {login, hashed});
        // Runs the text just composed, in the form of Exec that accepts more than one statement.
        Exec(conn, ddl);
    });
}

void TPgSuiteSchema::SetClockOffset(PGconn* conn, double seconds) {
    Exec(conn, QStringLiteral("SELECT quira.set_clock_offset($1)"), {seconds});
}

void TPgSuiteSchema::FillDemo(PGconn* conn) {
    using namespace DemoRows;
    // A failure at any row takes back the companies and entries already inserted, so the register
    // stays empty and the fill can be repeated.
    InTransaction(conn, [&] {
        if (Value(conn, QStringLiteral("SELECT count(*) FROM quira_fis.historico")) !=
            QLatin1String("0"))
            throw EDatabaseError(
                QStringLiteral("Os dados de demonstração vão para um cadastro de históricos "
                               "vazio"));
        for (const TEmpresa& e : Empresas())
            Exec(conn,
                 QStringLiteral("INSERT INTO quira_fis.empresa (codigo_empresa, razao_social, "
                                "logotipo) VALUES ($1, $2, $3)"),
                 {e.codigo, QString::fromUtf8(e.razaoSocial),
                  e.logo ? QVariant(TCompanyLogo::Bitmap()) : QVariant()});
        // Demo entries are known by their position, counted from 1, and CodigoHistorico turns that
        // into the stored code. The links and accounting rows below refer to entries by the same
        // positions, so reordering the list changes what they point to.
        int position = 0;
        for (const THistorico& h : Historicos()) {
            ++position;
            // A negative ecd is stored as NULL; 0 and above go in as they are.
            Exec(conn,
                 QStringLiteral("INSERT INTO quira_fis.historico (id_historico, "
                                "codigo_historico, descricao, tipo, permite_partida_simples, "
                                "envia_num_lanc_ecd) VALUES (nextval('quira_fis.sq_historico'), "
                                "$1, $2, $3, $4, $5)"),
                 {CodigoHistorico(position), QString::fromUtf8(h.descricao),
                  QString(QChar::fromLatin1(h.tipo)), h.partidaSimples,
                  h.ecd < 0 ? QVariant() : QVariant(h.ecd)});
        }
        // Done once all entries exist: the subquery yields NULL for a code it cannot find, so a
        // link to a row not yet inserted would be lost silently. The first of each pair receives
        // the id of the second.
        for (const auto& link : Estornos())
            Exec(conn,
                 QStringLiteral("UPDATE quira_fis.historico SET id_historico_estorno = "
                                "(SELECT id_historico FROM quira_fis.historico "
                                "WHERE codigo_historico = $2) WHERE codigo_historico = $1"),
                 {CodigoHistorico(link[0]), CodigoHistorico(link[1])});
        // The links moved the rows they changed to the table's end; a list read in the
        // table's order (the register's has no ORDER BY) starts in key order again.
        Exec(conn, QStringLiteral("CLUSTER quira_fis.historico USING pk_historico"));
        // Ids are counted from 1 here, not drawn from a sequence. The SELECT looks up the entry's
        // id by its code, and a code without an entry would insert no row and raise no error.
        int id = 0;
        for (const TLancamento& l : Lancamentos())
            Exec(conn,
                 QStringLiteral("INSERT INTO quira_fis.lancamento_contabil (id_lancamento, "
                                "codigo_empresa, data, especie, documento, id_historico, "
                                "complemento, natureza, valor) SELECT $1::integer, $2::integer, "
                                "$3::timestamp, $4, $5, "
                                "id_historico, $7, $8, $9::numeric FROM quira_fis.historico "
                                "WHERE codigo_historico = $6::integer"),
                 {++id, l.empresa, QString::fromLatin1(l.data), QString::fromLatin1(l.especie),
                  QString::fromUtf8(l.documento), CodigoHistorico(l.historico),
                  QString::fromUtf8(l.complemento), QString(QChar::fromLatin1(l.natureza)),
                  l.valor});
    });
}
