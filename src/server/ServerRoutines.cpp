#include "ServerRoutines.h"

#include "AuditTrail.h"
#include "ErrorMessages.h"
#include "RolePassword.h"
#include "ServerClock.h"
#include "ServerSession.h"
#include "SuiteSchema.h"
#include "platform/base/FormatSettings.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "platform/db/sqlite/SqliteStmt.h"

#include <cmath>
#include <memory>
#include <sqlite3.h>

namespace ServerRoutines {
namespace {

// User data of every routine of a connection: the one session they share.
struct THolder {
    std::shared_ptr<TServerSession> session;
};

TServerSession& Session(sqlite3_context* ctx) {
    return *static_cast<THolder*>(sqlite3_user_data(ctx))->session;
}

using SqliteApi::ResultError;
using SqliteApi::ResultText;
using SqliteApi::Text;
using SqliteApi::Value;

// A number as Oracle's NUMBER returns it: whole values as integers.
void ResultNumber(sqlite3_context* ctx, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    const double d = v.toDouble();
    if (std::trunc(d) == d && std::fabs(d) < 9.0e15)
        sqlite3_result_int64(ctx, qint64(d));
    else
        sqlite3_result_double(ctx, d);
}

// A PL/SQL NUMBER parameter: NULL, a number, or a text that reads as one.
bool ReadNumber(sqlite3_value* v, QVariant& out) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        out = QVariant();
        return true;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT: {
        QString t = Text(v).trimmed();
        if (t.isEmpty()) {
            out = QVariant();
            return true;
        }
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok) out = d;
        return ok;
    }
    default:
        return false;
    }
}

void NumericError(sqlite3_context* ctx) {
    ResultError(ctx, QStringLiteral("ORA-06502: PL/SQL: erro numérico ou de valor"));
}

void SetEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv) {
    QVariant v;
    if (!ReadNumber(argv[0], v)) return NumericError(ctx);
    // A NUMBER(9), refused when set rather than when read back (NaN fails the test too).
    if (!v.isNull() && !(std::fabs(v.toDouble()) <= kMaxCompany))
        return ResultError(ctx, CompanyOutOfRange());
    Session(ctx).company = v;
    sqlite3_result_null(ctx);
}

void GetEmpresa(sqlite3_context* ctx, int, sqlite3_value**) {
    const QVariant& c = Session(ctx).company;
    if (c.isNull())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, qint64(std::llround(c.toDouble())));
}

void SetRestricoes(sqlite3_context* ctx, int, sqlite3_value** argv) {
    QVariant values[3];
    for (int i = 0; i < 3; ++i)
        if (!ReadNumber(argv[i], values[i])) return NumericError(ctx);
    TServerSession& s = Session(ctx);
    s.noInsert = values[0];
    s.noUpdate = values[1];
    s.noDelete = values[2];
    sqlite3_result_null(ctx);
}

void GetNoInsert(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultNumber(ctx, Session(ctx).noInsert);
}
void GetNoUpdate(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultNumber(ctx, Session(ctx).noUpdate);
}
void GetNoDelete(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultNumber(ctx, Session(ctx).noDelete);
}

void SetNlsParameters(sqlite3_context* ctx, int, sqlite3_value**) {
    // Dates already travel as ISO text and the dialect reads DD/MM/YYYY by default: what
    // Oracle would set here is what this engine always does. The session remembers it ran.
    Session(ctx).nlsParameters = true;
    sqlite3_result_null(ctx);
}

void Sysdate(sqlite3_context* ctx, int, sqlite3_value**) {
    try {
        ResultText(ctx,
                   FormatSettings::DateTimeToIso(ServerClock::Now(sqlite3_context_db_handle(ctx))));
    } catch (const EDatabaseError& e) {
        ResultError(ctx, e.Message());
    }
}

void SetRole(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QString role = sqlite3_value_type(argv[0]) == SQLITE_NULL ? QString() : Text(argv[0]);
    const QString password = sqlite3_value_type(argv[1]) == SQLITE_NULL ? QString() : Text(argv[1]);
    try {
        TRolePassword::Check(sqlite3_context_db_handle(ctx), role, password);
        Session(ctx).role = role;
        sqlite3_result_null(ctx);
    } catch (const EDatabaseError& e) {
        ResultError(ctx, e.Message());
    }
}

void MensagemErro(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QString error = sqlite3_value_type(argv[0]) == SQLITE_NULL ? QString() : Text(argv[0]);
    ResultText(ctx, TErrorMessages::ForUser(sqlite3_context_db_handle(ctx), error));
}

void MensagemErroIdioma(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QString error = sqlite3_value_type(argv[0]) == SQLITE_NULL ? QString() : Text(argv[0]);
    const int language = sqlite3_value_type(argv[1]) == SQLITE_NULL ? 1 : sqlite3_value_int(argv[1]);
    ResultText(ctx, TErrorMessages::ForUser(sqlite3_context_db_handle(ctx), error, language));
}

// Fails the statement with the given text: a trigger's refusal that names rows (RAISE takes
// only a constant text in this engine).
void Recusa(sqlite3_context* ctx, int, sqlite3_value** argv) {
    ResultError(ctx, Text(argv[0]));
}

void RegistraInconsistencia(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Session(ctx).pending.push_back(TInconsistency{Value(argv[0]), Value(argv[1]), Value(argv[2]),
                                                  Value(argv[3]), Value(argv[4]), Value(argv[5])});
    sqlite3_result_null(ctx);
}

void GravaInconsistencia(sqlite3_context* ctx, int, sqlite3_value**) {
    TServerSession& s = Session(ctx);
    sqlite3* db = sqlite3_context_db_handle(ctx);
    TSqliteStmt stmt;
    if (stmt.Prepare(db, "INSERT INTO \"QUIRA_FIS.INCONSISTENCIA_CONTABILIZACAO\" (CODIGO_EMPRESA, "
                         "DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6)") != SQLITE_OK) {
        ResultError(ctx, SqliteApi::ErrorText(db));
        return;
    }
    size_t stored = 0;
    for (const TInconsistency& i : s.pending) {
        stmt.Reset();
        int column = 0;
        for (const QVariant* v :
             {&i.empresa, &i.data, &i.chave, &i.especie, &i.documento, &i.descricao})
            stmt.Bind(++column, *v);
        if (stmt.Step() != SQLITE_DONE) break;
        ++stored;
    }
    const QString message = SqliteApi::ErrorText(db);
    // What was stored is no longer pending; what failed stays for another try.
    s.pending.erase(s.pending.begin(), s.pending.begin() + qsizetype(stored));
    if (!s.pending.empty())
        ResultError(ctx, message);
    else
        sqlite3_result_null(ctx);
}

void ZeraInconsistencia(sqlite3_context* ctx, int, sqlite3_value**) {
    Session(ctx).pending.clear();
    sqlite3_result_null(ctx);
}

using TFunction = void (*)(sqlite3_context*, int, sqlite3_value**);

// Whether a stored view or trigger may call the routine. Those that change the session
// (its company, restrictions, role, pending inconsistencies) run only from a statement, so
// that a view or trigger of a file from elsewhere cannot change them behind the caller's
// back; the suite's own trigger needs REGISTRA_INCONSISTENCIA, which only adds to the list
// the caller is shown.
enum TCaller { kAnyCaller, kStatementOnly };

struct TRoutine {
    const char* name;
    int args;
    TFunction function;
    TCaller caller;
};

const TRoutine kRoutines[] = {
    {"QUIRA.PKG_QUIRA.SET_EMPRESA", 1, SetEmpresa, kStatementOnly},
    {"QUIRA.PKG_QUIRA.GET_EMPRESA", 0, GetEmpresa, kAnyCaller},
    {"QUIRA.PKG_QUIRA.SET_RESTRICOES", 3, SetRestricoes, kStatementOnly},
    {"QUIRA.PKG_QUIRA.GET_NO_INSERT", 0, GetNoInsert, kAnyCaller},
    {"QUIRA.PKG_QUIRA.GET_NO_UPDATE", 0, GetNoUpdate, kAnyCaller},
    {"QUIRA.PKG_QUIRA.GET_NO_DELETE", 0, GetNoDelete, kAnyCaller},
    {"QUIRA.SET_NLS_PARAMETERS", 0, SetNlsParameters, kStatementOnly},
    {"QUIRA.PKG_ERRO.MENSAGEM_ERRO", 1, MensagemErro, kAnyCaller},
    {"QUIRA.PKG_ERRO.MENSAGEM_ERRO_IDIOMA", 2, MensagemErroIdioma, kAnyCaller},
    {"QUIRA.PKG_ERRO.RECUSA", 1, Recusa, kAnyCaller},
    {"QUIRA_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA", 6, RegistraInconsistencia,
     kAnyCaller},
    {"QUIRA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", 0, GravaInconsistencia,
     kStatementOnly},
    {"QUIRA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", 0, ZeraInconsistencia,
     kStatementOnly},
    {"SYS.SET_ROLE", 2, SetRole, kStatementOnly},
    {"SYSDATE", 0, Sysdate, kAnyCaller},
};

bool IsSchemaTable(const char* name) {
    for (const char* t :
         {"sqlite_master", "sqlite_schema", "sqlite_temp_master", "sqlite_temp_schema"})
        if (name && sqlite3_stricmp(name, t) == 0) return true;
    return false;
}

// The pragmas a statement from outside the server may run: reading what the data layer and
// the tools look up, and settings that change no data and no rule. Any other (writable
// schema, journal or foreign-key switches, setting a version) is refused.
bool PragmaAllowed(const char* name, const char* argument) {
    static const char* const kAnyArgument[] = {
        "table_info",          "table_xinfo",      "index_list",    "index_info",
        "index_xinfo",         "foreign_key_list", "function_list", "table_list",
        "case_sensitive_like", "cache_size",       "busy_timeout"};
    static const char* const kReadOnly[] = {"schema_version", "user_version", "application_id",
                                            "data_version",   "foreign_keys", "journal_mode",
                                            "encoding"};
    for (const char* p : kAnyArgument)
        if (sqlite3_stricmp(name, p) == 0) return true;
    for (const char* p : kReadOnly)
        if (sqlite3_stricmp(name, p) == 0) return argument == nullptr;
    return false;
}

int Authorize(void*, int action, const char* a, const char* b, const char*, const char* inside) {
    if (TRolePassword::InsideServer()) return SQLITE_OK;
    // Statements from outside the server (the dialect's, a host's) never reach the role
    // passwords, not even through a view or a trigger.
    for (const char* name : {a, b})
        if (name && sqlite3_stricmp(name, TRolePassword::kTable) == 0) return SQLITE_DENY;
    if (!AuditTrail::Allowed(action, a, b, inside)) return SQLITE_DENY;
    switch (action) {
    case SQLITE_PRAGMA:
        return a && PragmaAllowed(a, b) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        // The engine writes the schema table for CREATE, DROP and ALTER (which pass the
        // checks above by their names) and refuses any other write to it, writable_schema
        // being refused and the connection defensive; from inside a view or a trigger,
        // nothing writes it.
        return IsSchemaTable(a) && inside ? SQLITE_DENY : SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

} // namespace

QString CompanyOutOfRange() {
    return QStringLiteral("Código de empresa fora do limite: são aceitos até 9 dígitos");
}

void Install(sqlite3* db) {
    TSuiteSchema::CreateSessionTables(db);
    // The engine itself refuses direct writes to the schema table and the other ways of
    // corrupting the file from SQL.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_set_authorizer(db, Authorize, nullptr);
    const auto session = std::make_shared<TServerSession>();
    for (const TRoutine& r : kRoutines) {
        // Each routine holds the session; the last one let go (at close) frees it.
        auto* holder = new THolder{session};
        const int flags = SQLITE_UTF8 | (r.caller == kStatementOnly ? SQLITE_DIRECTONLY : 0);
        if (sqlite3_create_function_v2(db, r.name, r.args, flags, holder, r.function, nullptr,
                                       nullptr, [](void* p) { delete static_cast<THolder*>(p); }) !=
            SQLITE_OK)
            throw EDatabaseError(SqliteApi::ErrorText(db));
    }
    AuditTrail::RegisterRoutines(db, session);
}

} // namespace ServerRoutines
