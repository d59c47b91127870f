#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

// Passwords of the database roles, kept as PBKDF2-HMAC-SHA256 digests with a random salt:
// never in the clear, never logged.
class TRolePassword {
public:
    static QByteArray Digest(const QString& password, const QByteArray& salt, int iterations);

    // Stores a new password for the role (creating the role when it is missing); an empty
    // password leaves the role without one, so that SET ROLE refuses it.
    static void Set(sqlite3* db, const QString& role, const QString& password);
    // Throws EDatabaseError with Oracle's text when the role is missing (ORA-01919) or the
    // password is missing or wrong (ORA-01979).
    static void Check(sqlite3* db, const QString& role, const QString& password);

    static constexpr int kIterations = 20000;
};
