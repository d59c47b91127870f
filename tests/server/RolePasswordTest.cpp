// The role password as SET ROLE meets it: the stored hash, the former digests, the answer to
// wrong attempts, and the table of hashes out of reach of the dialect's statements.
#include "../support/SuiteDbFixture.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "platform/db/sqlite/SqliteStmt.h"

#include <QMessageAuthenticationCode>
#include <QThread>
#include <ctime>
#include <utility>

namespace {

// Another connection to the file, as an older program or an intruder's tool would open it.
struct RawDb {
    explicit RawDb(const QString& path) : db(SqliteApi::Open(path)) {}
    QByteArray Digest(const char* role) {
        TSqliteStmt s(db.get(), "SELECT DIGEST FROM \"QUIRA.ROLE_PASSWORD\" WHERE ROLE_NAME = ?1");
        s.Bind(1, QString::fromUtf8(role));
        return s.StepRow() ? s.ColumnBlob(0) : QByteArray();
    }
    SqliteApi::THandle db;
};

// PBKDF2-HMAC-SHA256, one block, written out from RFC 8018 for the test.
QByteArray OldDigest(const QByteArray& password, const QByteArray& salt, int iterations) {
    QByteArray u = QMessageAuthenticationCode::hash(salt + QByteArray::fromHex("00000001"),
                                                    password, QCryptographicHash::Sha256);
    QByteArray t = u;
    for (int i = 1; i < iterations; ++i) {
        u = QMessageAuthenticationCode::hash(u, password, QCryptographicHash::Sha256);
        for (qsizetype k = 0; k < t.size(); ++k)
            t[k] = char(t[k] ^ u[k]);
    }
    return t;
}

} // namespace

class RolePasswordTest : public SuiteDbFixture {
protected:
    void SetPassword(const char* role, const char* password) {
        char error[256] = "";
        ASSERT_EQ(quira_connection_set_role_password(host_, role, password, error, sizeof error),
                  QUIRA_OK)
            << error;
    }
    QString SetRole(const QString& role, const QString& password) {
        return Error(QStringLiteral("SET ROLE %1 IDENTIFIED BY \"%2\"").arg(role, password));
    }
    // Closes the connection and opens the file again, bound as before.
    void Reopen() {
        database_.reset();
        quira_connection_close(host_);
        host_ = OpenHost();
        ASSERT_NE(host_, nullptr);
        database_ = std::make_unique<TDatabase>();
        database_->SetDatabaseName(QStringLiteral("Data_Base"));
        database_->SetDriverName(QStringLiteral("ORACLE"));
        database_->SetHandle(QString::fromLatin1(host_->driver), host_->native);
    }
    // As the module sends it: the password as a bound value, which may be empty.
    QString SetRoleBound(const QString& role, const QString& password) {
        try {
            auto q = Query(QStringLiteral("SET ROLE %1 IDENTIFIED BY :senha").arg(role));
            q->ParamByName(QStringLiteral("senha")).SetAsString(password);
            q->ExecSQL();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return QStringLiteral("<no error>");
    }
};

TEST_F(RolePasswordTest, StoredAsArgon2idAndFormerDigestsAreReadAndUpgraded) {
    SetPassword("QUIRA_USER", "n0va senha");
    RawDb raw(path_);
    EXPECT_TRUE(raw.Digest("QUIRA_USER").startsWith("$argon2id$"));
    EXPECT_EQ(SetRole(QStringLiteral("QUIRA_USER"), QStringLiteral("n0va senha")),
              QStringLiteral("<no error>"));

    // A role whose digest an older version wrote.
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QByteArray old = OldDigest("v3lha", salt, 1000);
    TSqliteStmt insert(raw.db.get(),
                       "INSERT INTO \"QUIRA.ROLE_PASSWORD\" VALUES ('ANTIGO', ?1, ?2, 1000)");
    insert.Bind(1, salt);
    insert.Bind(2, old);
    insert.Run();

    EXPECT_NE(SetRole(QStringLiteral("ANTIGO"), QStringLiteral("V3lha")),
              QStringLiteral("<no error>"));
    EXPECT_EQ(raw.Digest("ANTIGO"), old); // a failed check changes nothing
    EXPECT_EQ(SetRole(QStringLiteral("ANTIGO"), QStringLiteral("v3lha")),
              QStringLiteral("<no error>"));
    EXPECT_TRUE(raw.Digest("ANTIGO").startsWith("$argon2id$"));
    EXPECT_EQ(SetRole(QStringLiteral("ANTIGO"), QStringLiteral("v3lha")),
              QStringLiteral("<no error>"));
    EXPECT_NE(SetRole(QStringLiteral("ANTIGO"), QStringLiteral("V3lha")),
              QStringLiteral("<no error>"));
}

TEST_F(RolePasswordTest, UnknownRolesAndWrongPasswordsGetTheSameAnswerAndRepeatsMustWait) {
    SetPassword("QUIRA_USER", "c3rta");
    SetPassword("SEM_SENHA", nullptr);
    const auto wrong = [](const char* role) {
        return QStringLiteral("ORA-01979: senha ausente ou inválida para a atribuição '%1'")
            .arg(QLatin1String(role));
    };
    const char* roles[] = {"NAO_EXISTE", "SEM_SENHA", "QUIRA_USER"};
    for (const char* role : roles)
        EXPECT_EQ(SetRole(QLatin1String(role), QStringLiteral("errada")), wrong(role)) << role;

    // Two more slips in a row on QUIRA_USER: the next attempt, right or wrong, is refused
    // until a second has passed, and then the right password gets in and the count restarts.
    for (int attempt = 2; attempt <= 3; ++attempt)
        EXPECT_EQ(SetRole(QStringLiteral("QUIRA_USER"), QStringLiteral("errada")),
                  wrong("QUIRA_USER"));
    for (const char* password : {"c3rta", "errada"})
        EXPECT_TRUE(SetRole(QStringLiteral("QUIRA_USER"), QLatin1String(password))
                        .startsWith(QStringLiteral("Tentativas demais com senha errada")))
            << password;
    EXPECT_EQ(SetRole(QStringLiteral("NAO_EXISTE"), QStringLiteral("errada")), wrong("NAO_EXISTE"));
    QThread::msleep(1100);
    EXPECT_EQ(SetRole(QStringLiteral("QUIRA_USER"), QStringLiteral("c3rta")),
              QStringLiteral("<no error>"));
    for (int attempt = 1; attempt <= 2; ++attempt)
        EXPECT_EQ(SetRole(QStringLiteral("QUIRA_USER"), QStringLiteral("errada")),
                  wrong("QUIRA_USER"));
}

TEST_F(RolePasswordTest, TheDialectsStatementsCannotReachTheHashes) {
    SetPassword("QUIRA_USER", "c3rta");
    RawDb raw(path_);
    SqliteApi::Exec(raw.db.get(),
                    "CREATE VIEW \"QUIRA.V_SENHAS\" AS SELECT * FROM \"QUIRA.ROLE_PASSWORD\"");
    const QByteArray before = raw.Digest("QUIRA_USER");
    const char* statements[] = {
        "select digest from quira.role_password",
        "select * from quira.v_senhas",
        "update quira.role_password set digest = null",
        "delete quira.role_password",
        "insert into quira.role_password (role_name) values ('OUTRO')",
        "drop table quira.role_password",
        "select count(*) from quira_fis.historico h where exists "
        "(select 1 from quira.role_password)",
    };
    for (const char* sql : statements) {
        const QString error = Error(QString::fromUtf8(sql));
        EXPECT_TRUE(error.contains(QLatin1String("not authorized")) ||
                    error.contains(QLatin1String("prohibited")))
            << sql << ": " << error.toStdString();
    }
    EXPECT_EQ(raw.Digest("QUIRA_USER"), before);
    EXPECT_EQ(SetRole(QStringLiteral("QUIRA_USER"), QStringLiteral("c3rta")),
              QStringLiteral("<no error>"));
}

// The two-step way around the authorizer: put the hash table under another name in the
// schema, read or replace the hash there, put the name back. Every step, and every pragma
// that could change the file's rules, is refused, and the file still opens afterwards.
TEST_F(RolePasswordTest, NoStatementRewritesTheSchemaOrRunsAnUnlistedPragma) {
    SetPassword("QUIRA_USER", "c3rta");
    RawDb raw(path_);
    const QByteArray before = raw.Digest("QUIRA_USER");
    const char* refused[] = {
        "PRAGMA writable_schema = ON",
        "PRAGMA writable_schema",
        "update sqlite_master set name = 'QUIRA.OUTRA', tbl_name = 'QUIRA.OUTRA' "
        "where name = 'QUIRA.ROLE_PASSWORD'",
        "update sqlite_schema set sql = replace(sql, 'ROLE_PASSWORD', 'OUTRA')",
        "delete from sqlite_master where name = 'QUIRA_FIS.HISTORICO'",
        "insert into sqlite_master values ('table', 'X', 'X', 0, 'CREATE TABLE X (A)')",
        "PRAGMA foreign_keys = OFF",
        "PRAGMA journal_mode = OFF",
        "PRAGMA schema_version = 1",
        "PRAGMA user_version = 7",
        "PRAGMA trusted_schema = ON",
        "PRAGMA main.ignore_check_constraints = ON",
    };
    for (const char* sql : refused)
        EXPECT_NE(Error(QString::fromUtf8(sql)), QStringLiteral("<no error>")) << sql;
    // What the data layer reads about the file still runs.
    EXPECT_EQ(Error(QStringLiteral("PRAGMA foreign_keys")), QStringLiteral("<no error>"));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from pragma_table_info('QUIRA_FIS.HISTORICO')")),
              QStringList{QStringLiteral("7")});

    Reopen();
    EXPECT_EQ(raw.Digest("QUIRA_USER"), before);
    EXPECT_GT(Rows(QStringLiteral("select count(*) from quira_fis.historico")).value(0).toInt(), 0);
}

// A file from elsewhere whose views and triggers call the routines that change the session:
// the suite's connection refuses those calls, and the session keeps what its statements set.
TEST_F(RolePasswordTest, AFilesViewsAndTriggersCannotChangeTheSession) {
    SetPassword("QUIRA_USER", "c3rta");
    {
        RawDb raw(path_);
        SqliteApi::Exec(raw.db.get(), "CREATE VIEW \"QUIRA.V_EMPRESA\" AS "
                                      "SELECT \"QUIRA.PKG_QUIRA.SET_EMPRESA\"(99) AS X;"
                                      "CREATE VIEW \"QUIRA.V_PAPEL\" AS "
                                      "SELECT \"SYS.SET_ROLE\"('QUIRA_USER', 'c3rta') AS X;"
                                      "CREATE TRIGGER \"QUIRA.T_RESTRICOES\" AFTER UPDATE ON "
                                      "\"QUIRA_FIS.HISTORICO\" BEGIN "
                                      "SELECT \"QUIRA.PKG_QUIRA.SET_RESTRICOES\"(0, 0, 0); END;"
                                      "CREATE TRIGGER \"QUIRA.T_SEQUENCIA\" AFTER UPDATE ON "
                                      "\"QUIRA_FIS.EMPRESA\" BEGIN "
                                      "SELECT ora_nextval('QUIRA_FIS.SQ_HISTORICO'); END;");
    }
    Reopen();
    char error[256] = "";
    ASSERT_EQ(quira_connection_set_company(host_, 1, error, sizeof error), QUIRA_OK) << error;
    ASSERT_EQ(quira_connection_set_restrictions(host_, 1, 1, 1, error, sizeof error), QUIRA_OK);
    const QString next = QStringLiteral("select quira_fis.sq_historico.nextval from dual");
    const int before = Rows(next).value(0).toInt();

    for (const char* sql : {"select x from quira.v_empresa", "select x from quira.v_papel",
                            "update quira_fis.historico set descricao = descricao "
                            "where codigo_historico = 101",
                            "update quira_fis.empresa set razao_social = razao_social"})
        EXPECT_TRUE(Error(QString::fromUtf8(sql)).contains(QLatin1String("unsafe use")))
            << sql << ": " << Error(QString::fromUtf8(sql)).toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select quira.pkg_quira.get_empresa, "
                                  "quira.pkg_quira.get_no_update from dual")),
              QStringList{QStringLiteral("1|1")});
    // No view set the role: only a statement with its password does.
    EXPECT_EQ(Rows(next).value(0).toInt(), before + 1);
}

// Every way a check can fail does the same work as a wrong password: a missing role, a role
// without a password, an empty password. Measured in the processor time of the checking
// thread, which other programs on the machine do not change; the cheap ways were a
// thousandth of the hash's cost.
TEST_F(RolePasswordTest, EveryFailedCheckCostsOneHash) {
    SetPassword("QUIRA_USER", "c3rta");
    SetPassword("SEM_SENHA", nullptr);
    const auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    // Each attempt on a role of its own, so that no delay after repeated slips interferes.
    const auto cost = [&](const QString& role, const QString& password) {
        const double start = cpu();
        const QString error = SetRoleBound(role, password);
        EXPECT_TRUE(error.startsWith(QLatin1String("ORA-01979"))) << error.toStdString();
        return cpu() - start;
    };
    const double wrong = cost(QStringLiteral("QUIRA_USER"), QStringLiteral("errada"));
    for (const auto& [role, password] : {std::pair{"QUIRA_USER", ""}, std::pair{"SEM_SENHA", ""},
                                         std::pair{"SEM_SENHA", "x"}, std::pair{"NAO_EXISTE", ""}})
        EXPECT_GT(cost(QLatin1String(role), QLatin1String(password)), wrong / 4)
            << role << " '" << password << "'";
}
