/*
 * Keeps a hash-chained change history of the QUIRA_FIS.HISTORICO table inside a SQLite database.
 * Create makes the history table and the triggers that write a record after an insert, a real
 * update or a delete. Those triggers call SQL functions, so RegisterRoutines must have run on a
 * connection before it changes the table or calls StartChain, which gives the rows already present
 * their first records. Each record holds the hash of the one before it, and Allowed decides which
 * statements may touch the history, its triggers and the tables.
 */
#include "AuditTrail.h"

#include "AuditHash.h"
#include "ServerClock.h"
#include "ServerSession.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "platform/db/sqlite/SqliteStmt.h"

#include <QCoreApplication>
#include <QStringList>
#include <QSysInfo>
#include <cerrno>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

namespace AuditTrail {
namespace {

// The register's columns, in the order a record lists them.
const char* const kColumns[] = {
    "ID_HISTORICO",         "CODIGO_HISTORICO",  "DESCRICAO", "TIPO", "PERMITE_PARTIDA_SIMPLES",
    "ID_HISTORICO_ESTORNO", "ENVIA_NUM_LANC_ECD"};

// In the order insert, update, delete: TriggerSql takes the names by position.
const char* const kTriggers[] = {"QUIRA_FIS.TRG_HISTORICO_ALTERACAO_I",
                                 "QUIRA_FIS.TRG_HISTORICO_ALTERACAO_U",
                                 "QUIRA_FIS.TRG_HISTORICO_ALTERACAO_D"};

// The quoted names contain the dot as an ordinary character; they are not a schema and a table.
// NUMBER(18) does not make SEQ a rowid alias, so its value comes from the insert alone, and the
// primary key refuses a second record with the same number. HASH_ANTERIOR may be NULL because the
// first record has no predecessor.
const char* const kTableSql = R"sql(
CREATE TABLE "QUIRA_FIS.HISTORICO_ALTERACAO" (
  SEQ              NUMBER(18) NOT NULL CONSTRAINT PK_HISTORICO_ALTERACAO PRIMARY KEY,
  DATA_HORA        DATE NOT NULL,
  USUARIO          VARCHAR2(4000),
  LOGIN            VARCHAR2(4000),
  ESTACAO          VARCHAR2(4000),
  PROGRAMA         VARCHAR2(4000),
  OPERACAO         CHAR(1) NOT NULL,
  ID_HISTORICO     NUMBER(9) NOT NULL,
  CODIGO_HISTORICO NUMBER(9),
  ALTERACOES       CLOB NOT NULL,
  HASH_ANTERIOR    VARCHAR2(64),
  HASH             VARCHAR2(64) NOT NULL
);
CREATE INDEX "QUIRA_FIS.IX_HISTORICO_ALTERACAO_ID"
  ON "QUIRA_FIS.HISTORICO_ALTERACAO" (ID_HISTORICO, SEQ);
-- Whoever opens the file: a record stays as it was written.
CREATE TRIGGER "QUIRA_FIS.TRG_HISTORICO_ALTERACAO_FIXO_U"
BEFORE UPDATE ON "QUIRA_FIS.HISTORICO_ALTERACAO"
BEGIN
  SELECT RAISE(ABORT, 'ORA-20010: O histórico de alterações não pode ser alterado.');
END;
CREATE TRIGGER "QUIRA_FIS.TRG_HISTORICO_ALTERACAO_FIXO_D"
BEFORE DELETE ON "QUIRA_FIS.HISTORICO_ALTERACAO"
BEGIN
  SELECT RAISE(ABORT, 'ORA-20010: O histórico de alterações não pode ser excluído.');
END;
)sql";

// The JSON array of the changed columns; old and new are the row aliases (OLD, NEW, or
// NULL for the side an insert or delete lacks).
QString ChangesSql(const QString& oldRow, const QString& newRow) {
    // Values are cast to text, so a number such as 12 appears in the JSON as "12" and both sides
    // are compared as text.
    auto value = [](const QString& row, const char* column) {
        return row == QLatin1String("NULL")
                   ? row
                   : QStringLiteral("CAST(%1.%2 AS TEXT)").arg(row, column);
    };
    QStringList parts;
    // Each column gives one SELECT that returns a row only when the two sides differ. IS NOT
    // treats NULL as a value, so an insert lists just its non-NULL columns. Changing DESCRICAO
    // from A to B gives {"c":"DESCRICAO","o":"A","n":"B"}.
    for (const char* c : kColumns) {
        const QString o = value(oldRow, c), n = value(newRow, c);
        parts << QStringLiteral("SELECT json_object('c', '%1', 'o', %2, 'n', %3) AS V "
                                "WHERE %2 IS NOT %3")
                     .arg(QLatin1String(c), o, n);
    }
    // json(V) marks the text as JSON again; without it the array would hold quoted strings instead
    // of objects.
    return QStringLiteral("(SELECT json_group_array(json(V)) FROM (%1))")
        .arg(parts.join(QLatin1String(" UNION ALL ")));
}

// The statement that adds one record for the row; row names where key and code come from.
// The record's fields are worked out once, in a materialized row that both the stored
// columns and the hash read: were they a plain subquery, the engine would put each field's
// expression in every place that reads it, so the time (and any routine) would be read
// once for the column and again for the hash, and a record written across a second's turn
// would be stored with one time and hashed with another.
QString RecordSql(char operation, const QString& row, const QString& changes,
                  const QString& from = {}) {
    // The one-row SELECT with a LEFT JOIN yields a record even when the history is empty: SEQ is
    // then 0 + 1 = 1 and ANTERIOR is NULL. After record 41 the next gets 42 and the hash of 41.
    // The arguments of AUDIT_HASH follow the field order of AuditHash::TFields; another order
    // would give hashes that no longer match the stored records. The fourth placeholder takes an
    // extra join when the row does not come from a trigger.
    return QStringLiteral(
               "INSERT INTO \"QUIRA_FIS.HISTORICO_ALTERACAO\" (SEQ, DATA_HORA, USUARIO, LOGIN, "
               "ESTACAO, PROGRAMA, OPERACAO, ID_HISTORICO, CODIGO_HISTORICO, ALTERACOES, "
               "HASH_ANTERIOR, HASH) "
               "WITH R AS MATERIALIZED ("
               "SELECT coalesce(L.SEQ, 0) + 1 AS SEQ, L.HASH AS ANTERIOR, "
               "\"QUIRA.AUDIT_NOW\"() AS DATA_HORA, "
               "nullif(\"QUIRA.PKG_QUIRA.GET_USUARIO\"(), '') AS USUARIO, "
               "\"QUIRA.AUDIT_LOGIN\"() AS LOGIN, \"QUIRA.AUDIT_WORKSTATION\"() AS ESTACAO, "
               "\"QUIRA.AUDIT_PROGRAM\"() AS PROGRAMA, '%1' AS OPERACAO, "
               "%2.ID_HISTORICO AS ID, %2.CODIGO_HISTORICO AS CODIGO, %3 AS ALTERACOES "
               "FROM (SELECT 1) %4 LEFT JOIN (SELECT SEQ, HASH FROM "
               "\"QUIRA_FIS.HISTORICO_ALTERACAO\" ORDER BY SEQ DESC LIMIT 1) L) "
               "SELECT R.SEQ, R.DATA_HORA, R.USUARIO, R.LOGIN, R.ESTACAO, R.PROGRAMA, R.OPERACAO, "
               "R.ID, R.CODIGO, R.ALTERACOES, R.ANTERIOR, "
               "\"QUIRA.AUDIT_HASH\"(R.ANTERIOR, R.SEQ, R.DATA_HORA, R.USUARIO, R.LOGIN, "
               "R.ESTACAO, R.PROGRAMA, R.OPERACAO, R.ID, R.CODIGO, R.ALTERACOES) FROM R")
        .arg(QChar::fromLatin1(operation), row, changes, from);
}

QString TriggerSql() {
    QStringList differs;
    // IS NOT also sees a change from NULL to a value or back. With <> the comparison would yield
    // NULL, and the trigger would not fire for that column.
    for (const char* c : kColumns)
        differs << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(QLatin1String(c));
    // Places 1 to 3 are the trigger names, 4 to 6 their bodies and 7 the update's condition. An
    // update is filed under the new key, and a delete uses OLD because it has no new row.
    return QStringLiteral(
               "CREATE TRIGGER \"%1\" AFTER INSERT ON \"QUIRA_FIS.HISTORICO\" BEGIN %4; END;\n"
               // A change that changes nothing records nothing.
               "CREATE TRIGGER \"%2\" AFTER UPDATE ON \"QUIRA_FIS.HISTORICO\" WHEN %7 "
               "BEGIN %5; END;\n"
               "CREATE TRIGGER \"%3\" AFTER DELETE ON \"QUIRA_FIS.HISTORICO\" BEGIN %6; END;\n")
        .arg(QLatin1String(kTriggers[0]), QLatin1String(kTriggers[1]), QLatin1String(kTriggers[2]),
             RecordSql('I', QStringLiteral("NEW"),
                       ChangesSql(QStringLiteral("NULL"), QStringLiteral("NEW"))),
             RecordSql('U', QStringLiteral("NEW"),
                       ChangesSql(QStringLiteral("OLD"), QStringLiteral("NEW"))),
             RecordSql('D', QStringLiteral("OLD"),
                       ChangesSql(QStringLiteral("OLD"), QStringLiteral("NULL"))),
             differs.join(QLatin1String(" OR ")));
}

// The account running the program: what a login is to the embedded engine.
QString Login() {
    // Looked up once per process, for the effective user. An account without a password entry
    // falls back to the USER variable.
    static const QString login = [] {
        if (const passwd* p = getpwuid(geteuid()); p && p->pw_name)
            return QString::fromLocal8Bit(p->pw_name);
        return qEnvironmentVariable("USER");
    }();
    return login;
}

QString Program() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationName();
    return QString::fromLocal8Bit(program_invocation_short_name);
}

// The user data is the heap-allocated shared_ptr that RegisterRoutines handed over, so the session
// lives at least as long as the function is registered.
TServerSession& Session(sqlite3_context* ctx) {
    return *static_cast<std::shared_ptr<TServerSession>*>(sqlite3_user_data(ctx))->get();
}

// The time is stored as UTC text in whole seconds. A C++ exception must not pass through SQLite's
// C code, so it becomes an SQL error; inside a trigger that fails the whole statement, and the
// change is not made without its record.
void Now(sqlite3_context* ctx, int, sqlite3_value**) {
    try {
        SqliteApi::ResultText(ctx, ServerClock::Now(sqlite3_context_db_handle(ctx))
                                       .toUTC()
                                       .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    } catch (const EDatabaseError& e) {
        SqliteApi::ResultError(ctx, e.Message());
    }
}

void GetUsuario(sqlite3_context* ctx, int, sqlite3_value**) {
    SqliteApi::ResultText(ctx, Session(ctx).user);
}

// NULL clears the user. An empty user ends up as NULL in the record through the nullif in
// RecordSql.
void SetUsuario(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Session(ctx).user =
        sqlite3_value_type(argv[0]) == SQLITE_NULL ? QString() : SqliteApi::Text(argv[0]).trimmed();
    sqlite3_result_null(ctx);
}

void LoginRoutine(sqlite3_context* ctx, int, sqlite3_value**) {
    SqliteApi::ResultText(ctx, Login());
}

void Workstation(sqlite3_context* ctx, int, sqlite3_value**) {
    SqliteApi::ResultText(ctx, QSysInfo::machineHostName());
}

void ProgramRoutine(sqlite3_context* ctx, int, sqlite3_value**) {
    SqliteApi::ResultText(ctx, Program());
}

// NULL arguments leave their field unset, which AuditHash::Of writes as "N;". The views point into
// SQLite's own values, so the hash has to be computed before this call returns.
void Hash(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    AuditHash::TFields fields;
    for (int i = 0; i < argc && i < AuditHash::kFields; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) continue;
        // The text is fetched before the byte count: this call converts a number to UTF-8, and
        // sqlite3_value_bytes then gives the length of that text.
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
        fields[size_t(i)] = std::string_view(text, size_t(sqlite3_value_bytes(argv[i])));
    }
    const QByteArray hash = AuditHash::Of(fields);
    // SQLITE_TRANSIENT makes SQLite copy the text, since hash is gone when the function returns.
    sqlite3_result_text(ctx, hash.constData(), int(hash.size()), SQLITE_TRANSIENT);
}

// SQLite passes a null pointer for names that do not apply, which matches nothing here. Case is
// ignored, as SQLite does with identifiers.
bool Is(const char* name, const char* what) {
    return name && sqlite3_stricmp(name, what) == 0;
}

bool IsTrigger(const char* name) {
    for (const char* t : kTriggers)
        if (Is(name, t)) return true;
    return Is(name, "QUIRA_FIS.TRG_HISTORICO_ALTERACAO_FIXO_U") ||
           Is(name, "QUIRA_FIS.TRG_HISTORICO_ALTERACAO_FIXO_D");
}

} // namespace

// QUIRA_FIS.HISTORICO must exist already, because triggers are put on it. A second run fails, as
// the names are then taken. Allowed refuses new triggers on the history table, so this has to run
// before it takes effect on the connection.
void Create(sqlite3* db) {
    SqliteApi::Exec(db, kTableSql);
    SqliteApi::Exec(db, TriggerSql());
}

// Rows are recorded one at a time because each run reads the latest record for its number and
// hash; a single insert over all rows would give them the same predecessor. On an empty history,
// keys 3 and 7 become record 1 without a previous hash and record 2 with the hash of record 1.
// These direct inserts would be refused by Allowed, and the records carry the time and user of
// this run.
void StartChain(sqlite3* db) {
    TSqliteStmt keys(db, "SELECT ID_HISTORICO FROM \"QUIRA_FIS.HISTORICO\" ORDER BY ID_HISTORICO");
    TSqliteStmt record(db, RecordSql('I', QStringLiteral("H"),
                                     ChangesSql(QStringLiteral("NULL"), QStringLiteral("H")),
                                     QStringLiteral("JOIN \"QUIRA_FIS.HISTORICO\" H ON "
                                                    "H.ID_HISTORICO = ?1"))
                               .toUtf8()
                               .constData());
    while (keys.StepRow()) {
        // SQLite does not accept new bindings on a statement that has been stepped until it is
        // reset.
        record.Reset();
        record.Bind(1, keys.ColumnInt64(0));
        record.Run();
    }
}

void RegisterRoutines(sqlite3* db, const std::shared_ptr<TServerSession>& session) {
    using TFunction = void (*)(sqlite3_context*, int, sqlite3_value**);
    struct TRoutine {
        const char* name;
        int args;
        TFunction function;
        bool statementOnly;
    };
    static const TRoutine kRoutines[] = {
        {"QUIRA.AUDIT_NOW", 0, Now, false},
        {"QUIRA.AUDIT_LOGIN", 0, LoginRoutine, false},
        {"QUIRA.AUDIT_WORKSTATION", 0, Workstation, false},
        {"QUIRA.AUDIT_PROGRAM", 0, ProgramRoutine, false},
        {"QUIRA.AUDIT_HASH", AuditHash::kFields, Hash, false},
        {"QUIRA.PKG_QUIRA.GET_USUARIO", 0, GetUsuario, false},
        // Changes the session: never from a view or a trigger stored in the file.
        {"QUIRA.PKG_QUIRA.SET_USUARIO", 1, SetUsuario, true},
    };
    for (const TRoutine& r : kRoutines) {
        // Every function gets its own holder, because SQLite calls the destructor once for each
        // registration. It does so when the registration fails too, so the error path must not
        // delete the holder.
        auto* holder = new std::shared_ptr<TServerSession>(session);
        // SQLITE_INNOCUOUS lets the triggers call a function even where the schema is not trusted;
        // SQLITE_DIRECTONLY limits it to statements run directly.
        const int flags = SQLITE_UTF8 | (r.statementOnly ? SQLITE_DIRECTONLY : SQLITE_INNOCUOUS);
        if (sqlite3_create_function_v2(db, r.name, r.args, flags, holder, r.function, nullptr,
                                       nullptr, [](void* p) {
                                           delete static_cast<std::shared_ptr<TServerSession>*>(p);
                                       }) != SQLITE_OK)
            throw EDatabaseError(SqliteApi::ErrorText(db));
    }
}

// Takes SQLite's authorizer codes; the meaning of a and b changes with the action. inside is the
// innermost trigger or view causing the access, and is null for a direct statement, so an INSERT
// typed by hand into the history is refused.
bool Allowed(int action, const char* a, const char* b, const char* inside) {
    switch (action) {
    case SQLITE_INSERT:
        // Only the history's own triggers add records.
        return !Is(a, kTable) || IsTrigger(inside);
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        return !Is(a, kTable);
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
        // HISTORICO is covered as well, because dropping a table also drops the triggers that
        // record its changes.
        return !Is(a, kTable) && !Is(a, "QUIRA_FIS.HISTORICO");
    // For this action SQLite passes the database name first and the table second, hence b.
    case SQLITE_ALTER_TABLE:
        return !Is(b, kTable);
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
        return !IsTrigger(a);
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
        // A trigger on the history could drop its records before they are written.
        return !Is(b, kTable);
    default:
        return true;
    }
}

} // namespace AuditTrail
