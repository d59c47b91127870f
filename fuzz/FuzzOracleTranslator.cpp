// The dialect translator on any statement text: a translation or EDatabaseError, and what it
// returns the engine can at least be asked to prepare.
#include "platform/base/Exception.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/sqlite/oracle/OracleFunctions.h"
#include "platform/db/sqlite/oracle/OracleTranslator.h"

#include <cstdint>
#include <sqlite3.h>

namespace {

// One in-memory database serves the whole process, built by the lambda on the first call.
// "ACC.ENTRY" is a single quoted table name with a dot in it, not a table in an attached schema.
sqlite3* Database() {
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        sqlite3_open(":memory:", &d);
        sqlite3_exec(d,
                     "CREATE TABLE DUAL (DUMMY VARCHAR2(1)); INSERT INTO DUAL VALUES ('X');"
                     "CREATE TABLE \"ACC.ENTRY\" (ID NUMBER(9) PRIMARY KEY, NAME VARCHAR2(40), "
                     "REVERSAL NUMBER(9), BORN DATE)",
                     nullptr, nullptr, nullptr);
        // The functions belong to a connection, so they are registered on the same one that later
        // prepares the translations.
        OracleFunctions::Register(d);
        return d;
    }();
    return db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    sqlite3* db = Database();
    try {
        TSqliteOracleCatalog catalog(db);
        TSqliteOracleTranslator translator(catalog);
        for (const QString& statement : translator.TranslateToTexts(sql)) {
            const QByteArray utf8 = statement.toUtf8();
            sqlite3_stmt* stmt = nullptr;
            // The result code is ignored, because a translation may well name a table that does
            // not exist. On failure stmt stays null, which sqlite3_finalize accepts. Nothing is
            // stepped.
            sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
            sqlite3_finalize(stmt);
        }
    } catch (const Exception&) {
    }
    return 0;
}
