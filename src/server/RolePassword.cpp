#include "RolePassword.h"

#include "platform/db/EDatabaseError.h"
#include "platform/db/sqlite/SqliteStmt.h"

#include <QHash>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <algorithm>
#include <sodium.h>
#include <sqlite3.h>

namespace {

// Argon2id at libsodium's cost for interactive logins.
const unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
const size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

thread_local int g_insideServer = 0;

using TInsideServer = TRolePassword::TInsideServer;

// Wrong attempts in a row, per database file and role, in this process, and when the last
// one was answered.
struct TFailures {
    int count = 0;
    std::chrono::steady_clock::time_point last;
};
QMutex g_failuresLock;
QHash<QString, TFailures> g_failures;

QString FailureKey(sqlite3* db, const QString& role) {
    const char* file = sqlite3_db_filename(db, "main");
    return QString::fromUtf8(file ? file : "") + QLatin1Char('\n') + role.toUpper();
}

void InitSodium() {
    if (sodium_init() < 0)
        throw EDatabaseError(QStringLiteral("A biblioteca de criptografia não pôde ser iniciada"));
}

// Compares without stopping at the first difference.
bool SameBytes(const QByteArray& a, const QByteArray& b) {
    return a.size() == b.size() &&
           sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

QByteArray Argon2id(const QString& password) {
    InitSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), kOpsLimit, kMemLimit) != 0)
        throw EDatabaseError(QStringLiteral("Memória insuficiente para proteger a senha"));
    return QByteArray(out);
}

bool Argon2idMatches(const QByteArray& stored, const QString& password) {
    InitSodium();
    const QByteArray utf8 = password.toUtf8();
    // crypto_pwhash_str_verify reads a NUL-terminated text.
    const QByteArray text = stored.left(crypto_pwhash_STRBYTES - 1);
    return crypto_pwhash_str_verify(text.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

void Store(sqlite3* db, const QString& name, const QByteArray& hash) {
    TInsideServer inside;
    TSqliteStmt stmt(db,
                     "INSERT INTO \"QUIRA.ROLE_PASSWORD\" (ROLE_NAME, SALT, DIGEST, ITERATIONS) "
                     "VALUES (?1, NULL, ?2, NULL) ON CONFLICT (ROLE_NAME) DO UPDATE SET "
                     "SALT = NULL, DIGEST = excluded.DIGEST, ITERATIONS = NULL");
    stmt.Bind(1, name);
    stmt.Bind(2, hash.isEmpty() ? QVariant() : QVariant(hash));
    stmt.Run();
}

[[noreturn]] void WrongPassword(const QString& role) {
    throw EDatabaseError(
        QStringLiteral("ORA-01979: senha ausente ou inválida para a atribuição '%1'").arg(role));
}

} // namespace

QByteArray TRolePassword::Pbkdf2Digest(const QString& password, const QByteArray& salt,
                                       int iterations) {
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
    Store(db, name, password.isEmpty() ? QByteArray() : Argon2id(password));
    QMutexLocker lock(&g_failuresLock);
    g_failures.remove(FailureKey(db, name));
}

std::chrono::milliseconds TRolePassword::Delay(int failuresInARow) {
    // Two slips are free; from the third on, the next attempt waits one second, then two,
    // four, ... up to about a minute.
    if (failuresInARow < 3) return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(1000LL << std::min(failuresInARow - 3, 6));
}

// The server's own statements on its internal tables pass the authorizer.
TRolePassword::TInsideServer::TInsideServer() {
    ++g_insideServer;
}

TRolePassword::TInsideServer::~TInsideServer() {
    --g_insideServer;
}

bool TRolePassword::InsideServer() {
    return g_insideServer > 0;
}

void TRolePassword::Check(sqlite3* db, const QString& role, const QString& password) {
    QByteArray salt, digest;
    int iterations = 0;
    bool found = false;
    {
        TInsideServer inside;
        TSqliteStmt stmt(db, "SELECT SALT, DIGEST, ITERATIONS FROM \"QUIRA.ROLE_PASSWORD\" "
                             "WHERE ROLE_NAME = ?1");
        stmt.Bind(1, role);
        found = stmt.StepRow();
        if (found) {
            salt = stmt.ColumnBlob(0);
            digest = stmt.ColumnBlob(1);
            iterations = int(stmt.ColumnInt64(2));
        }
    }

    // Too soon after repeated failures: refused before any work, whatever the password.
    const QString key = FailureKey(db, role);
    {
        QMutexLocker lock(&g_failuresLock);
        const auto it = g_failures.constFind(key);
        if (it != g_failures.constEnd()) {
            const auto wait = it->last + Delay(it->count) - std::chrono::steady_clock::now();
            if (wait.count() > 0)
                throw EDatabaseError(
                    QStringLiteral("Tentativas demais com senha errada para a atribuição '%1'; "
                                   "tente de novo em %2 s")
                        .arg(role)
                        .arg(std::chrono::ceil<std::chrono::seconds>(wait).count()));
        }
    }
    // One Argon2id verification on every path (no such role, no password set, an empty or
    // a wrong password, a digest of the former scheme): the time taken tells nothing.
    static const QByteArray dummy = Argon2id(QStringLiteral("-"));
    const bool real = found && !digest.isEmpty();
    const bool former = real && !salt.isEmpty() && iterations > 0;
    bool same = Argon2idMatches(real && !former ? digest : dummy, password);
    if (former) same = SameBytes(Pbkdf2Digest(password, salt, iterations), digest);
    const bool ok = real && same && !password.isEmpty();
    const bool upgrade = ok && (former || crypto_pwhash_str_needs_rehash(
                                              digest.left(crypto_pwhash_STRBYTES - 1).constData(),
                                              kOpsLimit, kMemLimit) != 0);
    if (ok) {
        // Best effort: a database busy with another writer upgrades at a later check.
        if (upgrade) try {
                Store(db, role, Argon2id(password));
            } catch (const EDatabaseError&) {
            }
        QMutexLocker lock(&g_failuresLock);
        g_failures.remove(key);
        return;
    }
    // Only roles that exist are counted: names tried at random leave nothing behind.
    if (found) {
        QMutexLocker lock(&g_failuresLock);
        TFailures& failures = g_failures[key];
        ++failures.count;
        failures.last = std::chrono::steady_clock::now();
    }
    WrongPassword(role);
}
