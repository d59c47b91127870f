#pragma once

#include "platform/db/sql/SqlLexer.h"

#include <QString>
#include <vector>

// Oracle's outer-join operator: in a comma-joined FROM list, the WHERE conditions that mark
// a table's columns with (+) become that table's LEFT JOIN ... ON, so rows without a match
// are kept as Oracle keeps them. Works on every query block, subqueries included.
class TOracleOuterJoin {
public:
    static bool HasMarker(const std::vector<TSqlToken>& tokens);
    // The statement's text with the markers rewritten. Throws EDatabaseError for a use that
    // Oracle refuses as well (under OR, two outer tables in one condition, next to ANSI
    // joins) or that names no table of the FROM list.
    static QString Rewrite(const std::vector<TSqlToken>& tokens);
};
