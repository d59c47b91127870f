/*
 * Turns the declared column types of a table into SQL conditions that are true for values Oracle
 * would refuse, and puts those conditions to two uses. Install builds them over the incoming row
 * and writes them into triggers that abort the statement, beside a second pair that rounds extra
 * decimals after the write. Violations builds the same conditions over the stored rows and counts
 * the ones that break them. ColumnLimitsFunction makes Install and InstallAll reachable from SQL.
 * Failures travel as EDatabaseError and become an SQL error only at that function.
 */
#include "OracleColumnLimits.h"

#include "platform/db/EDatabaseError.h"
#include "platform/db/TFieldType.h"
#include "platform/db/sql/SqlLexer.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "platform/db/sqlite/SqliteStmt.h"

#include <sqlite3.h>
#include <vector>

namespace OracleColumnLimits {
namespace {

struct TLimited {
    QString column;
    QString condition; // true when the value in `row` breaks the limit
    QString message;
    // Stays -1 for a column limited by length, which keeps it out of the rounding triggers; 0 is a
    // real scale and does round.
    int scale = -1; // a number's: its stored value is rounded to it
};

// Oracle names a column by schema, table and column, each quoted.
QString OraclePath(const QString& table, const QString& column) {
    // The engine holds schema and table as one dotted name, so "QUIRA_FIS.HISTORICO" must be split
    // before quoting to give three quoted parts; a name without a dot gives two.
    QStringList parts = table.split(QLatin1Char('.'));
    parts << column;
    for (QString& p : parts)
        p = QuoteIdentifier(p);
    return parts.join(QLatin1Char('.'));
}

// The largest whole part a precision and scale leave, as an SQL number: 999 or 999.99.
QString Largest(int precision, int scale) {
    // Precision 5 and scale 2 give "999" and then "999.99"; precision 2 and scale 2 leave no whole
    // digits, so the "0" is needed to make "0.99".
    QString text(precision - scale, QLatin1Char('9'));
    if (text.isEmpty()) text = QStringLiteral("0");
    if (scale > 0) text += QLatin1Char('.') + QString(scale, QLatin1Char('9'));
    return text;
}

// A length limit wins over a precision. For a NULL value the comparison is NULL rather than true,
// so NULL is never refused.
QString Condition(const QString& value, const TFieldLimit& limit) {
    if (limit.size > 0) return QStringLiteral("length(%1) > %2").arg(value).arg(limit.size);
    // Whole numbers compare exactly; others once rounded to the scale, as stored.
    const QString rounded =
        limit.scale == 0
            ? QStringLiteral("CASE typeof(%1) WHEN 'integer' THEN %1 ELSE round(%1) END").arg(value)
            : QStringLiteral("round(%1, %2)").arg(value).arg(limit.scale);
    const QString largest = Largest(limit.precision, limit.scale);
    // With precision 5 and scale 2, 999.994 rounds to 999.99 and fits, while 999.996 rounds to
    // 1000 and breaks the limit; the range is the same below zero.
    return QStringLiteral("(%1) NOT BETWEEN -%2 AND %2").arg(rounded, largest);
}

// `row` is the prefix set before each column: "NEW." inside a trigger, empty for a query over the
// table itself. A table the main database does not have yields no columns, not an error.
std::vector<TLimited> LimitedColumns(sqlite3* db, const QString& table, const QString& row) {
    std::vector<TLimited> out;
    TSqliteStmt stmt;
    // Naming 'main' keeps a temporary table of the same name from being read instead; hidden = 0
    // leaves out generated columns.
    if (stmt.Prepare(db,
                     "SELECT name, type FROM pragma_table_xinfo(?1, 'main') WHERE hidden = 0") !=
        SQLITE_OK)
        throw EDatabaseError(SqliteApi::ErrorText(db));
    stmt.Bind(1, table);
    while (stmt.StepRow()) {
        const QString column = stmt.ColumnText(0);
        const TFieldLimit limit = FieldLimitFromDeclaration(stmt.ColumnText(1));
        if (!limit.Any()) continue;
        const QString value = row + QuoteIdentifier(column);
        const QString path = OraclePath(table, column);
        const QString message =
            limit.size > 0
                ? QStringLiteral("ORA-12899: value too large for column %1 (maximum: %2)")
                      .arg(path)
                      .arg(limit.size)
                : QStringLiteral("ORA-01438: value larger than specified precision allowed for "
                                 "this column (%1)")
                      .arg(path);
        out.push_back(
            {column, Condition(value, limit), message, limit.precision > 0 ? limit.scale : -1});
    }
    return out;
}

// Trigger names beside the table's: "QUIRA_FIS.HISTORICO" gives "QUIRA_FIS.HISTORICO$LIMITES_I".
QString TriggerName(const QString& table, const char* suffix) {
    // The whole text is quoted as one identifier, so the dot in the table's name does not read as
    // a schema separator.
    return QuoteIdentifier(table + QLatin1String("$LIMITES_") + QLatin1String(suffix));
}

// `wr` is 1 for a table made WITHOUT ROWID. A table not found in main also answers false.
bool HasRowId(sqlite3* db, const QString& table) {
    TSqliteStmt stmt;
    if (stmt.Prepare(db, "SELECT wr FROM pragma_table_list(?1) WHERE schema = 'main'") != SQLITE_OK)
        throw EDatabaseError(SqliteApi::ErrorText(db));
    stmt.Bind(1, table);
    return stmt.StepRow() && stmt.ColumnInt64(0) == 0;
}

QStringList MainTables(sqlite3* db) {
    QStringList tables;
    TSqliteStmt stmt;
    // The underscore is escaped because LIKE would otherwise take it as any character and also
    // skip a table named, say, "sqliteXdata".
    if (stmt.Prepare(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE "
                         "'sqlite\\_%' ESCAPE '\\' ORDER BY name") != SQLITE_OK)
        throw EDatabaseError(SqliteApi::ErrorText(db));
    while (stmt.StepRow())
        tables << stmt.ColumnText(0);
    return tables;
}

// A NULL argument means every table of main. EDatabaseError is caught here because an exception
// must not unwind through the engine's C code that called this function.
void ColumnLimitsFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    try {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
            InstallAll(sqlite3_context_db_handle(ctx));
        else
            Install(sqlite3_context_db_handle(ctx),
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0]))));
        sqlite3_result_null(ctx);
    } catch (const EDatabaseError& e) {
        const QByteArray text = e.Message().toUtf8();
        // The engine copies the message, so the local buffer may go away on return.
        sqlite3_result_error(ctx, text.constData(), int(text.size()));
    }
}

} // namespace

void Install(sqlite3* db, const QString& table) {
    const QString name = QuoteIdentifier(table);
    const std::vector<TLimited> columns = LimitedColumns(db, table, QStringLiteral("NEW."));
    // The drops come first and run even when no column is limited, so a table whose types changed
    // keeps no trigger with an outdated limit.
    QString sql = QStringLiteral("DROP TRIGGER IF EXISTS %1; DROP TRIGGER IF EXISTS %2; "
                                 "DROP TRIGGER IF EXISTS %3; DROP TRIGGER IF EXISTS %4;")
                      .arg(TriggerName(table, "I"), TriggerName(table, "U"),
                           TriggerName(table, "ARREDONDA_I"), TriggerName(table, "ARREDONDA_U"));
    if (!columns.empty()) {
        QStringList any, names;
        QString body;
        for (const TLimited& c : columns) {
            any << c.condition;
            names << QuoteIdentifier(c.column);
            // ABORT undoes the whole statement that wrote the row. The selects follow column
            // order, so the first broken column is the one reported.
            body += QStringLiteral("  SELECT RAISE(ABORT, %1) WHERE %2;\n")
                        .arg(QuoteString(c.message), c.condition);
        }
        // The WHEN clause is all a row that fits costs; the body only names the column.
        const QString when = any.join(QLatin1String(" OR "));
        sql += QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 WHEN %3\nBEGIN\n%4END;")
                   .arg(TriggerName(table, "I"), name, when, body);
        // UPDATE OF lets a row that already breaks a limit still be changed in its unlimited
        // columns. Once a limited column is set, though, the conditions of all the limited ones
        // are tested.
        sql += QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 WHEN %4\nBEGIN\n%5END;")
                   .arg(TriggerName(table, "U"), names.join(QLatin1String(", ")), name, when, body);
    }
    // Extra decimals are stored rounded to the scale, as Oracle stores them; a table without
    // rowid has no handle for the row, and keeps them.
    QStringList decimals, rounding, numbers;
    for (const TLimited& c : columns) {
        if (c.scale < 0) continue;
        const QString column = QuoteIdentifier(c.column);
        // With scale 2, a stored 1.239 differs from 1.24 and needs rounding, while 1.5 does not.
        // Integers and texts are left alone.
        decimals << QStringLiteral("(typeof(NEW.%1) = 'real' AND NEW.%1 <> round(NEW.%1, %2))")
                        .arg(column)
                        .arg(c.scale);
        rounding << QStringLiteral(
                        "%1 = CASE typeof(%1) WHEN 'real' THEN round(%1, %2) ELSE %1 END")
                        .arg(column)
                        .arg(c.scale);
        numbers << column;
    }
    if (!decimals.isEmpty() && HasRowId(db, table)) {
        // This update sets the very columns the rounding trigger watches. It does not repeat
        // without end, because the values then equal their rounded form and the WHEN clause is
        // false.
        const QString body = QStringLiteral("BEGIN UPDATE %1 SET %2 WHERE rowid = NEW.rowid; END;")
                                 .arg(name, rounding.join(QLatin1String(", ")));
        const QString when = decimals.join(QLatin1String(" OR "));
        sql += QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN %3 %4")
                   .arg(TriggerName(table, "ARREDONDA_I"), name, when, body);
        sql += QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 WHEN %4 %5")
                   .arg(TriggerName(table, "ARREDONDA_U"), numbers.join(QLatin1String(", ")), name,
                        when, body);
    }
    SqliteApi::Exec(db, sql);
}

void InstallAll(sqlite3* db) {
    // The list of names is complete before the first Install, so the schema table is not being
    // read while triggers are dropped and created.
    for (const QString& table : MainTables(db))
        Install(db, table);
}

QStringList Violations(sqlite3* db) {
    QStringList found;
    // The empty prefix makes the conditions name the table's own columns. A table with two broken
    // columns gives two entries, and a row that breaks both counts in each.
    for (const QString& table : MainTables(db))
        for (const TLimited& c : LimitedColumns(db, table, QString())) {
            TSqliteStmt stmt;
            const QByteArray sql = QStringLiteral("SELECT count(*) FROM %1 WHERE %2")
                                       .arg(QuoteIdentifier(table), c.condition)
                                       .toUtf8();
            // count(*) gives one row even for an empty table, so no row here means a failure.
            if (stmt.Prepare(db, sql.constData()) != SQLITE_OK || !stmt.StepRow())
                throw EDatabaseError(SqliteApi::ErrorText(db));
            if (const qint64 rows = stmt.ColumnInt64(0); rows > 0)
                found << QStringLiteral("%1.%2 (%3 linhas)").arg(table, c.column).arg(rows);
        }
    return found;
}

void RegisterFunction(sqlite3* db) {
    // It changes the schema: no stored view or trigger of a file may call it.
    if (sqlite3_create_function_v2(db, kFunction, 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                                   ColumnLimitsFunction, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw EDatabaseError(SqliteApi::ErrorText(db));
}

void UnregisterFunction(sqlite3* db) {
    // Null callbacks remove the function; name, argument count and encoding must match those it
    // was registered with.
    sqlite3_create_function_v2(db, kFunction, 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr,
                               nullptr);
}

} // namespace OracleColumnLimits
