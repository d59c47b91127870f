/*
 * Narrows LIKE comparisons with FTS5 trigram indexes and builds those indexes. Install creates the
 * index table of one column, fills it and adds the triggers that keep it in step. Rewrite works on
 * a translated statement's tokens: it finds the column compared by a LIKE, asks the engine which
 * table column that is, and puts a membership test before the unchanged comparison; what it cannot
 * follow stays as written. Plain folds both the stored text and the patterns' runs, so the two
 * sides must go on folding alike. Both SQL functions have to be registered on a connection before
 * it writes an indexed table or runs a rewritten statement.
 */
#include "OracleTrigramSearch.h"

#include "platform/db/EDatabaseError.h"
#include "platform/db/oracle/OracleTokens.h"
#include "platform/db/sql/SqlLexer.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "platform/db/sqlite/SqliteStmt.h"

#include <sqlite3.h>
#include <vector>

namespace OracleTrigramSearch {

namespace {

// Accented letters in both cases and their plain letters: what the index and its queries
// read in place of each.
const QString kAccented = QStringLiteral("ÁÀÂÃÄÅÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑÝáàâãäåéèêëíìîïóòôõöúùûüçñý");
// Matched to kAccented by position, so both strings must keep the same length and order.
const QString kPlain = QStringLiteral("AAAAAAEEEEIIIIOOOOOUUUUCNYaaaaaaeeeeiiiiooooouuuucny");

// For table CLIENT and column NAME this gives CLIENT$NAME$TRGM. Install and Rewrite both build the
// name here, which is how a rewrite finds what an install made.
QString IndexName(const QString& table, const QString& column) {
    return table + QLatin1Char('$') + column + QStringLiteral("$TRGM");
}

// The SQL of the index's text for a value.
QString IndexText(const QString& value) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(kTextFunction), value);
}

// A character whose capital, small letter and plain letter are one character each, which
// the index holds the same whichever of them a comparison read.
bool Plainable(QChar c) {
    const ushort u = c.unicode();
    return (u >= 0x20 && u < 0x7f) || kAccented.contains(c);
}

// Empty unless exactly one column is in the key: a second row means a composite key, which cannot
// serve as the index's single rowid.
QString PrimaryKey(sqlite3* db, const QString& table) {
    TSqliteStmt stmt;
    if (stmt.Prepare(db, "SELECT name FROM pragma_table_info(?1) WHERE pk > 0") != SQLITE_OK)
        return {};
    stmt.Bind(1, table);
    if (!stmt.StepRow()) return {};
    const QString key = stmt.ColumnText(0);
    return stmt.StepRow() ? QString() : key;
}

// An FTS5 table is listed with type 'table' like an ordinary one. The name is compared letter for
// letter, so Install must be given the table and column as the schema spells them, or Rewrite will
// not find the index.
bool HasIndex(sqlite3* db, const QString& name) {
    TSqliteStmt stmt;
    if (stmt.Prepare(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1") !=
        SQLITE_OK)
        return false;
    stmt.Bind(1, name);
    return stmt.StepRow();
}

using OracleTokens::IsName;
using OracleTokens::NextSignificant;
using OracleTokens::TTokens;

// The significant token before i, or npos.
size_t PrevSig(const TTokens& t, size_t i) {
    while (i > 0) {
        --i;
        if (!t[i].IsTrivia()) return i;
    }
    return std::string::npos;
}

bool IsFolding(const TSqlToken& t) {
    return t.IsWord(u"ora_upper") || t.IsWord(u"ora_lower") || t.IsWord(u"ora_translate") ||
           t.IsWord(u"to_char");
}

// Reads a compared expression from i: foldings around a column, their other arguments
// literals. Returns the index after it (npos when it is something else) and the column's
// token range [columnBegin, columnEnd).
size_t ReadCompared(const TTokens& t, size_t i, size_t& columnBegin, size_t& columnEnd) {
    i = NextSignificant(t, i);
    if (i >= t.size()) return std::string::npos;
    const size_t open = NextSignificant(t, i + 1);
    // Foldings nest, so the inside is read by the same method and the column range comes from the
    // innermost call. For ora_upper(C.NAME), counting tokens from 0, the column is [2, 5) and the
    // returned index is 6, just past the closing parenthesis.
    if (IsFolding(t[i]) && open < t.size() && t[open].IsSymbol(u"(")) {
        size_t k = ReadCompared(t, open + 1, columnBegin, columnEnd);
        if (k == std::string::npos) return k;
        k = NextSignificant(t, k);
        while (k < t.size() && t[k].IsSymbol(u",")) {
            k = NextSignificant(t, k + 1);
            if (k >= t.size() ||
                !(t[k].Is(TSqlTokenKind::String) || t[k].Is(TSqlTokenKind::Number)))
                return std::string::npos;
            k = NextSignificant(t, k + 1);
        }
        if (k >= t.size() || !t[k].IsSymbol(u")")) return std::string::npos;
        return k + 1;
    }
    if (!IsName(t[i])) return std::string::npos;
    columnBegin = i;
    size_t k = i;
    for (;;) {
        const size_t dot = NextSignificant(t, k + 1);
        const size_t next = NextSignificant(t, dot + 1);
        if (dot < t.size() && t[dot].IsSymbol(u".") && next < t.size() && IsName(t[next]))
            k = next;
        else
            break;
    }
    columnEnd = k + 1;
    return columnEnd;
}

// Where the compared expression before LIKE (at `like`) starts, or npos.
size_t ComparedStart(const TTokens& t, size_t like) {
    size_t p = PrevSig(t, like);
    if (p == std::string::npos) return p;
    if (t[p].IsSymbol(u")")) {
        int depth = 0;
        // Walking back from the closing parenthesis, the count returns to 0 at its own opening
        // one. The token before that is taken for a function's name; ReadCompared decides later
        // whether it is an accepted one.
        for (size_t k = p + 1; k-- > 0;) {
            if (t[k].IsSymbol(u")")) ++depth;
            if (t[k].IsSymbol(u"(") && --depth == 0) return PrevSig(t, k);
        }
        return std::string::npos;
    }
    if (!IsName(t[p])) return std::string::npos;
    for (;;) {
        const size_t dot = PrevSig(t, p);
        if (dot == std::string::npos || !t[dot].IsSymbol(u".")) return p;
        const size_t name = PrevSig(t, dot);
        if (name == std::string::npos || !IsName(t[name])) return p;
        p = name;
    }
}

// Whether the token before an operand binds it closer than LIKE does.
bool BindsCloser(const TSqlToken& t) {
    // In A || NAME LIKE 'X%' the operand of LIKE is the whole concatenation, so a test on NAME
    // alone would change the meaning.
    if (!t.Is(TSqlTokenKind::Symbol)) return t.IsWord(u"COLLATE") || t.IsWord(u"ESCAPE");
    return !(t.IsSymbol(u"(") || t.IsSymbol(u",") || t.IsSymbol(u"=") || t.IsSymbol(u";"));
}

// The FROM clause of the SELECT the token at `at` belongs to, as text (empty when none).
QString FromClause(const TTokens& t, size_t at) {
    // Both parentheses of a pair get the depth outside them and their contents one more, so a
    // subquery's tokens can be told from those of the SELECT around it.
    std::vector<int> depth(t.size(), 0);
    int d = 0;
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].IsSymbol(u")")) --d;
        depth[k] = d;
        if (t[k].IsSymbol(u"(")) ++d;
    }
    const int level = depth[at];
    size_t select = std::string::npos;
    // Reaching a lower depth means leaving the parentheses around the comparison. In WHERE (NAME
    // LIKE '%ANA%') that happens before a SELECT is met, so the result is empty and Rewrite leaves
    // the comparison alone.
    for (size_t k = at; k-- > 0;) {
        if (depth[k] < level) break;
        if (depth[k] == level && t[k].IsWord(u"SELECT")) {
            select = k;
            break;
        }
    }
    if (select == std::string::npos) return {};
    size_t from = std::string::npos;
    // A comparison in the select list stands before its FROM, so none is found and it is not
    // rewritten.
    for (size_t k = select; k < at; ++k)
        if (depth[k] == level && t[k].IsWord(u"FROM")) {
            from = k;
            break;
        }
    if (from == std::string::npos) return {};
    static const char16_t* const kEnds[] = {u"WHERE", u"GROUP",  u"ORDER",     u"HAVING", u"LIMIT",
                                            u"UNION", u"EXCEPT", u"INTERSECT", u"WINDOW"};
    size_t end = from + 1;
    for (; end < at; ++end) {
        if (depth[end] < level) return {};
        bool ends = false;
        if (depth[end] == level)
            for (const char16_t* w : kEnds)
                ends = ends || t[end].IsWord(w);
        if (ends) break;
    }
    if (end >= at) return {}; // the comparison is not in this SELECT's WHERE
    return JoinTokens(TTokens(t.begin() + qsizetype(from), t.begin() + qsizetype(end)));
}

struct TOrigin {
    QString table, column;
};

// The table and column a column reference reads, as the engine resolves it.
TOrigin OriginOf(sqlite3* db, const QString& column, const QString& from) {
    // Preparing a one-column query makes the engine resolve aliases and derived tables; it is
    // never stepped. A clause that cannot stand alone, such as one referring to an outer query,
    // fails to prepare and gives an empty origin.
    const QByteArray sql = (QStringLiteral("SELECT ") + column + QLatin1Char(' ') + from).toUtf8();
    TSqliteStmt stmt;
    if (stmt.Prepare(db, sql.constData()) != SQLITE_OK || !stmt) return {};
    const char* database = sqlite3_column_database_name(stmt.Get(), 0);
    const char* table = sqlite3_column_table_name(stmt.Get(), 0);
    const char* origin = sqlite3_column_origin_name(stmt.Get(), 0);
    // The engine gives null names for a computed column. Other databases are refused because
    // HasIndex looks in the main schema.
    if (!database || !table || !origin || qstrcmp(database, "main") != 0) return {};
    return {QString::fromUtf8(table), QString::fromUtf8(origin)};
}

struct TEdit {
    size_t begin, end; // tokens [begin, end) replaced
    QString text;
};

} // namespace

QString Plain(const QString& text) {
    QString plain = text;
    for (QChar& c : plain)
        if (const qsizetype at = kAccented.indexOf(c); at >= 0) c = kPlain.at(at);
    return plain;
}

// Cuts the pattern at wildcards and at characters the index may hold differently, then asks for
// each run as a quoted phrase. Runs under three characters are dropped, which only widens what the
// index names: JO%MARÍA_DA SILVA% gives "MARIA" AND "DA SILVA".
QString Query(const QString& pattern) {
    QStringList phrases;
    QString run;
    auto flush = [&] {
        if (run.size() >= 3)
            phrases << QLatin1Char('"') + Plain(run).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                           QLatin1Char('"');
        run.clear();
    };
    for (const QChar c : pattern) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || !Plainable(c))
            flush();
        else
            run += c;
    }
    flush();
    return phrases.join(QStringLiteral(" AND "));
}

void TextFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    // The text is fetched before its byte count, since fetching may convert the value and the
    // count must be that of the converted form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    // 'ß' as the "SS" its capital is, so that what an upper-case comparison finds is there.
    const QByteArray utf8 = Plain(QString::fromUtf8(text, sqlite3_value_bytes(argv[0])))
                                .replace(QChar(0xDF), QStringLiteral("ss"))
                                .toUtf8();
    // SQLITE_TRANSIENT makes the engine copy the bytes, which are gone once utf8 leaves scope.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void QueryFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QString query = Query(QString::fromUtf8(text, sqlite3_value_bytes(argv[0])));
    // A query left empty becomes NULL, which the test for a bound pattern in Rewrite reads as "let
    // every value through".
    if (query.isEmpty()) return sqlite3_result_null(ctx);
    const QByteArray utf8 = query.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void Install(sqlite3* db, const QString& table, const QString& column) {
    const QString index = IndexName(table, column);
    if (HasIndex(db, index)) return;
    const QString key = PrimaryKey(db, table);
    if (key.isEmpty())
        throw EDatabaseError(
            QStringLiteral("A tabela %1 não tem chave primária de uma coluna").arg(table));
    const QString qIndex = QuoteIdentifier(index), qTable = QuoteIdentifier(table),
                  qKey = QuoteIdentifier(key), qColumn = QuoteIdentifier(column);
    auto trigger = [&](const char* suffix) { return QuoteIdentifier(index + QLatin1String(suffix)); };
    const QString add = QStringLiteral("INSERT INTO %1 (rowid, TEXTO) VALUES (new.%2, %3);")
                            .arg(qIndex, qKey, IndexText(QStringLiteral("new.") + qColumn));
    // An FTS5 table without content cannot look up what it indexed, so removing an entry takes the
    // 'delete' command with exactly the text that was added. The text function must therefore keep
    // giving the same result for a stored value; a change to its folding calls for the indexes to
    // be rebuilt.
    const QString drop =
        QStringLiteral("INSERT INTO %1 (%1, rowid, TEXTO) VALUES ('delete', old.%2, %3);")
            .arg(qIndex, qKey, IndexText(QStringLiteral("old.") + qColumn));
    // An update takes the old entry out before adding the new one, and its trigger fires only when
    // the UPDATE names the key or the indexed column. The first arg call fills nine placeholders,
    // and the delete trigger's name goes into %10 with the second.
    SqliteApi::Exec(
        db, QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(TEXTO, content='', "
                           "tokenize='trigram case_sensitive 0');\n"
                           "INSERT INTO %1 (rowid, TEXTO) SELECT %2, %3 FROM %4;\n"
                           "CREATE TRIGGER %5 AFTER INSERT ON %4 BEGIN %6 END;\n"
                           "CREATE TRIGGER %7 AFTER UPDATE OF %2, %8 ON %4 BEGIN %9 %6 END;\n"
                           "CREATE TRIGGER %10 AFTER DELETE ON %4 BEGIN %9 END;")
                .arg(qIndex, qKey, IndexText(qColumn), qTable, trigger("_I"), add, trigger("_U"),
                     qColumn, drop)
                .arg(trigger("_D")));
}

TRewrite Rewrite(sqlite3* db, const QString& sql) {
    if (!sql.contains(QLatin1String("LIKE"), Qt::CaseInsensitive)) return {sql, {}};
    const TTokens t = TokenizeSql(sql);
    std::vector<TEdit> edits;
    QStringList few;
    for (size_t like = 0; like < t.size(); ++like) {
        if (!t[like].IsWord(u"LIKE")) continue;
        const size_t start = ComparedStart(t, like);
        if (start == std::string::npos) continue;
        // After NOT the rows wanted are those that do not match, which the index cannot narrow.
        if (const size_t before = PrevSig(t, start);
            before != std::string::npos && (BindsCloser(t[before]) || t[before].IsWord(u"NOT")))
            continue;
        size_t columnBegin = 0, columnEnd = 0;
        if (ReadCompared(t, start, columnBegin, columnEnd) == std::string::npos ||
            NextSignificant(t, ReadCompared(t, start, columnBegin, columnEnd)) != like)
            continue;
        const size_t pattern = NextSignificant(t, like + 1);
        if (pattern >= t.size()) continue;
        const bool bound = t[pattern].Is(TSqlTokenKind::Parameter);
        if (!bound && !t[pattern].Is(TSqlTokenKind::String)) continue;
        // The pattern must be this one token. A symbol such as || would make it part of a longer
        // expression, and ESCAPE would change which characters are wildcards; a word such as AND
        // or ORDER may follow.
        if (const size_t after = NextSignificant(t, pattern + 1);
            after < t.size() && !t[after].IsSymbol(u")") && !t[after].IsSymbol(u",") &&
            !t[after].IsSymbol(u";") && (t[after].Is(TSqlTokenKind::Symbol) ||
                                          t[after].IsWord(u"ESCAPE") || t[after].IsWord(u"COLLATE")))
            continue;
        QString query;
        if (bound) {
            // The parameter's text is repeated in the test and in the check, so it must be
            // numbered or named: each bare ? would stand for a new value.
            query = QStringLiteral("%1(%2)").arg(QLatin1String(kQueryFunction), t[pattern].text);
        } else {
            const QString literal = t[pattern].text;
            // Takes off the outer quotes and undoubles the inner ones, so '%O''NEIL%' is searched
            // as O'NEIL.
            const QString value = Query(literal.mid(1, literal.size() - 2).replace(
                QStringLiteral("''"), QStringLiteral("'")));
            if (value.isEmpty()) continue;
            query = QuoteString(value);
        }
        const QString column =
            JoinTokens(TTokens(t.begin() + qsizetype(columnBegin), t.begin() + qsizetype(columnEnd)));
        const QString from = FromClause(t, start);
        if (from.isEmpty()) continue;
        const TOrigin origin = OriginOf(db, column, from);
        if (origin.table.isEmpty()) continue;
        const QString index = IndexName(origin.table, origin.column);
        if (!HasIndex(db, index)) continue;
        const QString key = PrimaryKey(db, origin.table);
        if (key.isEmpty()) continue;
        const QString qTable = QuoteIdentifier(origin.table),
                      qColumn = QuoteIdentifier(origin.column), qIndex = QuoteIdentifier(index);
        // The test goes by the column's value, not by the key, so it also works where a derived
        // table does not pass the key on. Rows sharing an indexed value pass together, and the
        // comparison would treat them alike anyway.
        QString values = QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (SELECT rowid FROM %4 "
                                        "WHERE %5 IS NOT NULL AND %4 MATCH %5)")
                             .arg(qColumn, qTable, QuoteIdentifier(key), qIndex, query);
        // A bound pattern too short for the index lets every value through.
        if (bound)
            values += QStringLiteral(" UNION ALL SELECT %1 FROM %2 WHERE %3 IS NULL")
                          .arg(qColumn, qTable, query);
        const QString original =
            JoinTokens(TTokens(t.begin() + qsizetype(start), t.begin() + qsizetype(pattern) + 1));
        // With a literal, ora_upper(NAME) LIKE '%SILVA%' becomes (NAME IN (SELECT ...) AND
        // ora_upper(NAME) LIKE '%SILVA%'). The outer parentheses keep the pair together beside an
        // OR.
        edits.push_back({start, pattern + 1,
                         QStringLiteral("(%1 IN (%2) AND %3)").arg(column, values, original)});
        // (The engine may work the count out before the test before it: its query holds
        // the test too.)
        few << QStringLiteral("(%1 IS NOT NULL AND (SELECT count(*) FROM (SELECT 1 FROM %2 "
                              "WHERE %1 IS NOT NULL AND %2 MATCH %1 LIMIT %3)) < %3)")
                   .arg(query, qIndex)
                   .arg(kFewRows + 1);
    }
    if (edits.empty()) return {sql, {}};
    // The edits are in token order and do not overlap, since each ends at its own pattern, so one
    // pass copies the tokens between them and puts in the new text.
    QString out;
    size_t at = 0;
    for (const TEdit& e : edits) {
        out += JoinTokens(TTokens(t.begin() + qsizetype(at), t.begin() + qsizetype(e.begin)));
        out += e.text;
        at = e.end;
    }
    out += JoinTokens(TTokens(t.begin() + qsizetype(at), t.end()));
    // True only if every index used names at most kFewRows rows. Each count stops at 1,001, so
    // 1,000 matches pass and a 1,001st fails without the rest being counted.
    return {out, QStringLiteral("SELECT ") + few.join(QStringLiteral(" AND "))};
}

} // namespace OracleTrigramSearch
