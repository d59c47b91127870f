#pragma once

#include "SqliteDialect.h"
#include "platform/db/Driver.h"
#include "platform/db/TLruCache.h"

#include <QHash>
#include <set>

struct sqlite3;
class TSqliteStatement;

// A connection of the embedded engine, opened from a path or adopted from a host.
class TSqliteConnection final : public IDriverConnection {
public:
    // Opens an existing database file for reading and writing: foreign keys on, a busy
    // timeout, WAL journal, double-quoted strings off (an unknown "name" is an error, as
    // on the suite's server).
    static std::unique_ptr<TSqliteConnection> Open(const QString& path, const QString& dialect);
    // Uses a connection that a host opened; the host keeps owning it.
    static std::unique_ptr<TSqliteConnection> Adopt(sqlite3* db, const QString& dialect);
    static std::unique_ptr<TSqliteConnection> Adopt(sqlite3* db,
                                                    std::shared_ptr<TSqliteDialect> dialect);
    // Takes over a connection opened and set up elsewhere (a suite database opened by the
    // server code) and closes it when done.
    static std::unique_ptr<TSqliteConnection> Take(sqlite3* db, const QString& dialect);
    ~TSqliteConnection() override;

    QString Engine() const override { return QStringLiteral("SQLITE"); }
    void* NativeHandle() const override { return db_; }
    sqlite3* Db() const { return db_; }

    std::unique_ptr<IDriverStatement> Prepare(const QString& sql) override;
    // Dates are text here: the same moment may be written with or without its time.
    QString AlsoEqual(const QString& a, const QString& b) const override {
        return QStringLiteral("julianday(%1) = julianday(%2)").arg(a, b);
    }
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override;

    // Runs statements that return nothing (used for set-up and transaction control).
    void ExecDirect(const QString& sql);

    const std::shared_ptr<TSqliteDialect>& Dialect() const { return dialect_; }
    // Statements a text translates to; the dialect runs once per distinct text.
    TSqliteTranslation Translate(const QString& sql);
    int TranslationCacheSize() const { return int(cache_.Size()); }
    // The most texts whose translation a connection keeps.
    static constexpr size_t kTranslationCacheCapacity = 512;

    [[noreturn]] void ThrowError() const;

    // Statement bookkeeping: statements still alive when the connection goes are closed.
    void Register(TSqliteStatement* s) { statements_.insert(s); }
    void Unregister(TSqliteStatement* s) { statements_.erase(s); }
    void NotifyBeforeWrite();

private:
    TSqliteConnection(sqlite3* db, bool owned, std::shared_ptr<TSqliteDialect> dialect);
    // Runs a transaction statement; a lock kept by another user fails in words.
    void RunControl(const char* sql);

    sqlite3* db_;
    bool owned_;
    std::shared_ptr<TSqliteDialect> dialect_;
    TLruCache<TSqliteTranslation> cache_{kTranslationCacheCapacity};
    std::set<TSqliteStatement*> statements_;
    bool inBeforeWrite_ = false;
};
