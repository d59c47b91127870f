#pragma once

#include "PgApi.h"
#include "PgDialect.h"
#include "PgSql.h"
#include "platform/db/Driver.h"
#include "platform/db/TLruCache.h"

#include <QHash>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>

class TPgStatement;

// One text of the layer as this connection runs it, shared by every statement object that
// prepares the same text: the server statements it became, prepared once each.
struct TPgProgram {
    struct TPart {
        PgSql::TServerText text;
        // Values the dialect moved out of the text; parameter number callerParameters + 1 + i.
        QStringList hidden;
        QByteArray prepared; // the server's name for it, empty until prepared
    };
    // The same query behind a cursor of its own: DECLARE name CURSOR FOR query.
    struct TCursorSlot {
        QByteArray prepared;
        QByteArray cursor;
        bool busy = false;
    };
    enum class TReads { Unknown, Only, MayWrite };

    std::vector<TPart> parts;
    int callerParameters = 0; // the highest ?N of the layer's text
    TReads reads = TReads::Unknown;
    std::vector<TCursorSlot> cursors;
};

// A connection to a PostgreSQL server, opened from a connection string or adopted from a
// host.
//
// Large results are read through cursors, a screenful at a time. A cursor needs a
// transaction: outside the user's own, the connection opens a read transaction for it and
// runs in there only queries that cannot write (their routines checked once per text), so
// that nothing a statement writes waits in it. A statement that may write, the start of the
// user's transaction, or its commit first lets the layer finish reading its open results
// (BeforeWrite), reads what is still pending into memory and ends the read transaction.
// Inside the user's transaction results are read whole.
//
// A read transaction holds a snapshot, which keeps the server from cleaning up after other
// sessions and which a server may end along with the session once it has been idle a while
// (idle_in_transaction_session_timeout). So when no rows have been asked for a while (half
// that limit, or a minute), the open results are read into memory and the read transaction
// ends; reading goes on from memory. This needs the program's event loop.
class TPgConnection final : public IDriverConnection {
public:
    // Connects from a connection string (URI or key=value; credentials from it, PGPASSWORD
    // or ~/.pgpass). A lock held by another session is waited for at most the session's
    // lock_timeout, five seconds unless the string or the server says otherwise.
    static std::unique_ptr<TPgConnection> Open(const QString& conninfo, const QString& dialect);
    // Uses a connection that a host opened; the host keeps owning it. Its session is set to
    // UTF-8, ISO dates and standard strings where it had others (what reading needs), and
    // gets back no read transaction or prepared statement of ours when we let it go.
    static std::unique_ptr<TPgConnection> Adopt(PGconn* conn, const QString& dialect);
    ~TPgConnection() override;
    // Run at the start of each transaction of ours, for the cursors in it: they are read a
    // screen at a time, so compiling a plan with JIT (which the server weighs against the
    // cost of reading the whole result) costs the first screen more than it ever gives
    // back; the host's own statements outside our transactions keep its settings.
    static constexpr const char* kCursorSettings = "SET LOCAL jit = off";
    // A row another session holds is waited for a while, then the statement fails in words
    // (as on the embedded engine); a limit set by the connection string or the server stays.
    // Applied to every connection this code opens, the host's included.
    static void LimitLockWait(PGconn* conn);

    QString Engine() const override { return QStringLiteral("POSTGRESQL"); }
    void* NativeHandle() const override { return conn_; }
    PGconn* Conn() const { return conn_; }

    std::unique_ptr<IDriverStatement> Prepare(const QString& sql) override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    // The user's transaction (or the host's), not the connection's own read transaction.
    bool InTransaction() const override;
    QString LockRowsClause() const override { return QStringLiteral(" FOR UPDATE"); }

    // Lost when the server ended the session; Renewed when the handle (a host's) was
    // connected again since this object took it up: the server process behind it changed.
    TLink Link() const override;

    const std::shared_ptr<TPgDialect>& Dialect() const { return dialect_; }
    int TranslationCacheSize() const { return int(cache_.Size()); }
    // The most texts whose translation (and prepared statements) a connection keeps.
    static constexpr size_t kTranslationCacheCapacity = 512;

    // What the statements call.
    std::shared_ptr<TPgProgram> Program(const QString& sql);
    QByteArray NewName(const char* prefix);
    // Whether the program may run inside the read transaction (asks the server once).
    bool ReadsOnly(TPgProgram& program);
    // Before a statement that may write: open results finish reading and the read
    // transaction ends.
    void BeforeWriting();
    bool ReadTransactionOpen() const { return readTransaction_; }
    // A statement opened the read transaction (with its cursor, in one trip).
    void MarkReadTransaction() {
        readTransaction_ = true;
        ReadActivity();
    }
    // Rows were asked for: the read transaction is in use.
    void ReadActivity();
    // How long a read transaction may stay unused (milliseconds) when the server sets no
    // limit of its own.
    static constexpr int kReadIdleDefault = 60000;
    void CursorOpened(TPgStatement* s) { cursors_.insert(s); }
    // The cursor is done: closed, or the read transaction ends when it was the last one.
    // False when the cursor could not be closed (its name stays taken until the read
    // transaction ends).
    bool CursorClosed(TPgStatement* s, const QByteArray& cursor);
    // Runs work inside the read transaction without letting its failure end the other
    // open cursors.
    void Guarded(TPgStatement* self, const std::function<void()>& work);

    void Register(TPgStatement* s) { statements_.insert(s); }
    void Unregister(TPgStatement* s);

private:
    TPgConnection(PGconn* conn, bool owned, std::shared_ptr<TPgDialect> dialect);
    void NotifyBeforeWrite();
    void AskReadIdleLimit();
    void EndReadTransaction();
    // What the driver reads needs from every session (dates in ISO form, UTF-8, standard
    // strings).
    static void SetReadRules(PGconn* conn);
    static void UseWorkstationZone(PGconn* conn);
    // The commands that drop a program's prepared statements from the server.
    static QByteArray Deallocate(const TPgProgram& program);

    PGconn* conn_;
    bool owned_;
    int backendPid_ = 0; // the server process of the session this object set up
    std::shared_ptr<TPgDialect> dialect_;
    TLruCache<std::shared_ptr<TPgProgram>> cache_{kTranslationCacheCapacity};
    std::set<TPgStatement*> statements_;
    std::set<TPgStatement*> cursors_;
    bool readTransaction_ = false;
    bool inBeforeWrite_ = false;
    int names_ = 0;
    int readIdleLimit_ = kReadIdleDefault;
    std::unique_ptr<QTimer> readIdle_;
};
