#include "ErrorMessages.h"

#include <QStringList>
#include <sqlite3.h>
#include <utility>
#include <vector>

QString TErrorMessages::GeneralLine() {
    return QStringLiteral("Não foi possível concluir a operação no banco de dados.");
}

QString TErrorMessages::ForUser(sqlite3* db, const QString& error) {
    std::vector<std::pair<QString, QString>> found; // pattern, message
    sqlite3_stmt* stmt = nullptr;
    if (!error.isEmpty() &&
        sqlite3_prepare_v2(db, "SELECT PADRAO, MENSAGEM FROM \"QUIRA.MENSAGEM_ERRO\" ORDER BY ID",
                           -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const QString pattern =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            if (pattern.isEmpty() || !error.contains(pattern)) continue;
            found.emplace_back(pattern, QString::fromUtf8(reinterpret_cast<const char*>(
                                            sqlite3_column_text(stmt, 1))));
        }
    }
    sqlite3_finalize(stmt);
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
