#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

// Contains-searches over a column that has a trigram index. A column's index is an FTS5
// table of the trigram tokenizer ("TABLE$COLUMN$TRGM", without content of its own) keyed by
// the table's primary key and kept by triggers; it holds the column's text without accents
// (the tokenizer itself ignores letter case). A comparison
//
//     [UPPER|LOWER|TRANSLATE(.., 'from', 'to')|TO_CHAR ...](column) LIKE pattern
//
// whose column comes from such a table (through any derived tables, as the engine tells)
// and whose pattern is a literal or a bound value gets, before it, a test that the column's
// value is among those of the rows the index names for the pattern's runs of three or more
// plain characters. The index only narrows: the comparison itself still decides, so the
// result is the same as the scan's whatever the letter case, accents or wildcards. A
// literal pattern without such a run is left to the scan; a bound one without it makes the
// test let every value through (a statement that expects short patterns writes them where
// the index is not asked, e.g. comparing `expr || ''`, as one keeps an index out on Oracle).
// Whether a statement is better led by the indexes depends on how many rows they name for
// the values it runs with; the rewrite tells the query that decides it (see TRewrite).
namespace OracleTrigramSearch {

// The name of the engine's function that gives the index's text of a value (the triggers
// call it, so every connection that writes the table has the dialect attached).
inline constexpr const char* kTextFunction = "ora_trgm_text";
void TextFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// The name of the engine's function that turns a LIKE pattern into the index's query
// (NULL when the pattern has no run of three plain characters).
inline constexpr const char* kQueryFunction = "ora_trgm_query";
void QueryFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// The index's query for a LIKE pattern; a null string when it has no usable run.
QString Query(const QString& pattern);

// The text with its accented letters plain, as the index holds it.
QString Plain(const QString& text);

// Creates the index of table.column and its triggers and fills it from the rows there
// (nothing when it exists). The table's primary key must be one whole-number column.
void Install(sqlite3* db, const QString& table, const QString& column);

// The most rows an index may name for a comparison for the statement to be led by it. A
// list reads its first screen and stops; when more rows match, reading the table on in the
// list's order finds that screen sooner than gathering and sorting every match first (at a
// million rows, a word 1,292 hold: 80 ms read on, 150 ms led by the index).
inline constexpr int kFewRows = 1000;

struct TRewrite {
    QString text;  // the statement with the index's tests added where they apply
    QString check; // a query true when the bound values let each index name few rows;
                   // empty when no test was added
};
// One translated statement with the index's tests added where they apply.
TRewrite Rewrite(sqlite3* db, const QString& sql);

} // namespace OracleTrigramSearch
