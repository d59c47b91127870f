/*
 * Gives the driver layer one engine connection, owned or borrowed from a host, and makes prepared
 * statements on it. A text given to Prepare is checked for NUL, translated by the dialect if there
 * is one, and handed to a TSqliteStatement that registers itself here. Statements report back
 * through NotifyBeforeWrite before they write, and StartTransaction does the same, so one hook
 * sees both. The ownership flag decides whether the destructor closes the handle or only takes the
 * dialect off it.
 */
#include "SqliteConnection.h"

#include "SqliteApi.h"
#include "SqliteStatement.h"
#include "platform/db/EDatabaseError.h"

#include <sqlite3.h>

TSqliteConnection::TSqliteConnection(sqlite3* db, bool owned,
                                     std::shared_ptr<TSqliteDialect> dialect)
    : db_(db), owned_(owned), dialect_(std::move(dialect)) {
    if (dialect_) dialect_->Attach(db_);
}

std::unique_ptr<TSqliteConnection> TSqliteConnection::Open(const QString& path,
                                                           const QString& dialectName) {
    // The dialect is looked up before the file is touched, so an unknown name throws with no
    // connection open.
    auto dialect = SqliteDialects::Create(dialectName);
    if (path.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Caminho do banco de dados não informado"));
    SqliteApi::THandle db;
    try {
        db = SqliteApi::Open(path, SqliteApi::kOpenOneThread);
    } catch (const EDatabaseError& e) {
        throw EDatabaseError(QStringLiteral("Não foi possível abrir o banco de dados '%1': %2")
                                 .arg(path, e.Message()));
    }
    SqliteApi::SetServerRules(db.get());
    // The system's statements need nothing from the file's views and triggers but what is
    // innocuous: a file from elsewhere cannot make them call anything else.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    std::unique_ptr<TSqliteConnection> conn(
        new TSqliteConnection(db.release(), true, std::move(dialect)));
    conn->ExecDirect(QStringLiteral("PRAGMA foreign_keys = ON"));
    conn->ExecDirect(QStringLiteral("PRAGMA journal_mode = WAL"));
    return conn;
}

std::unique_ptr<TSqliteConnection> TSqliteConnection::Adopt(sqlite3* db,
                                                            const QString& dialectName) {
    return Adopt(db, SqliteDialects::Create(dialectName));
}

std::unique_ptr<TSqliteConnection>
TSqliteConnection::Adopt(sqlite3* db, std::shared_ptr<TSqliteDialect> dialect) {
    if (!db) throw EDatabaseError(QStringLiteral("Conexão de banco de dados inválida (nula)"));
    return std::unique_ptr<TSqliteConnection>(new TSqliteConnection(db, false, std::move(dialect)));
}

std::unique_ptr<TSqliteConnection> TSqliteConnection::Take(sqlite3* db,
                                                           const QString& dialectName) {
    if (!db) throw EDatabaseError(QStringLiteral("Conexão de banco de dados inválida (nula)"));
    std::shared_ptr<TSqliteDialect> dialect;
    try {
        dialect = SqliteDialects::Create(dialectName);
    } catch (...) {
        // Ownership passes with the call itself, so a failed dialect lookup must close the handle
        // here: no object exists yet to do it.
        sqlite3_close_v2(db);
        throw;
    }
    return std::unique_ptr<TSqliteConnection>(new TSqliteConnection(db, true, std::move(dialect)));
}

TSqliteConnection::~TSqliteConnection() {
    const auto alive = statements_;
    for (TSqliteStatement* s : alive)
        s->Detach();
    // A borrowed handle stays open for its host, so instead of closing it the dialect takes back
    // what Attach registered.
    if (owned_)
        sqlite3_close_v2(db_);
    else if (dialect_)
        dialect_->Detach(db_);
}

void TSqliteConnection::ThrowError() const {
    throw EDatabaseError(SqliteApi::ErrorText(db_));
}

TSqliteTranslation TSqliteConnection::Translate(const QString& sql) {
    // Without a dialect the text runs as it stands: one text, no check and no alternative program.
    if (!dialect_) return {{sql}, {}, {}};
    // The key is the exact text, so two texts that differ in one blank are translated separately.
    // The caller gets a copy, which a later eviction from the cache cannot touch. When the
    // translation throws nothing is cached.
    if (const TSqliteTranslation* cached = cache_.Find(sql)) return *cached;
    TSqliteTranslation translation = dialect_->TranslateForValues(sql, db_);
    cache_.Insert(sql, translation);
    return translation;
}

std::unique_ptr<IDriverStatement> TSqliteConnection::Prepare(const QString& sql) {
    SqliteApi::RefuseNul(sql);
    return std::make_unique<TSqliteStatement>(this, Translate(sql));
}

void TSqliteConnection::ExecDirect(const QString& sql) {
    SqliteApi::Exec(db_, sql);
}

void TSqliteConnection::NotifyBeforeWrite() {
    // The hook may itself run writing statements on this connection, and their Execute comes back
    // here: the flag turns that inner call into a no-op instead of endless recursion. It is
    // cleared on a throw too, or later writes would go unannounced.
    if (inBeforeWrite_ || !BeforeWrite) return;
    inBeforeWrite_ = true;
    try {
        BeforeWrite();
    } catch (...) {
        inBeforeWrite_ = false;
        throw;
    }
    inBeforeWrite_ = false;
}

void TSqliteConnection::StartTransaction() {
    if (InTransaction())
        throw EDatabaseError(QStringLiteral("Já existe uma transação ativa nesta conexão"));
    // A transaction that only read first could not wait for another writer later (the
    // engine refuses a lock upgrade at once): it takes the write lock now, waiting the
    // busy timeout for it.
    // Open results read their remaining rows first: a read still running would keep the
    // connection on its old snapshot, which cannot become a write one.
    NotifyBeforeWrite();
    RunControl("BEGIN IMMEDIATE");
}

void TSqliteConnection::Commit() {
    RunControl("COMMIT");
}

void TSqliteConnection::RunControl(const char* sql) {
    // TryExec is used because Exec would throw the engine's raw text, while FailureText puts a
    // lock held by another connection in the user's words.
    if (!SqliteApi::TryExec(db_, sql)) throw EDatabaseError(SqliteApi::FailureText(db_));
}

void TSqliteConnection::Rollback() {
    // The engine can end a transaction by itself after some errors, and a ROLLBACK without one is
    // an error, so this does nothing then.
    if (InTransaction()) ExecDirect(QStringLiteral("ROLLBACK"));
}

bool TSqliteConnection::InTransaction() const {
    // The engine leaves autocommit mode on BEGIN, and also on a SAVEPOINT outside a transaction,
    // so transactions started by a host or by plain SQL count as well.
    return sqlite3_get_autocommit(db_) == 0;
}
