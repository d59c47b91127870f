#include "ServerRoutines.h"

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

struct TRoutine {
    const char* name;
    int args;
    TFunction function;
};

const TRoutine kRoutines[] = {
    {"QUIRA.PKG_QUIRA.SET_EMPRESA", 1, SetEmpresa},
    {"QUIRA.PKG_QUIRA.GET_EMPRESA", 0, GetEmpresa},
    {"QUIRA.PKG_QUIRA.SET_RESTRICOES", 3, SetRestricoes},
    {"QUIRA.PKG_QUIRA.GET_NO_INSERT", 0, GetNoInsert},
    {"QUIRA.PKG_QUIRA.GET_NO_UPDATE", 0, GetNoUpdate},
    {"QUIRA.PKG_QUIRA.GET_NO_DELETE", 0, GetNoDelete},
    {"QUIRA.SET_NLS_PARAMETERS", 0, SetNlsParameters},
    {"QUIRA.PKG_ERRO.MENSAGEM_ERRO", 1, MensagemErro},
    {"QUIRA.PKG_ERRO.RECUSA", 1, Recusa},
    {"QUIRA_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA", 6, RegistraInconsistencia},
    {"QUIRA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", 0, GravaInconsistencia},
    {"QUIRA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", 0, ZeraInconsistencia},
    {"SYS.SET_ROLE", 2, SetRole},
    {"SYSDATE", 0, Sysdate},
};

} // namespace

void Install(sqlite3* db) {
    TSuiteSchema::CreateSessionTables(db);
    // Statements from outside the server (the dialect's, a host's) never reach the role
    // passwords, not even through a view or a trigger; the server's own code does.
    sqlite3_set_authorizer(
        db,
        [](void*, int, const char* a, const char* b, const char*, const char*) {
            if (TRolePassword::InsideServer()) return SQLITE_OK;
            for (const char* name : {a, b})
                if (name && sqlite3_stricmp(name, TRolePassword::kTable) == 0) return SQLITE_DENY;
            return SQLITE_OK;
        },
        nullptr);
    const auto session = std::make_shared<TServerSession>();
    for (const TRoutine& r : kRoutines) {
        // Each routine holds the session; the last one let go (at close) frees it.
        auto* holder = new THolder{session};
        if (sqlite3_create_function_v2(db, r.name, r.args, SQLITE_UTF8, holder, r.function, nullptr,
                                       nullptr, [](void* p) { delete static_cast<THolder*>(p); }) !=
            SQLITE_OK)
            throw EDatabaseError(SqliteApi::ErrorText(db));
    }
}

} // namespace ServerRoutines
