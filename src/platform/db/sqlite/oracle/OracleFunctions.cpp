#include "OracleFunctions.h"

#include "OracleRowFunctions.h"
#include "OracleTrigramSearch.h"
#include "platform/base/FormatSettings.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/oracle/OracleDateFormat.h"
#include "platform/db/oracle/OracleNumberFormat.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "platform/db/sqlite/SqliteStmt.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <sqlite3.h>

#include <cmath>

namespace OracleFunctions {
namespace {

using SqliteApi::ResultError;
using SqliteApi::ResultText;
using SqliteApi::Text;

// Oracle has no empty text: '' is NULL.
bool IsNull(sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

bool IsNumber(sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// DECODE's comparison: NULL matches NULL; a number compares with a number or with a text
// that reads as one; otherwise texts compare exactly.
bool SameValue(sqlite3_value* a, sqlite3_value* b) {
    const bool an = IsNull(a), bn = IsNull(b);
    if (an || bn) return an && bn;
    if (IsNumber(a) || IsNumber(b)) {
        if (sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER)
            return sqlite3_value_int64(a) == sqlite3_value_int64(b);
        bool ok1 = true, ok2 = true;
        const double x = IsNumber(a) ? sqlite3_value_double(a) : Text(a).trimmed().toDouble(&ok1);
        const double y = IsNumber(b) ? sqlite3_value_double(b) : Text(b).trimmed().toDouble(&ok2);
        return ok1 && ok2 && x == y;
    }
    return Text(a) == Text(b);
}

void Nvl(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_value(ctx, IsNull(argv[0]) ? argv[1] : argv[0]);
}

void Decode(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 3) {
        ResultError(ctx,
                    QStringLiteral("ORA-00938: argumentos insuficientes para a função DECODE"));
        return;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        if (SameValue(argv[0], argv[i])) {
            sqlite3_result_value(ctx, argv[i + 1]);
            return;
        }
    }
    if (argc % 2 == 0)
        sqlite3_result_value(ctx, argv[argc - 1]);
    else
        sqlite3_result_null(ctx);
}

void Pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool right) {
    if (IsNull(argv[0]) || IsNull(argv[1]) || (argc > 2 && IsNull(argv[2]))) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 width = sqlite3_value_int64(argv[1]);
    const QString s = Text(argv[0]);
    const QString pad = argc > 2 ? Text(argv[2]) : QStringLiteral(" ");
    // An empty padding (an empty blob is not NULL to the engine) could never fill the width.
    if (pad.isEmpty() || width <= 0 || width > 32767) {
        sqlite3_result_null(ctx);
        return;
    }
    if (s.size() >= width) {
        ResultText(ctx, s.left(width));
        return;
    }
    QString fill;
    while (fill.size() < width - s.size())
        fill += pad;
    fill.truncate(width - s.size());
    ResultText(ctx, right ? s + fill : fill + s);
}

void Rpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Pad(ctx, argc, argv, true);
}
void Lpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Pad(ctx, argc, argv, false);
}

// Oracle's SUBSTR: position 0 counts as 1, a negative one counts from the end, a length
// below 1 or a start past the end gives NULL.
void Substr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (IsNull(argv[0]) || IsNull(argv[1]) || (argc > 2 && IsNull(argv[2]))) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = Text(argv[0]);
    // Positions and lengths are compared as doubles before any conversion: a value beyond
    // the integer range (1e300, NaN) has no integer, only an answer (NULL or the rest).
    const double pos = std::trunc(sqlite3_value_double(argv[1]));
    const double size = double(s.size());
    if (!(std::fabs(pos) <= size)) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 start = pos > 0 ? qint64(pos) - 1 : pos == 0 ? 0 : s.size() + qint64(pos);
    if (start < 0 || start >= s.size()) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 length = s.size() - start;
    if (argc > 2) {
        const double l = std::trunc(sqlite3_value_double(argv[2]));
        if (!(l >= 1)) {
            sqlite3_result_null(ctx);
            return;
        }
        if (l < double(length)) length = qint64(l);
    }
    ResultText(ctx, s.mid(start, length));
}

void Case(sqlite3_context* ctx, sqlite3_value** argv, bool upper) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = Text(argv[0]);
    ResultText(ctx, upper ? s.toUpper() : s.toLower());
}

void Upper(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Case(ctx, argv, true);
}
void Lower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Case(ctx, argv, false);
}

void ToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (IsNull(argv[0]) || (argc > 1 && IsNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = Text(argv[0]).trimmed();
    try {
        QString iso;
        if (argc > 1) {
            iso = TOracleDateFormat::Parse(text, Text(argv[1]));
        } else if (FormatSettings::LooksLikeIsoDateTime(text)) {
            QString t = text.left(19);
            t.replace(QLatin1Char('T'), QLatin1Char(' '));
            iso = TOracleDateFormat::Parse(t, t.size() == 10 ? QStringLiteral("YYYY-MM-DD")
                                              : t.size() == 16
                                                  ? QStringLiteral("YYYY-MM-DD HH24:MI")
                                                  : QStringLiteral("YYYY-MM-DD HH24:MI:SS"));
        } else {
            // The session's date format (Brazilian: DD/MM/YYYY), with an optional time.
            iso = TOracleDateFormat::Parse(text, text.size() > 10
                                                     ? QStringLiteral("DD/MM/YYYY HH24:MI:SS")
                                                     : QStringLiteral("DD/MM/YYYY"));
        }
        ResultText(ctx, iso);
    } catch (const EDatabaseError& e) {
        ResultError(ctx, e.Message());
    }
}

// TO_CHAR of a number (Oracle's shortest text, or a number mask), of a date (ISO text without
// a mask, or a date mask in the session's language or the one the third argument names), or
// of a text (itself).
void ToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (IsNull(argv[0]) || (argc > 1 && IsNull(argv[1])) || (argc > 2 && IsNull(argv[2]))) {
        sqlite3_result_null(ctx);
        return;
    }
    try {
        const double number = sqlite3_value_double(argv[0]);
        if (argc < 2) {
            if (IsNumber(argv[0]))
                ResultText(ctx, TOracleNumberFormat::Text(number));
            else
                ResultText(ctx, Text(argv[0]));
        } else if (IsNumber(argv[0])) {
            ResultText(ctx, TOracleNumberFormat::Format(number, Text(argv[1])));
        } else {
            ResultText(ctx, TOracleDateFormat::Format(
                                Text(argv[0]), Text(argv[1]),
                                argc > 2 ? TOracleDateFormat::Language(Text(argv[2]))
                                         : TOracleDateFormat::TLanguage::Portuguese));
        }
    } catch (const EDatabaseError& e) {
        ResultError(ctx, e.Message());
    }
}

void Sysdate(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultText(ctx, FormatSettings::DateTimeToIso(QDateTime::currentDateTime()));
}

void Marker(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_int(ctx, 1);
}

// Runs one statement of the sequence routines on the caller's connection, with the
// sequence's name as ?1 and the numbers as ?2 and ?3 where the statement has them. Returns
// the engine's result code; *rows counts the rows returned, *value holds the first column.
int RunSequenceStatement(sqlite3* db, const char* sql, const QString& name, qint64 a, qint64 b,
                         int* rows = nullptr, qint64* value = nullptr) {
    TSqliteStmt stmt;
    int rc = stmt.Prepare(db, sql);
    if (rc != SQLITE_OK) return rc;
    const int count = sqlite3_bind_parameter_count(stmt.Get());
    stmt.Bind(1, name);
    if (count >= 2) stmt.Bind(2, a);
    if (count >= 3) stmt.Bind(3, b);
    int found = 0;
    while ((rc = stmt.Step()) == SQLITE_ROW) {
        if (found++ == 0 && value) *value = stmt.ColumnInt64(0);
    }
    if (rows) *rows = found;
    return rc;
}

QString SequenceName(sqlite3_value* v) {
    return Text(v).trimmed().toUpper();
}

QString NoSequence(const QString& name) {
    return QStringLiteral("ORA-02289: a sequência %1 não existe").arg(name);
}

void NextVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QString name = SequenceName(argv[0]);
    qint64 value = 0;
    int rows = 0;
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const int rc =
        RunSequenceStatement(db,
                             "UPDATE ORACLE_SEQUENCES SET LAST_NUMBER = LAST_NUMBER + INCREMENT_BY "
                             "WHERE SEQUENCE_NAME = ?1 RETURNING LAST_NUMBER",
                             name, 0, 0, &rows, &value);
    if (rc != SQLITE_DONE && rc != SQLITE_ERROR) {
        // Busy, locked and the like: the engine's own text says more than "no sequence".
        ResultError(ctx, SqliteApi::ErrorText(db));
        return;
    }
    if (rows == 0) {
        ResultError(ctx, NoSequence(name));
        return;
    }
    sqlite3_result_int64(ctx, value);
}

void CreateSequence(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QString name = SequenceName(argv[0]);
    const qint64 start = sqlite3_value_int64(argv[1]);
    const qint64 step = sqlite3_value_int64(argv[2]);
    if (step == 0) {
        ResultError(ctx,
                    QStringLiteral("ORA-04002: INCREMENT deve ser um inteiro diferente de zero"));
        return;
    }
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const int rc = RunSequenceStatement(db,
                                        "INSERT INTO ORACLE_SEQUENCES (SEQUENCE_NAME, LAST_NUMBER, "
                                        "INCREMENT_BY) VALUES (?1, ?2, ?3)",
                                        name, start - step, step);
    if ((rc & 0xFF) == SQLITE_CONSTRAINT)
        ResultError(
            ctx, QStringLiteral("ORA-00955: o nome %1 já está sendo usado por um objeto existente")
                     .arg(name));
    else if (rc != SQLITE_DONE)
        ResultError(ctx, SqliteApi::ErrorText(db));
    else
        sqlite3_result_null(ctx);
}

void DropSequence(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QString name = SequenceName(argv[0]);
    int rows = 0;
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const int rc = RunSequenceStatement(
        db, "DELETE FROM ORACLE_SEQUENCES WHERE SEQUENCE_NAME = ?1 RETURNING 1", name, 0, 0, &rows);
    if (rc != SQLITE_DONE || rows == 0)
        ResultError(ctx, NoSequence(name));
    else
        sqlite3_result_null(ctx);
}

using TFunction = void (*)(sqlite3_context*, int, sqlite3_value**);

// How far a function may be trusted. Only functions that are cheap, bounded and free of side
// effects are innocuous, i.e. callable from views, triggers and defaults stored in a file
// that may come from anyone; the others run only from the statements the system sends
// (unless the connection trusts its schema); kStatementOnly ones never from a view or a
// trigger, even then: a sequence moves only when a statement asks.
enum TTrust { kVolatile, kStatementOnly, kDeterministic, kInnocuous };

struct TEntry {
    const char* name;
    int args;
    TTrust trust;
    TFunction function;
};

const TEntry kFunctions[] = {
    {"nvl", 2, kInnocuous, Nvl},
    {"decode", -1, kInnocuous, Decode},
    {"rpad", 2, kDeterministic, Rpad},
    {"rpad", 3, kDeterministic, Rpad},
    {"lpad", 2, kDeterministic, Lpad},
    {"lpad", 3, kDeterministic, Lpad},
    {"ora_substr", 2, kInnocuous, Substr},
    {"ora_substr", 3, kInnocuous, Substr},
    {"ora_upper", 1, kInnocuous, Upper},
    {"ora_lower", 1, kInnocuous, Lower},
    {"to_date", 1, kDeterministic, ToDate},
    {"to_date", 2, kDeterministic, ToDate},
    {"to_char", 1, kDeterministic, ToChar},
    {"to_char", 2, kDeterministic, ToChar},
    {"to_char", 3, kDeterministic, ToChar},
    {OracleTrigramSearch::kTextFunction, 1, kInnocuous, OracleTrigramSearch::TextFunction},
    {OracleTrigramSearch::kQueryFunction, 1, kInnocuous, OracleTrigramSearch::QueryFunction},
    {"sysdate", 0, kVolatile, Sysdate},
    {"ora_nextval", 1, kStatementOnly, NextVal},
    {"ora_create_sequence", 3, kStatementOnly, CreateSequence},
    {"ora_drop_sequence", 1, kStatementOnly, DropSequence},
    // Registered last: its presence says the whole set is there.
    {"oracle_dialect", 0, kInnocuous, Marker},
};

} // namespace

bool Registered(sqlite3* db) {
    TSqliteStmt stmt;
    if (stmt.Prepare(db, "SELECT 1 FROM pragma_function_list WHERE name = 'oracle_dialect'") !=
        SQLITE_OK)
        return false;
    return stmt.StepRow();
}

void Register(sqlite3* db) {
    OracleRowFunctions::Register(db);
    for (const TEntry& e : kFunctions) {
        const int flags =
            SQLITE_UTF8 |
            (e.trust == kDeterministic || e.trust == kInnocuous ? SQLITE_DETERMINISTIC : 0) |
            (e.trust == kInnocuous ? SQLITE_INNOCUOUS : 0) |
            (e.trust == kStatementOnly ? SQLITE_DIRECTONLY : 0);
        if (sqlite3_create_function_v2(db, e.name, e.args, flags, nullptr, e.function, nullptr,
                                       nullptr, nullptr) != SQLITE_OK)
            throw EDatabaseError(SqliteApi::ErrorText(db));
    }
    // Oracle's LIKE minds letter case; the engine's own function does so on request.
    SqliteApi::TryExec(db, "PRAGMA case_sensitive_like = ON");
}

void Unregister(sqlite3* db) {
    OracleRowFunctions::Unregister(db);
    for (const TEntry& e : kFunctions)
        sqlite3_create_function_v2(db, e.name, e.args, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
    SqliteApi::TryExec(db, "PRAGMA case_sensitive_like = OFF");
}

} // namespace OracleFunctions
