/*
 * Reads dotted names and numbered parameters out of a token list by index, stepping over trivia,
 * and joins name parts into the form used for lookups.
 */
#include "OracleTokens.h"

namespace OracleTokens {

TTokens Significant(const TTokens& t) {
    TTokens out;
    for (const auto& tk : t)
        if (!tk.IsTrivia()) out.push_back(tk);
    return out;
}

// Expects i to stand on a name. A dot with no name after it is left out of the chain: `A.B.*`
// gives A and B, with `end` before the last dot.
TChain ReadChain(const TTokens& t, size_t i) {
    TChain c;
    c.parts.push_back(i);
    c.end = i + 1;
    for (;;) {
        const size_t dot = NextSignificant(t, c.end);
        if (dot >= t.size() || !t[dot].IsSymbol(u".")) break;
        const size_t next = NextSignificant(t, dot + 1);
        if (next >= t.size() || !IsName(t[next])) break;
        c.parts.push_back(next);
        c.end = next + 1;
    }
    return c;
}

QString JoinedName(const TTokens& t, const TChain& c, size_t count) {
    QString name;
    for (size_t k = 0; k < count; ++k) {
        if (k) name += QLatin1Char('.');
        name += NameOf(t[c.parts[k]]);
    }
    return name;
}

int HighestParameter(const TTokens& t) {
    int highest = 0;
    for (const TSqlToken& tk : t)
        if (tk.Is(TSqlTokenKind::Parameter) && tk.text.startsWith(QLatin1Char('?')))
            highest = std::max(highest, tk.name.toInt());
    return highest;
}

} // namespace OracleTokens
