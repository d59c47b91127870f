#include "RolePassword.h"

#include "platform/db/EDatabaseError.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <sqlite3.h>

namespace {

QByteArray Column(sqlite3_stmt* stmt, int column) {
    const void* p = sqlite3_column_blob(stmt, column);
    return p ? QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(stmt, column))
             : QByteArray();
}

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
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(
        db,
        "INSERT INTO \"QUIRA.ROLE_PASSWORD\" (ROLE_NAME, SALT, DIGEST, ITERATIONS) "
        "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (ROLE_NAME) DO UPDATE SET "
        "SALT = excluded.SALT, DIGEST = excluded.DIGEST, ITERATIONS = excluded.ITERATIONS",
        -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(stmt, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        if (digest.isEmpty()) {
            sqlite3_bind_null(stmt, 2);
            sqlite3_bind_null(stmt, 3);
            sqlite3_bind_null(stmt, 4);
        } else {
            sqlite3_bind_blob(stmt, 2, salt.constData(), int(salt.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(stmt, 3, digest.constData(), int(digest.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(stmt, 4, kIterations);
        }
        rc = sqlite3_step(stmt);
    }
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw EDatabaseError(message);
}

void TRolePassword::Check(sqlite3* db, const QString& role, const QString& password) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT SALT, DIGEST, ITERATIONS FROM \"QUIRA.ROLE_PASSWORD\" "
                           "WHERE ROLE_NAME = ?1",
                           -1, &stmt, nullptr) != SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    const QByteArray n = role.toUtf8();
    sqlite3_bind_text(stmt, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    const QByteArray salt = rc == SQLITE_ROW ? Column(stmt, 0) : QByteArray();
    const QByteArray digest = rc == SQLITE_ROW ? Column(stmt, 1) : QByteArray();
    const int iterations = rc == SQLITE_ROW ? sqlite3_column_int(stmt, 2) : 0;
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW)
        throw EDatabaseError(QStringLiteral("ORA-01919: a atribuição '%1' não existe").arg(role));
    if (digest.isEmpty())
        WrongPassword(
            role, QStringLiteral(" (nenhuma senha foi definida para ela neste banco de dados)"));
    if (password.isEmpty() || iterations < 1 ||
        !SameBytes(Digest(password, salt, iterations), digest))
        WrongPassword(role);
}
