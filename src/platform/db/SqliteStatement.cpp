/*
 * Runs an SQL text, or the several texts a translation gives, as a program of prepared SQLite
 * statements. The constructor prepares them all, Bind only stores values, and Execute resets,
 * binds and runs the statements in order. The last one stays on its first row, from where Next
 * moves on and the cell readers take their values. The connection keeps a register of its
 * statements, and once Detach has finalized them, CheckAlive refuses further use.
 */
#include "SqliteStatement.h"

#include "EDatabaseError.h"
#include "SqliteConnection.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/Variants.h"

#include <sqlite3.h>

TSqliteStatement::TSqliteStatement(TSqliteConnection* connection, const QStringList& statements)
    : connection_(connection) {
    // A constructor that throws gets no destructor call, so the catch block below must finalize
    // what was prepared and undo this registration.
    connection_->Register(this);
    try {
        for (const QString& text : statements) {
            const QByteArray utf8 = text.toUtf8();
            const char* tail = utf8.constData();
            const char* end = tail + utf8.size();
            // A text may hold several statements (a translated block); prepare each.
            while (tail < end) {
                sqlite3_stmt* stmt = nullptr;
                const char* next = nullptr;
                // SQLite prepares one statement and sets next just past it: for "SELECT 1; SELECT
                // 2" the first round stops after the semicolon and the second takes the rest.
                if (sqlite3_prepare_v2(connection_->Db(), tail, int(end - tail), &stmt, &next) !=
                    SQLITE_OK)
                    connection_->ThrowError();
                // A piece of only blanks or comments succeeds but gives no statement.
                if (stmt) stmts_.push_back(stmt);
                // Without progress the loop would never end.
                if (!next || next == tail) break;
                tail = next;
            }
        }
        // A constructed object thus has at least one statement, which the uses of stmts_.back()
        // rely on until Detach.
        if (stmts_.empty()) throw EDatabaseError(QStringLiteral("Comando SQL vazio"));
    } catch (...) {
        Detach();
        connection_->Unregister(this);
        throw;
    }
}

TSqliteStatement::~TSqliteStatement() {
    if (connection_) {
        Detach();
        connection_->Unregister(this);
    }
}

// Emptying the list is also what marks the statement as closed for CheckAlive; a second call finds
// nothing to finalize.
void TSqliteStatement::Detach() {
    for (sqlite3_stmt* s : stmts_)
        sqlite3_finalize(s);
    stmts_.clear();
    hasRow_ = false;
}

void TSqliteStatement::CheckAlive() const {
    if (stmts_.empty())
        throw EDatabaseError(QStringLiteral("A conexão do comando SQL foi fechada"));
}

// Values are kept by parameter number with slot 0 unused, so Bind(3, v) on an empty list makes
// four slots. They reach SQLite in Execute, so one value serves every statement of a program that
// names its number, and stays for later runs.
void TSqliteStatement::Bind(int number, const QVariant& value) {
    if (number < 1) return;
    if (size_t(number) >= values_.size()) values_.resize(size_t(number) + 1);
    values_[size_t(number)] = value;
}

void TSqliteStatement::BindAll(sqlite3_stmt* stmt) {
    // Without a dialect an empty text stays an empty text.
    const bool emptyIsNull = connection_->Dialect() && connection_->Dialect()->EmptyStringIsNull();
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt, i);
        // The count is the highest parameter number, not how many there are: "SELECT ?3" gives 3,
        // and positions 1 and 2 have no name.
        if (!name || name[0] != '?') continue;
        const int number = atoi(name + 1);
        // A number that was never bound goes in as NULL.
        const QVariant v = size_t(number) < values_.size() ? values_[size_t(number)] : QVariant();
        int rc = SQLITE_OK;
        if (Variants::IsNull(v)) {
            // SQLite keeps bindings across a reset, so NULL must be bound explicitly or the
            // previous run's value would remain.
            rc = sqlite3_bind_null(stmt, i);
        } else {
            switch (v.typeId()) {
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, i, v.toDouble());
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(stmt, i, v.toLongLong());
                break;
            case QMetaType::QDateTime:
            case QMetaType::QDate: {
                // Dates are stored as ISO text; a date without a time gets midnight from
                // ToDateTime.
                const QByteArray t =
                    FormatSettings::DateTimeToIso(Variants::ToDateTime(v)).toUtf8();
                // SQLite has to take its own copy, because the byte array is gone before the
                // statement runs.
                rc = sqlite3_bind_text(stmt, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(stmt, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QString s = Variants::ToString(v);
                // Only values bound as text follow the dialect's rule; an empty byte array is
                // still bound as a blob.
                if (s.isEmpty() && emptyIsNull) {
                    rc = sqlite3_bind_null(stmt, i);
                } else {
                    const QByteArray t = s.toUtf8();
                    rc = sqlite3_bind_text(stmt, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                }
            }
            }
        }
        if (rc != SQLITE_OK) connection_->ThrowError();
    }
}

// True means the statement stands on a row, false that it ran to its end; any other result is
// raised as an error.
bool TSqliteStatement::Step(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The engine's own text, unchanged: error texts are what the server tells the user.
    const QString message = QString::fromUtf8(sqlite3_errmsg(connection_->Db()));
    // The message was copied first, since later calls on the connection may replace it. The reset
    // ends the failed run.
    sqlite3_reset(stmt);
    throw EDatabaseError(message);
}

void TSqliteStatement::Execute() {
    CheckAlive();
    hasRow_ = false;
    rowsAffected_ = 0;
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so this
    // comes before BindAll.
    if (executed_)
        for (sqlite3_stmt* s : stmts_)
            sqlite3_reset(s);
    executed_ = true;
    // A text that became several statements (a PL/SQL block) runs as one statement does:
    // when one fails, what the others wrote is undone.
    const bool program = stmts_.size() > 1;
    // A savepoint also works inside an open transaction, where undoing it leaves the earlier work
    // in place.
    if (program) connection_->ExecDirect(QStringLiteral("SAVEPOINT quira_program"));
    try {
        for (size_t k = 0; k < stmts_.size(); ++k) {
            sqlite3_stmt* stmt = stmts_[k];
            BindAll(stmt);
            const bool writes = !sqlite3_stmt_readonly(stmt);
            // The notice must come before the first step, while other result sets on the
            // connection can still be read to their end unchanged.
            if (writes) connection_->NotifyBeforeWrite();
            const bool last = k + 1 == stmts_.size();
            bool row = Step(stmt);
            if (last) {
                hasRow_ = row;
            } else {
                // Rows of the earlier statements are not handed out, but each statement must be
                // stepped to its end to finish its work before the next one starts.
                while (row)
                    row = Step(stmt);
            }
            // The writes add up: updates of 2 and 3 rows give 5. A read is left out because
            // sqlite3_changes would still report the write before it. A statement standing on a
            // row has not finished, so its count is not taken.
            if (writes && !row) rowsAffected_ += sqlite3_changes(connection_->Db());
        }
    } catch (...) {
        if (program) {
            // All statements are reset first, so that none is still in progress when the work is
            // undone.
            for (sqlite3_stmt* s : stmts_)
                sqlite3_reset(s);
            // ROLLBACK TO undoes the changes but keeps the savepoint, so RELEASE must follow to
            // remove it. The result is not checked, and the caller gets the error that stopped the
            // program.
            sqlite3_exec(connection_->Db(), "ROLLBACK TO quira_program; RELEASE quira_program",
                         nullptr, nullptr, nullptr);
        }
        hasRow_ = false;
        throw;
    }
    // Keeps the program's changes: they are committed if the savepoint began the transaction, else
    // they stay part of the one around it.
    if (program) connection_->ExecDirect(QStringLiteral("RELEASE quira_program"));
}

bool TSqliteStatement::Next() {
    CheckAlive();
    // Stepping a finished statement would start it again from its first row, so past the end
    // nothing is stepped.
    if (!hasRow_) return false;
    hasRow_ = Step(stmts_.back());
    return hasRow_;
}

// A closed statement reports no columns here, while the name and declared type raise an error.
int TSqliteStatement::ColumnCount() const {
    return stmts_.empty() ? 0 : sqlite3_column_count(stmts_.back());
}

QString TSqliteStatement::ColumnName(int column) const {
    CheckAlive();
    return QString::fromUtf8(sqlite3_column_name(stmts_.back(), column));
}

QString TSqliteStatement::ColumnDeclaredType(int column) const {
    CheckAlive();
    // SQLite declares a type only for a result that is directly a table's column; an expression
    // such as COUNT(*) gives null, returned as empty text.
    const char* d = sqlite3_column_decltype(stmts_.back(), column);
    return d ? QString::fromUtf8(d) : QString();
}

// The cell readers make no check of their own: the caller must have a live statement standing on a
// row.
TCellType TSqliteStatement::CellType(int column) const {
    switch (sqlite3_column_type(stmts_.back(), column)) {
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
    return sqlite3_column_int64(stmts_.back(), column);
}

double TSqliteStatement::CellFloat(int column) const {
    return sqlite3_column_double(stmts_.back(), column);
}

std::string_view TSqliteStatement::CellBytes(int column) const {
    sqlite3_stmt* s = stmts_.back();
    // The pointer is asked for before the length, because on a number this call turns the value
    // into text, and the length must be that of the text.
    const void* p = sqlite3_column_blob(s, column);
    const int n = sqlite3_column_bytes(s, column);
    // A NULL or a zero-length blob has no pointer and gives an empty view.
    return p ? std::string_view(static_cast<const char*>(p), size_t(n)) : std::string_view();
}
// The vector is reused from row to row and only the member that fits the type is written: a cell
// that held the integer 7 and now holds text still has 7 in its integer. Read the type first and
// then only its member.
void TSqliteStatement::ReadRow(std::vector<TCell>& cells) const {
    sqlite3_stmt* s = stmts_.back();
    const int n = sqlite3_column_count(s);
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
