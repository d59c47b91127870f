// The role password as SET ROLE meets it: the stored hash, the former digests, the answer to
// wrong attempts, and the table of hashes out of reach of the dialect's statements.
#include "../support/SuiteDbFixture.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "platform/db/sqlite/SqliteStmt.h"

#include <QMessageAuthenticationCode>
#include <QThread>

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
