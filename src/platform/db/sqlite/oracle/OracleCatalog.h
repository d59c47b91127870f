#pragma once

#include <QSet>
#include <QString>

struct sqlite3;

// What a connection knows by name, read once per translation and only when asked: the
// functions registered on it, its tables and views (the file's and the session's own
// temporary ones) and its database names (main, temp, attached files). Without a
// connection it knows nothing, so nothing is rewritten.
class TOracleCatalog {
public:
    explicit TOracleCatalog(sqlite3* db) : db_(db) {}

    // Names are compared without regard to letter case, as the engine does.
    bool IsFunction(const QString& name);
    bool IsTable(const QString& name);
    bool IsDatabase(const QString& name);

private:
    void Load();

    sqlite3* db_;
    bool loaded_ = false;
    QSet<QString> functions_;
    QSet<QString> tables_;
    QSet<QString> databases_;
};
