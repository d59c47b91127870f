#pragma once

#include "quira_connection.h"

#include <QString>

// What the host hands over to the module for one session.
struct HostOptions {
    QString databasePath;
    QString modulePath;
    int language = 1;
    double company = 1;
    QString userName;
    // Restrictions: 1 forbids, 0 allows, negative leaves them unset (NULL).
    int noInsert = -1;
    int noUpdate = -1;
    int noDelete = -1;
    double clockOffsetSeconds = 0;
    // On a server the clock is every workstation's: it is set only when asked.
    bool clockOffsetGiven = false;
    bool smoke = false;
    // The demo database at its default path: made with demo data when it is missing. Any
    // other file must exist (a mistyped name is no new database).
    bool createDemo = false;
};

// The suite database as the host opens it, with the session prepared for the module.
class HostSession {
public:
    HostSession() = default;
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;
    ~HostSession();

    // Opens (the demo file: or creates it with demo data) the database and prepares the
    // session: company, restrictions, clock offset, on a server the suite's role (with the
    // module's role password, when one is set) and the hand-over rows the module reads in
    // DBSync.
    bool Open(const HostOptions& options, QString& error);
    QuiraConnection* Connection() const { return connection_; }

private:
    void WriteHandOver(const HostOptions& options);
    void EnableRole();
    QuiraConnection* connection_ = nullptr;
};
