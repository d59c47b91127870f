/*
 * Runs the engine statements that one SQL text became as if they were a single statement. The
 * constructor prepares them, Bind stores values by number, and Execute binds those values and runs
 * the program, stopping at the last statement's first row. Next then moves through the rows, and
 * the column and cell readers look at that last statement. Where the translation has a check, each
 * Execute first runs it to pick between two programs. The cell readers need a current row, so
 * HasRow must be true before they are called.
 */
#include "SqliteStatement.h"

#include "SqliteApi.h"
#include "SqliteConnection.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/TRowStore.h"

#include <sqlite3.h>

TSqliteStatement::TSqliteStatement(TSqliteConnection* connection,
                                   const TSqliteTranslation& translation)
    : connection_(connection) {
    // The destructor does not run when a constructor throws, so the catch below undoes this
    // registration by hand; otherwise the connection would keep a pointer to a dead object.
    connection_->Register(this);
    try {
        stmts_ = PrepareAll(translation.texts);
        if (!translation.check.isEmpty()) {
            const QByteArray check = translation.check.toUtf8();
            if (check_.Prepare(connection_->Db(), check.constData(), int(check.size()), nullptr) !=
                SQLITE_OK)
                connection_->ThrowError();
            // Only the texts are kept here. An error in them shows up at the first Execute that
            // chooses them, not at preparation.
            otherTexts_ = translation.otherwise;
        }
    } catch (...) {
        Detach();
        connection_->Unregister(this);
        throw;
    }
}

std::vector<TSqliteStmt> TSqliteStatement::PrepareAll(const QStringList& texts) {
    std::vector<TSqliteStmt> stmts;
    for (const QString& text : texts) {
        const QByteArray utf8 = text.toUtf8();
        const char* tail = utf8.constData();
        const char* end = tail + utf8.size();
        // One statement per text (a translated block comes as one text per statement):
        // what follows it may be blanks and comments only.
        bool prepared = false;
        // Each pass prepares one statement and moves tail past it. For "SELECT 1; -- end" the
        // first pass keeps the SELECT and the second gets an empty statement from the comment,
        // which is dropped. For "SELECT 1; SELECT 2" the second pass gets a real statement and
        // throws, before either has run.
        while (tail < end) {
            TSqliteStmt stmt;
            const char* next = nullptr;
            if (stmt.Prepare(connection_->Db(), tail, int(end - tail), &next) != SQLITE_OK)
                connection_->ThrowError();
            if (stmt) {
                if (prepared)
                    throw EDatabaseError(
                        QStringLiteral("O texto contém mais de um comando SQL; envie um por vez"));
                prepared = true;
                stmts.push_back(std::move(stmt));
            }
            // No progress in the text would otherwise repeat this loop forever.
            if (!next || next == tail) break;
            tail = next;
        }
    }
    if (stmts.empty()) throw EDatabaseError(QStringLiteral("Comando SQL vazio"));
    return stmts;
}

// Runs the check with the values now bound; 0, NULL or no row at all selects the other program. If
// the first run's check gives 0, other_ is prepared and swapped in, and primary_ becomes false. If
// the next check gives 1, the two are swapped back with nothing to prepare.
void TSqliteStatement::Choose() {
    if (!check_) return;
    BindAll(check_);
    const bool primary = Step(check_) && sqlite3_column_int(check_.Get(), 0) != 0;
    // The check is reset at once so that it does not hold a read open while the program runs.
    check_.Reset();
    if (primary == primary_) return;
    if (other_.empty()) other_ = PrepareAll(otherTexts_);
    std::swap(stmts_, other_);
    primary_ = primary;
}

TSqliteStatement::~TSqliteStatement() {
    if (connection_) {
        Detach();
        connection_->Unregister(this);
    }
}

void TSqliteStatement::Detach() {
    stmts_.clear();
    other_.clear();
    check_ = TSqliteStmt();
    hasRow_ = false;
}

void TSqliteStatement::CheckAlive() const {
    // An empty program marks a detached statement, since PrepareAll throws rather than return an
    // empty list.
    if (stmts_.empty())
        throw EDatabaseError(QStringLiteral("A conexão do comando SQL foi fechada"));
}

void TSqliteStatement::Bind(int number, const QVariant& value) {
    if (number < 1) return;
    // Binding number 3 first makes the size 4, so that index 3 exists; the slots skipped hold
    // invalid QVariants. Values stay until bound again, so a repeated Execute reuses them.
    if (size_t(number) >= values_.size()) values_.resize(size_t(number) + 1);
    values_[size_t(number)] = value;
}

void TSqliteStatement::BindAll(TSqliteStmt& stmt) {
    const bool emptyIsNull = connection_->Dialect() && connection_->Dialect()->EmptyStringIsNull();
    // The count is the highest parameter number, not how many are used: a statement with only ?3
    // reports 3, and numbers 1 and 2 have no name and are skipped. This lets every statement of a
    // program take just its own parameters from the shared values.
    const int count = sqlite3_bind_parameter_count(stmt.Get());
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt.Get(), i);
        if (!name || name[0] != '?') continue;
        const int number = atoi(name + 1);
        const QVariant v = size_t(number) < values_.size() ? values_[size_t(number)] : QVariant();
        if (stmt.Bind(i, v, emptyIsNull) != SQLITE_OK) connection_->ThrowError();
    }
}

bool TSqliteStatement::Step(TSqliteStmt& stmt) {
    const int rc = stmt.Step();
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The engine's own text: error texts are what the server tells the user.
    const QString message = SqliteApi::FailureText(connection_->Db());
    // The message is read before this, because it belongs to the connection's last failure and
    // further calls may change it.
    stmt.Reset();
    throw EDatabaseError(message);
}

void TSqliteStatement::Execute() {
    CheckAlive();
    hasRow_ = false;
    rowsAffected_ = 0;
    // The engine refuses to bind values to a statement that has been stepped and not reset. This
    // must also come before Choose, so that a program swapped out is left idle.
    if (executed_)
        for (TSqliteStmt& s : stmts_)
            s.Reset();
    executed_ = true;
    Choose();
    // A text that became several statements (a PL/SQL block) runs as one statement does:
    // when one fails, what the others wrote is undone.
    const bool program = stmts_.size() > 1;
    // A savepoint, unlike BEGIN, also works inside a transaction the caller already has. Outside
    // one it opens a transaction, which the final RELEASE commits.
    if (program) connection_->ExecDirect(QStringLiteral("SAVEPOINT quira_program"));
    try {
        for (size_t k = 0; k < stmts_.size(); ++k) {
            TSqliteStmt& stmt = stmts_[k];
            BindAll(stmt);
            const bool writes = !sqlite3_stmt_readonly(stmt.Get());
            // The notice goes out before the first step, while the data is still as it was.
            if (writes) connection_->NotifyBeforeWrite();
            const bool last = k + 1 == stmts_.size();
            bool row = Step(stmt);
            // The last statement stops at its first row, which Next continues from. Rows of the
            // earlier ones are stepped through and dropped, so that their work is complete before
            // the next statement starts.
            if (last) {
                hasRow_ = row;
            } else {
                while (row)
                    row = Step(stmt);
            }
            // The engine sets its change count when a statement completes, so a last statement
            // still delivering rows (a RETURNING clause) adds nothing. An UPDATE of 3 rows
            // followed by a DELETE of 2 gives 5.
            if (writes && !row) rowsAffected_ += sqlite3_changes(connection_->Db());
        }
    } catch (...) {
        if (program) {
            // A write still in progress would make the engine refuse the RELEASE below.
            for (TSqliteStmt& s : stmts_)
                s.Reset();
            // ROLLBACK TO undoes the writes but leaves the savepoint in place, hence the RELEASE
            // after it. A failure here is ignored so that the caller sees the original error.
            SqliteApi::TryExec(connection_->Db(),
                               "ROLLBACK TO quira_program; RELEASE quira_program");
        }
        hasRow_ = false;
        throw;
    }
    if (program) connection_->ExecDirect(QStringLiteral("RELEASE quira_program"));
}

bool TSqliteStatement::Next() {
    CheckAlive();
    // Stepping a finished statement would start it again from its first row, so the end is
    // remembered here.
    if (!hasRow_) return false;
    hasRow_ = Step(stmts_.back());
    return hasRow_;
}

int TSqliteStatement::ColumnCount() const {
    // After Detach this gives 0, where the name and declared type throw.
    return stmts_.empty() ? 0 : sqlite3_column_count(stmts_.back().Get());
}

QString TSqliteStatement::ColumnName(int column) const {
    CheckAlive();
    return QString::fromUtf8(sqlite3_column_name(stmts_.back().Get(), column));
}

QString TSqliteStatement::ColumnDeclaredType(int column) const {
    CheckAlive();
    // The engine has a declared type only for a column taken straight from a table; an expression
    // such as COUNT(*) gives null, returned as an empty text.
    const char* d = sqlite3_column_decltype(stmts_.back().Get(), column);
    return d ? QString::fromUtf8(d) : QString();
}

TCellType TSqliteStatement::CellType(int column) const {
    switch (sqlite3_column_type(stmts_.back().Get(), column)) {
    case SQLITE_INTEGER:
        return TCellType::Integer;
    case SQLITE_FLOAT:
        return TCellType::Float;
    case SQLITE_TEXT:
        return TCellType::Text;
    case SQLITE_BLOB:
        return TCellType::Blob;
    default:
        return TCellType::Null;
    }
}

qint64 TSqliteStatement::CellInteger(int column) const {
    return sqlite3_column_int64(stmts_.back().Get(), column);
}

double TSqliteStatement::CellFloat(int column) const {
    return sqlite3_column_double(stmts_.back().Get(), column);
}

std::string_view TSqliteStatement::CellBytes(int column) const {
    sqlite3_stmt* s = stmts_.back().Get();
    // The pointer is asked for before the length, the order the engine wants. The view points into
    // the engine's memory and ends with the next step or reset; a value of no length comes as a
    // null pointer and becomes an empty view.
    const void* p = sqlite3_column_blob(s, column);
    const int n = sqlite3_column_bytes(s, column);
    return p ? std::string_view(static_cast<const char*>(p), size_t(n)) : std::string_view();
}

void TSqliteStatement::ReadRow(std::vector<TCell>& cells) const {
    sqlite3_stmt* s = stmts_.back().Get();
    const int n = sqlite3_column_count(s);
    // The caller's vector is reused from row to row. Only the field that matches the type is
    // written, so the others may still hold an earlier row's value: read type first. Text and blob
    // cells are views that end with the next step.
    cells.resize(size_t(n));
    for (int c = 0; c < n; ++c) {
        // Value accessors skip the per-call connection checks of the column accessors.
        sqlite3_value* v = sqlite3_column_value(s, c);
        TCell& cell = cells[size_t(c)];
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            cell.type = TCellType::Integer;
            cell.integer = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            cell.type = TCellType::Float;
            cell.real = sqlite3_value_double(v);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            cell.type = sqlite3_value_type(v) == SQLITE_TEXT ? TCellType::Text : TCellType::Blob;
            const void* p = sqlite3_value_blob(v);
            const int len = sqlite3_value_bytes(v);
            cell.bytes =
                p ? std::string_view(static_cast<const char*>(p), size_t(len)) : std::string_view();
            break;
        }
        default:
            cell.type = TCellType::Null;
        }
    }
}

void TSqliteStatement::WriteRow(TRowStore& store) const {
    sqlite3_stmt* s = stmts_.back().Get();
    const int n = sqlite3_column_count(s);
    // Puts exactly one value per column, in column order, with a NULL taking its place too; a
    // skipped column would shift those after it.
    for (int c = 0; c < n; ++c) {
        sqlite3_value* v = sqlite3_column_value(s, c);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            store.PutInteger(sqlite3_value_int64(v));
            break;
        case SQLITE_FLOAT:
            store.PutFloat(sqlite3_value_double(v));
            break;
        case SQLITE_TEXT: {
            const void* p = sqlite3_value_blob(v);
            const int len = sqlite3_value_bytes(v);
            // A null pointer is replaced by "" with length 0, so an empty value is still stored as
            // text and not as NULL.
            store.PutText(std::string_view(p ? static_cast<const char*>(p) : "", size_t(len)));
            break;
        }
        case SQLITE_BLOB: {
            const void* p = sqlite3_value_blob(v);
            const int len = sqlite3_value_bytes(v);
            store.PutBlob(std::string_view(p ? static_cast<const char*>(p) : "", size_t(len)));
            break;
        }
        default:
            store.PutNull();
        }
    }
}
