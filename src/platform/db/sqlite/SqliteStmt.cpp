/*
 * Wraps one engine statement so that exactly one object finalizes it, and converts values on the
 * way in and out. Prepare, Bind and Step hand back the engine's result codes for the caller to
 * judge, while the preparing constructor and Run throw. A statement that has been stepped needs
 * Reset before it is bound again.
 */
#include "SqliteStmt.h"

#include "SqliteApi.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/Variants.h"
#include "platform/db/EDatabaseError.h"

#include <sqlite3.h>
#include <utility>

TSqliteStmt::TSqliteStmt(sqlite3* db, const char* sql) {
    // On failure the engine leaves no statement behind, so nothing has to be finalized although
    // the destructor will not run.
    if (Prepare(db, sql) != SQLITE_OK) throw EDatabaseError(SqliteApi::ErrorText(db));
}

TSqliteStmt::~TSqliteStmt() {
    // Finalizing null does nothing, which covers empty and moved-from objects.
    sqlite3_finalize(stmt_);
}

TSqliteStmt::TSqliteStmt(TSqliteStmt&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)) {}

TSqliteStmt& TSqliteStmt::operator=(TSqliteStmt&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

int TSqliteStmt::Prepare(sqlite3* db, const char* sql, int bytes, const char** tail) {
    sqlite3_finalize(stmt_);
    // Cleared before preparing, so the member does not point at the finalized statement.
    stmt_ = nullptr;
    return sqlite3_prepare_v2(db, sql, bytes, &stmt_, tail);
}

int TSqliteStmt::Bind(int i, const QVariant& v, bool emptyIsNull) {
    // Tested before the type, because a null value can still carry one, such as a null date.
    if (Variants::IsNull(v)) return sqlite3_bind_null(stmt_, i);
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt_, i, v.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return sqlite3_bind_int64(stmt_, i, v.toLongLong());
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QByteArray t = FormatSettings::DateTimeToIso(Variants::ToDateTime(v)).toUtf8();
        // SQLITE_TRANSIENT makes the engine copy the bytes now; the local array is gone when this
        // returns, well before the statement is stepped.
        return sqlite3_bind_text(stmt_, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob(stmt_, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QString s = Variants::ToString(v);
        // Only values bound as text reach this rule: an empty byte array is still bound as a blob.
        if (s.isEmpty() && emptyIsNull) return sqlite3_bind_null(stmt_, i);
        const QByteArray t = s.toUtf8();
        return sqlite3_bind_text(stmt_, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    }
}

int TSqliteStmt::Step() {
    return sqlite3_step(stmt_);
}

bool TSqliteStmt::StepRow() {
    return Step() == SQLITE_ROW;
}

void TSqliteStmt::Run() {
    int rc;
    // Rows are discarded, and the statement is not reset at the end.
    while ((rc = Step()) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) throw EDatabaseError(SqliteApi::ErrorText(sqlite3_db_handle(stmt_)));
}

void TSqliteStmt::Reset() {
    sqlite3_reset(stmt_);
}

QString TSqliteStmt::ColumnText(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The text is fetched before its length, since fetching may convert the value to UTF-8 and the
    // length must count the converted bytes. NULL gives a null QString.
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt_, column)) : QString();
}

QByteArray TSqliteStmt::ColumnBlob(int column) const {
    const void* p = sqlite3_column_blob(stmt_, column);
    return p ? QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(stmt_, column))
             : QByteArray();
}

qint64 TSqliteStmt::ColumnInt64(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double TSqliteStmt::ColumnDouble(int column) const {
    return sqlite3_column_double(stmt_, column);
}
