#include "OracleDialect.h"

#include "OracleColumnLimits.h"
#include "OracleFunctions.h"
#include "OracleTranslator.h"
#include "OracleTrigramSearch.h"
#include "platform/db/sql/SqlLexer.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "platform/db/sqlite/SqliteStmt.h"

#include <sqlite3.h>

namespace {

bool HasTable(sqlite3* db, const char* name) {
    TSqliteStmt stmt;
    if (stmt.Prepare(db, "SELECT 1 FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE UNION ALL "
                         "SELECT 1 FROM sqlite_temp_schema WHERE name = ?1 COLLATE NOCASE") !=
        SQLITE_OK)
        return false;
    stmt.Bind(1, QString::fromUtf8(name));
    return stmt.StepRow();
}

bool HasFunction(sqlite3* db, const char* name) {
    TSqliteStmt stmt;
    if (stmt.Prepare(db, "SELECT 1 FROM pragma_function_list WHERE name = ?1") != SQLITE_OK)
        return false;
    stmt.Bind(1, QString::fromLatin1(name));
    return stmt.StepRow();
}

// The engine's name of the table a translated CREATE TABLE or ALTER TABLE of the main
// database makes or changes; empty for any other statement (a temporary table included).
QString ChangedTable(const QStringList& translated) {
    if (translated.isEmpty()) return {};
    std::vector<TSqlToken> sig;
    for (const TSqlToken& t : TokenizeSql(translated.first()))
        if (!t.IsTrivia()) sig.push_back(t);
    if (sig.size() < 3 || !(sig[0].IsWord(u"CREATE") || sig[0].IsWord(u"ALTER")) ||
        !sig[1].IsWord(u"TABLE"))
        return {};
    size_t i = 2;
    if (sig.size() > 5 && sig[2].IsWord(u"IF") && sig[3].IsWord(u"NOT") && sig[4].IsWord(u"EXISTS"))
        i = 5;
    if (i >= sig.size()) return {};
    if (sig[i].Is(TSqlTokenKind::QuotedIdent)) return sig[i].name;
    if (sig[i].Is(TSqlTokenKind::Identifier) && !(i + 1 < sig.size() && sig[i + 1].IsSymbol(u".")))
        return sig[i].text;
    return {};
}

} // namespace

void TOracleDialect::Register() {
    SqliteDialects::Register(QStringLiteral("ORACLE"),
                             [] { return std::make_shared<TOracleDialect>(); });
}

void TOracleDialect::Attach(sqlite3* db) {
    if (!OracleFunctions::Registered(db)) {
        OracleFunctions::Register(db);
        registered_ = true;
    }
    if (!HasFunction(db, OracleColumnLimits::kFunction)) {
        OracleColumnLimits::RegisterFunction(db);
        registeredLimits_ = true;
    }
    if (!HasTable(db, "DUAL") &&
        SqliteApi::TryExec(db, "CREATE TEMP VIEW DUAL AS SELECT 'X' AS DUMMY"))
        createdDual_ = true;
}

void TOracleDialect::Detach(sqlite3* db) {
    if (registered_) OracleFunctions::Unregister(db);
    if (registeredLimits_) OracleColumnLimits::UnregisterFunction(db);
    if (createdDual_) SqliteApi::TryExec(db, "DROP VIEW IF EXISTS temp.DUAL");
    registered_ = registeredLimits_ = createdDual_ = false;
    catalog_.Use(nullptr);
}

QStringList TOracleDialect::Translate(const QString& sql, sqlite3* db) {
    return TranslateForValues(sql, db).texts;
}

TSqliteTranslation TOracleDialect::TranslateForValues(const QString& sql, sqlite3* db) {
    catalog_.Use(db);
    TSqliteTranslation translation;
    translation.texts = TSqliteOracleTranslator(catalog_).TranslateToTexts(sql);
    // Contains-searches over a column with a trigram index read it first. A statement of
    // its own is led by the index only when the values it runs with match few rows.
    if (translation.texts.size() == 1) {
        OracleTrigramSearch::TRewrite one = OracleTrigramSearch::Rewrite(db, translation.texts[0]);
        if (!one.check.isEmpty()) {
            translation.otherwise = translation.texts;
            translation.texts = {one.text};
            translation.check = one.check;
        }
    } else {
        for (QString& text : translation.texts)
            text = OracleTrigramSearch::Rewrite(db, text).text;
    }
    // A table made or changed here refuses what its declared types do not hold, as Oracle's.
    if (const QString table = ChangedTable(translation.texts); !table.isEmpty()) {
        const QString limits = QStringLiteral("SELECT %1(%2)").arg(
            QLatin1String(OracleColumnLimits::kFunction), QuoteString(table));
        translation.texts << limits;
        if (!translation.check.isEmpty()) translation.otherwise << limits;
    }
    return translation;
}
