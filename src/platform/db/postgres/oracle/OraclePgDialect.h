#pragma once

#include "OraclePgCatalog.h"
#include "platform/db/postgres/PgDialect.h"

// Oracle's SQL over PostgreSQL, as the suite's statements are written. One dialect serves
// one connection and keeps that connection's names (see TPgOracleCatalog).
//
// The translated statements call these functions of the server, created by
// OracleFunctions.sql (beside this file), except the last two, which belong to the suite's
// own objects:
//   quira.ora_upper(text) RETURNS text          UPPER on every letter, whatever the locale
//   quira.ora_lower(text) RETURNS text          LOWER likewise
//   quira.ora_substr(text, numeric) RETURNS text
//   quira.ora_substr(text, numeric, numeric) RETURNS text
//       Oracle's SUBSTR: position 0 counts as 1, a negative one counts from the end; a
//       start past either end, a length below 1, or a NULL gives NULL; so does an empty
//       result
//   quira.ora_to_date(text) RETURNS timestamp(0) without time zone
//   quira.ora_to_date(text, text) RETURNS timestamp(0) without time zone
//       Oracle's TO_DATE with the masks the suite writes (DD MM MON MONTH YYYY RRRR YY RR
//       HH24 HH HH12 MI SS AM PM, punctuation, "quoted text"; FM and FX ignored), lenient
//       about punctuation and leading zeros, raising Oracle's ORA- texts; without a mask the
//       session's format DD/MM/YYYY [HH24:MI:SS] or ISO; NULL or '' gives NULL
//   quira.sysdate() RETURNS timestamp(0) without time zone     the suite's server clock
//   quira.set_role(role text, password text) RETURNS void      checks and enables the role
class TOraclePgDialect final : public TPgDialect {
public:
    // Makes the dialect known by name to the server's connections (see PgDialects).
    static void Register();

    QString Name() const override { return QStringLiteral("ORACLE"); }
    std::vector<TPgStatementText> Translate(const QString& sql, PGconn* conn) override;
    bool EmptyStringIsNull() const override { return true; }

private:
    TPgOracleCatalog catalog_;
};
