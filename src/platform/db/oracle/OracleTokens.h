#pragma once

#include "platform/db/sql/SqlLexer.h"

#include <QString>
#include <vector>

// Reading Oracle statements token by token, for the translators of every engine.
namespace OracleTokens {

using TTokens = std::vector<TSqlToken>;

inline bool IsName(const TSqlToken& t) {
    return t.Is(TSqlTokenKind::Identifier) || t.Is(TSqlTokenKind::QuotedIdent);
}

// Oracle folds unquoted names to upper case and keeps quoted ones as written.
inline QString NameOf(const TSqlToken& t) {
    return t.Is(TSqlTokenKind::QuotedIdent) ? t.name : t.text.toUpper();
}

inline size_t NextSignificant(const TTokens& t, size_t i) {
    while (i < t.size() && t[i].IsTrivia())
        ++i;
    return i;
}

// Significant tokens only, for the short statements that are read word by word.
TTokens Significant(const TTokens& t);

// A dotted name: tokens of its parts, and where it ends.
struct TChain {
    std::vector<size_t> parts; // token indices of the names
    size_t end = 0;            // index after the last part
};

TChain ReadChain(const TTokens& t, size_t i);
// The first `count` parts of the chain in Oracle's form (upper case, joined by dots).
QString JoinedName(const TTokens& t, const TChain& c, size_t count);
// The highest ?N of a text (0 when it has none).
int HighestParameter(const TTokens& t);

inline TSqlToken Word(const QString& text) {
    return TSqlToken{TSqlTokenKind::Identifier, text, 0, {}};
}
inline TSqlToken Blank() {
    return TSqlToken{TSqlTokenKind::Whitespace, QStringLiteral(" "), 0, {}};
}

} // namespace OracleTokens
