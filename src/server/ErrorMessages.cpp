/*
 * Turns a raw database error text into lines for the user. ForUser reads the message table, keeps
 * the rows whose pattern occurs in the error, drops those covered by a more specific pattern, and
 * lets Filled put in the details. When nothing matches, the general line and the raw text are used
 * instead.
 */
#include "ErrorMessages.h"

#include "platform/db/sqlite/SqliteStmt.h"

#include <QStringList>
#include <sqlite3.h>
#include <utility>
#include <vector>

QString TErrorMessages::GeneralLine() {
    return QStringLiteral("Não foi possível concluir a operação no banco de dados.");
}

namespace {

// "%s" in a message stands for what the error text carries after the pattern, up to the end
// of that line (the rows a refusal names).
QString Filled(const QString& message, const QString& error, const QString& pattern) {
    if (!message.contains(QLatin1String("%s"))) return message;
    // The pattern must occur in the error; its first occurrence counts. With pattern "X-001:" and
    // error "X-001: A, B" plus a second line, from is 6, end is 11 and the detail is "A, B".
    // Without a line break, -1 makes mid run to the end.
    const qsizetype from = error.indexOf(pattern) + pattern.size();
    const qsizetype end = error.indexOf(QLatin1Char('\n'), from);
    const QString detail = error.mid(from, end < 0 ? -1 : end - from).trimmed();
    QString filled = message;
    filled.replace(QLatin1String("%s"), detail);
    return filled;
}

} // namespace

QString TErrorMessages::ForUser(sqlite3* db, const QString& error) {
    return ForUser(db, error, 1);
}

QString TErrorMessages::ForUser(sqlite3* db, const QString& error, int language) {
    std::vector<std::pair<QString, QString>> found; // pattern, message
    TSqliteStmt stmt;
    // A file of an older version has no translations: its messages as they are.
    const bool translated =
        language != 1 &&
        sqlite3_table_column_metadata(db, nullptr, "QUIRA.MENSAGEM_ERRO_IDIOMA", "MENSAGEM",
                                      nullptr, nullptr, nullptr, nullptr, nullptr) == SQLITE_OK;
    // The left join keeps messages that have no translation, and coalesce then falls back to their
    // own text. The order by ID fixes the order of the lines shown.
    const char* sql = translated
                          ? "SELECT M.PADRAO, coalesce(T.MENSAGEM, M.MENSAGEM) "
                            "FROM \"QUIRA.MENSAGEM_ERRO\" M LEFT JOIN \"QUIRA.MENSAGEM_ERRO_IDIOMA\" T "
                            "ON T.ID = M.ID AND T.IDIOMA = ?1 ORDER BY M.ID"
                          : "SELECT PADRAO, MENSAGEM FROM \"QUIRA.MENSAGEM_ERRO\" ORDER BY ID";
    // A failed prepare, for instance without the message table, leaves found empty and so leads to
    // the general line.
    if (!error.isEmpty() && stmt.Prepare(db, sql) == SQLITE_OK) {
        if (translated) sqlite3_bind_int(stmt.Get(), 1, language);
        while (stmt.StepRow()) {
            const QString pattern = stmt.ColumnText(0);
            // An empty pattern would be found in any error text, so it is skipped.
            if (pattern.isEmpty() || !error.contains(pattern)) continue;
            found.emplace_back(pattern, stmt.ColumnText(1));
        }
    }
    QStringList lines;
    for (const auto& [pattern, message] : found) {
        bool general = false;
        for (const auto& other : found)
            if (other.first.size() > pattern.size() && other.first.contains(pattern))
                general = true;
        if (general) continue;
        const QString shown = Filled(message, error, pattern);
        // Two patterns may lead to the same text, which is shown once.
        if (!lines.contains(shown)) lines << shown;
    }
    // The longest pattern found always survives the loop above, so this is reached only when none
    // matched.
    if (lines.isEmpty()) {
        lines << GeneralLine();
        if (!error.trimmed().isEmpty()) lines << error.trimmed();
    }
    return lines.join(QLatin1Char('\n'));
}
