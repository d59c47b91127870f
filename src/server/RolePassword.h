#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>

struct sqlite3;

// Passwords of the database roles, kept as Argon2id hashes (libsodium's crypto_pwhash, salt
// and cost inside the stored text): never in the clear, never logged. Digests of the former
// scheme (PBKDF2-HMAC-SHA256 with a salt and an iteration count) are still read, and each is
// replaced by an Argon2id hash on its next successful check.
class TRolePassword {
public:
    // The former scheme's digest, kept to read databases written before.
    static QByteArray Pbkdf2Digest(const QString& password, const QByteArray& salt, int iterations);

    // Stores a new password for the role (creating the role when it is missing); an empty
    // password leaves the role without one, so that SET ROLE refuses it.
    static void Set(sqlite3* db, const QString& role, const QString& password);
    // Throws EDatabaseError with Oracle's ORA-01979 text when the password is missing or
    // wrong, when the role has none, and when there is no such role: the same error, so a
    // caller learns nothing about which roles exist. After repeated wrong attempts in a row
    // for a role, an attempt that comes sooner than Delay() after the last one is refused
    // before any check.
    static void Check(sqlite3* db, const QString& role, const QString& password);

    // How long after the n-th wrong attempt in a row the next one is taken.
    static std::chrono::milliseconds Delay(int failuresInARow);

    // Whether this thread is inside the server's own access to its internal tables.
    static bool InsideServer();
    // While one lives, this thread's statements are the server's own and reach its internal
    // tables (the server's upgrade of a file's schema uses it).
    struct TInsideServer {
        TInsideServer();
        ~TInsideServer();
        TInsideServer(const TInsideServer&) = delete;
        TInsideServer& operator=(const TInsideServer&) = delete;
    };
    // The table the statements of the dialect may not reach.
    static constexpr const char* kTable = "QUIRA.ROLE_PASSWORD";
};
