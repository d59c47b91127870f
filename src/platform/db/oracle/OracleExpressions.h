#pragma once

#include "OracleTokens.h"

#include <QStringList>
#include <functional>

// The expressions of Oracle's SQL that no engine writes alike, rewritten inside one statement
// before its names are: '' is NULL (Oracle has no empty text); NVL2 and DECODE (where a NULL
// matches a NULL) become a CASE and NVL becomes COALESCE, which the engines plan and run as
// their own expressions; TRIM with LEADING, TRAILING or BOTH ... FROM becomes LTRIM and RTRIM;
// EXTRACT(field FROM date) becomes EXTRACT('FIELD', date); CONCAT and chains of ||, + and - (one
// level of precedence, left to right, as Oracle reads them) become the engine's concatenation that
// skips NULLs and its arithmetic that knows dates; a division is always exact. A call of a function
// Oracle would run but the dialect does not know fails naming the function, on every engine alike.
class TOracleExpressions {
public:
    // How an engine writes what has no common form; operands come as the engine's text.
    struct TSpelling {
        // The operands joined, NULLs skipped; NULL when nothing is left.
        std::function<QString(const QStringList& operands)> concatenation;
        // left + right or left - right where either may be a date; a null string keeps the
        // engine's own operator.
        std::function<QString(QChar op, const QString& left, const QString& right)> arithmetic;
        // left / right without rounding to an integer.
        std::function<QString(const QString& left, const QString& right)> division;
        // A function of the engine that the data layer itself writes into statements.
        std::function<bool(const QString& name)> layerFunction;
    };

    // Without `expressions` (DDL: its types look like calls, and what it stores must not call
    // the dialect's helpers, which a connection without the dialect lacks) only '' is NULL.
    static void Rewrite(OracleTokens::TTokens& tokens, const TSpelling& spelling, bool expressions);

    // Oracle's built-in functions the dialect runs on every engine (upper case).
    static bool IsKnownFunction(const QString& name);
};
