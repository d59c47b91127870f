#pragma once

#include <QString>

struct sqlite3;

// The suite's package routines for the embedded engine, registered on one connection with
// that connection's own session: QUIRA.PKG_QUIRA.SET_EMPRESA/GET_EMPRESA, the restrictions
// get_NO_INSERT/UPDATE/DELETE and our SET_RESTRICOES to set them, QUIRA.SET_NLS_PARAMETERS,
// quira.pkg_erro.mensagem_erro, the inconsistency package (grava_inconsistencia,
// zera_inconsistencia, and REGISTRA_INCONSISTENCIA for the server's own triggers), the role
// check behind SET ROLE and SYSDATE on the server clock. The routines that change the
// session run only from statements, never from a view or a trigger.
namespace ServerRoutines {

// A company's code is a NUMBER(9); SET_EMPRESA refuses anything beyond with this text.
inline constexpr double kMaxCompany = 999999999;
QString CompanyOutOfRange();

// Also creates the session's private tables (quira.quira_session and the inconsistency
// table), as Oracle's global temporary tables are private to a session.
void Install(sqlite3* db);
} // namespace ServerRoutines
