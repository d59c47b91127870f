#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement of the engine that finalizes itself.
class TSqliteStmt {
public:
    TSqliteStmt() = default;
    // Prepares the text's first statement; throws EDatabaseError with the engine's text.
    TSqliteStmt(sqlite3* db, const char* sql);
    ~TSqliteStmt();
    TSqliteStmt(TSqliteStmt&& other) noexcept;
    TSqliteStmt& operator=(TSqliteStmt&& other) noexcept;
    TSqliteStmt(const TSqliteStmt&) = delete;
    TSqliteStmt& operator=(const TSqliteStmt&) = delete;

    // Prepares the first statement of sql (bytes < 0: up to its NUL) in place of the current
    // one and returns the engine's result code; tail, when given, receives where the next
    // statement starts. A text of only blanks and comments leaves the statement empty.
    int Prepare(sqlite3* db, const char* sql, int bytes = -1, const char** tail = nullptr);

    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* Get() const { return stmt_; }

    // Binds one of our values: NULL, a whole number, a number, a date (as the ISO text DATE
    // columns hold), bytes, or text; with emptyIsNull an empty text is bound as NULL.
    // Returns the engine's result code.
    int Bind(int index, const QVariant& value, bool emptyIsNull = false);
    // Steps once and returns the engine's result code.
    int Step();
    // Steps once: true when a row is there (false at the end and on a failure).
    bool StepRow();
    // Steps to the end; throws EDatabaseError with the engine's text on a failure.
    void Run();
    void Reset();

    QString ColumnText(int column) const;
    QByteArray ColumnBlob(int column) const;
    qint64 ColumnInt64(int column) const;
    double ColumnDouble(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
};
