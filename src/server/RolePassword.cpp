#include "RolePassword.h"

#include "platform/db/EDatabaseError.h"
#include "platform/db/sqlite/SqliteStmt.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace {

// Compares without stopping at the first difference.
bool SameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

[[noreturn]] void WrongPassword(const QString& role, const QString& detail = {}) {
    throw EDatabaseError(
        QStringLiteral("ORA-01979: senha ausente ou inválida para a atribuição '%1'%2")
            .arg(role, detail));
}

} // namespace

QByteArray TRolePassword::Digest(const QString& password, const QByteArray& salt, int iterations) {
    // PBKDF2 (RFC 8018) with one block: the digest is as long as SHA-256's.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password.toUtf8());
    mac.addData(salt + QByteArray::fromHex("00000001"));
    QByteArray u = mac.result();
    QByteArray t = u;
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (qsizetype k = 0; k < t.size(); ++k)
            t[k] = char(t[k] ^ u[k]);
    }
    return t;
}

void TRolePassword::Set(sqlite3* db, const QString& role, const QString& password) {
    const QString name = role.trimmed().toUpper();
    if (name.isEmpty())
        throw EDatabaseError(QStringLiteral("ORA-01937: nome de atribuição ausente ou inválido"));
    QByteArray salt, digest;
    if (!password.isEmpty()) {
        salt.resize(16);
        QRandomGenerator::system()->generate(salt.begin(), salt.end());
        digest = Digest(password, salt, kIterations);
    }
    TSqliteStmt stmt(
        db, "INSERT INTO \"QUIRA.ROLE_PASSWORD\" (ROLE_NAME, SALT, DIGEST, ITERATIONS) "
            "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (ROLE_NAME) DO UPDATE SET "
            "SALT = excluded.SALT, DIGEST = excluded.DIGEST, ITERATIONS = excluded.ITERATIONS");
    stmt.Bind(1, name);
    const bool none = digest.isEmpty();
    stmt.Bind(2, none ? QVariant() : QVariant(salt));
    stmt.Bind(3, none ? QVariant() : QVariant(digest));
    stmt.Bind(4, none ? QVariant() : QVariant(kIterations));
    stmt.Run();
}

void TRolePassword::Check(sqlite3* db, const QString& role, const QString& password) {
    TSqliteStmt stmt(db, "SELECT SALT, DIGEST, ITERATIONS FROM \"QUIRA.ROLE_PASSWORD\" "
                         "WHERE ROLE_NAME = ?1");
    stmt.Bind(1, role);
    const bool found = stmt.StepRow();
    const QByteArray salt = found ? stmt.ColumnBlob(0) : QByteArray();
    const QByteArray digest = found ? stmt.ColumnBlob(1) : QByteArray();
    const int iterations = found ? int(stmt.ColumnInt64(2)) : 0;
    if (!found)
        throw EDatabaseError(QStringLiteral("ORA-01919: a atribuição '%1' não existe").arg(role));
    if (digest.isEmpty())
        WrongPassword(
            role, QStringLiteral(" (nenhuma senha foi definida para ela neste banco de dados)"));
    if (password.isEmpty() || iterations < 1 ||
        !SameBytes(Digest(password, salt, iterations), digest))
        WrongPassword(role);
}
