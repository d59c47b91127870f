// The filter builder's criterion lines for any typed values: either refused, or one
// condition whose only names are the query's columns and whose words are the operators'
// own; a typed value never adds a statement, a comment, a name or an open literal.
#include "platform/base/Exception.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/sql/SqlLexer.h"
#include "platform/db/sqlite/SqliteDriver.h"
#include "platform/db/sqlite/oracle/OracleDialect.h"
#include "search/FilterCriteria.h"

#include <QSet>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <sqlite3.h>

using namespace FilterCriteria;

namespace {

// Every input shares this one database, open query and word list. Members are destroyed in reverse
// order, so the query and the database go before QTemporaryDir removes the folder their file lies
// in.
struct TTable {
    TTable() {
        SqliteDriver::Register();
        TOracleDialect::Register();
        const QString path = folder.filePath(QStringLiteral("fuzz.db"));
        // The table is made through plain sqlite3 and that handle is closed before TDatabase opens
        // the same file by its PATH parameter.
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE ITEM (NAME VARCHAR2(40), CODE NUMBER(10), BORN DATE);"
                     "INSERT INTO ITEM VALUES ('caixa', 10, '2024-01-05 00:00:00')",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        database.SetDatabaseName(QStringLiteral("Data_Base"));
        database.Params().Add(QStringLiteral("PATH=") + path);
        query.SetDatabaseName(QStringLiteral("Data_Base"));
        // The subquery gives the result the accented captions that the columns list below repeats,
        // one text, one number and one date column. A caption changed here must change there too,
        // as row.campo is looked for among the query's columns.
        query.SQL().SetText(QStringLiteral(
            "SELECT * FROM (SELECT NAME \"Descrição\", CODE \"Código\", BORN \"Data\" FROM ITEM)"));
        query.Open();
        // Collects, in upper case, the bare words of every operator's SQL. An operator written as
        // "is null" would add IS and NULL if the lexer reads both as identifiers.
        for (const QString& op : Operators())
            for (const TSqlToken& t : TokenizeSql(SqlOperator(op)))
                if (t.Is(TSqlTokenKind::Identifier)) words.insert(t.text.toUpper());
        words << QStringLiteral("AND") << QStringLiteral("OR") << QStringLiteral("TO_DATE");
    }
    QTemporaryDir folder;
    TDatabase database;
    TQuery query;
    QSet<QString> words;
};

} // namespace

// Input: column number, operator number, connector, then the two values split at a NUL.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and kept for the later ones, since making a database for each would
    // slow the run.
    static TTable table;
    if (size < 3) return 0;
    static const QStringList columns = {QStringLiteral("Descrição"), QStringLiteral("Código"),
                                        QStringLiteral("Data")};
    const QByteArray rest(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    const qsizetype split = rest.indexOf('\0');
    TCriterion row;
    // The remainder keeps each index in range for any byte: with three columns, byte 4 gives 4 % 3
    // = 1, "Código".
    row.campo = columns[data[0] % columns.size()];
    row.operador = Operators()[data[1] % Operators().size()];
    row.conector = (data[2] & 1) ? QStringLiteral("OU") : QStringLiteral("E");
    row.valor1 = QString::fromUtf8(split < 0 ? rest : rest.left(split));
    row.valor2 = split < 0 ? QString() : QString::fromUtf8(rest.mid(split + 1));
    TWhere where;
    try {
        where = BuildCriteria({row, row}, table.query);
    } catch (const Exception&) {
        return 0;
    }
    // A refusal by outcome counts as much as one by exception; the checks below are for accepted
    // criteria.
    if (where.outcome != TOutcome::Ok) return 0;
    // The same row went in twice, so an accepted result owes one line for each, and both lines
    // must name the same column.
    if (where.lines.size() != 2) std::abort();
    for (const QString& line : where.lines) {
        int names = 0;
        for (const TSqlToken& t : TokenizeSql(line)) {
            if (t.unterminated || t.Is(TSqlTokenKind::Comment) || t.Is(TSqlTokenKind::Parameter) ||
                t.IsSymbol(u";"))
                std::abort();
            // Column names come quoted, so the one quoted name in a line must be the chosen
            // column. A second one, or none, fails the count after the loop.
            if (t.Is(TSqlTokenKind::QuotedIdent)) {
                if (t.name != row.campo) std::abort();
                ++names;
            }
            // A typed word that slipped out of its literal would show up here as an identifier
            // outside the list.
            if (t.Is(TSqlTokenKind::Identifier) && !table.words.contains(t.text.toUpper()))
                std::abort();
        }
        if (names != 1) std::abort();
    }
    return 0;
}
