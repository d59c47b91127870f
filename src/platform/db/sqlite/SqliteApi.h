#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

// The small helpers every user of the engine's C API needs: a connection that closes itself,
// running statements that return nothing, and turning the engine's values and errors into
// ours and back. Callers see no engine header.
namespace SqliteApi {

// Closes a connection once its last statement is gone; null is allowed.
void Close(sqlite3* db);

struct TCloser {
    void operator()(sqlite3* db) const;
};
// A connection that closes itself (lazily, once its last statement is gone).
using THandle = std::unique_ptr<sqlite3, TCloser>;

enum TOpenOption : int {
    kOpenExisting = 0,
    kOpenCreate = 1,   // create the file when it does not exist
    kOpenOneThread = 2 // the connection is used by one thread at a time: no locking of its own
};
// Opens a file for reading and writing. Throws EDatabaseError with the engine's text.
THandle Open(const QString& path, int options = kOpenExisting);
// What the suite's server does on every connection: extended result codes, a busy timeout,
// and double-quoted strings off (an unknown "name" is an error, as on Oracle).
void SetServerRules(sqlite3* db);

// The engine reads a statement's text only up to a NUL, so the rest would silently be
// dropped and a shortened statement (a DELETE without its WHERE) would run: such a text is
// refused with EDatabaseError before anything runs.
void RefuseNul(const QString& sql);

// Runs statements that return nothing. Throws EDatabaseError with the engine's text.
void Exec(sqlite3* db, const QString& sql);
void Exec(sqlite3* db, const char* sql);
// The same where a failure changes nothing for the caller (undoing, optional set-up):
// true when the statements ran.
bool TryExec(sqlite3* db, const char* sql);
// The engine's text for the connection's last failure, unchanged.
QString ErrorText(sqlite3* db);
// The same, except that a lock another connection kept past the busy timeout is said in
// words a user understands (the engine's text follows in parentheses).
QString FailureText(sqlite3* db);

// Calls trace with the text of every statement the connection starts (statements run inside
// triggers and routines come as comments); the caller keeps it alive. Null stops tracing.
using TTrace = std::function<void(const QString& sql)>;
void Trace(sqlite3* db, const TTrace* trace);

// Arguments and results of functions registered on a connection.
QString Text(sqlite3_value* v);
QVariant Value(sqlite3_value* v);
void ResultText(sqlite3_context* ctx, const QString& s);
void ResultError(sqlite3_context* ctx, const QString& s);

} // namespace SqliteApi
