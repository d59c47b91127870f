#include "ErrorMessages.h"

#include "platform/db/sqlite/SqliteStmt.h"

#include <QStringList>
#include <sqlite3.h>
#include <utility>
#include <vector>

QString TErrorMessages::GeneralLine() {
    return QStringLiteral("Não foi possível concluir a operação no banco de dados.");
}

QString TErrorMessages::ForUser(sqlite3* db, const QString& error) {
    std::vector<std::pair<QString, QString>> found; // pattern, message
    TSqliteStmt stmt;
    if (!error.isEmpty() &&
        stmt.Prepare(db, "SELECT PADRAO, MENSAGEM FROM \"QUIRA.MENSAGEM_ERRO\" ORDER BY ID") ==
            SQLITE_OK) {
        while (stmt.StepRow()) {
            const QString pattern = stmt.ColumnText(0);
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
        if (!general && !lines.contains(message)) lines << message;
    }
    if (lines.isEmpty()) {
        lines << GeneralLine();
        if (!error.trimmed().isEmpty()) lines << error.trimmed();
    }
    return lines.join(QLatin1Char('\n'));
}
