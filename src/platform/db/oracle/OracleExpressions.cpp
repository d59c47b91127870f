/*
 * Turns Oracle SQL expressions, held as a token list, into text another database engine accepts,
 * editing the list in place. Empty string literals become NULL first; then, if the caller wants
 * expressions handled, called names are checked and a recursive rewriter works from the innermost
 * parentheses outwards. At each level it replaces function calls first and operator chains second,
 * so operators see operands already in their final form. Engine-specific wording for
 * concatenation, division, plus and minus comes from the callbacks in the caller's TSpelling. New
 * text is tokenized again before it goes in, so outer levels can read it like any other operand.
 */
#include "OracleExpressions.h"

#include "platform/db/EDatabaseError.h"

#include <QSet>

using namespace OracleTokens;

namespace {

// Being listed here only spares a name the ORA-00904 check; it translates nothing. Names that need
// another spelling must also be handled in TRewriter::Calls. Entries are upper case because the
// lookup is case-sensitive and CalledName gives upper-case names.
const QSet<QString>& KnownFunctions() {
    static const QSet<QString> names = {
        // text
        QStringLiteral("CONCAT"), QStringLiteral("SUBSTR"), QStringLiteral("INSTR"),
        QStringLiteral("LENGTH"), QStringLiteral("UPPER"), QStringLiteral("LOWER"),
        QStringLiteral("INITCAP"), QStringLiteral("LPAD"), QStringLiteral("RPAD"),
        QStringLiteral("LTRIM"), QStringLiteral("RTRIM"), QStringLiteral("TRIM"),
        QStringLiteral("REPLACE"), QStringLiteral("TRANSLATE"), QStringLiteral("ASCII"),
        QStringLiteral("CHR"),
        // numbers
        QStringLiteral("ROUND"), QStringLiteral("TRUNC"), QStringLiteral("MOD"),
        QStringLiteral("ABS"), QStringLiteral("CEIL"), QStringLiteral("FLOOR"),
        QStringLiteral("POWER"), QStringLiteral("SIGN"), QStringLiteral("SQRT"),
        QStringLiteral("GREATEST"), QStringLiteral("LEAST"),
        // NULLs and choices
        QStringLiteral("NVL"), QStringLiteral("NVL2"), QStringLiteral("NULLIF"),
        QStringLiteral("COALESCE"), QStringLiteral("DECODE"),
        // conversions
        QStringLiteral("TO_CHAR"), QStringLiteral("TO_NUMBER"), QStringLiteral("TO_DATE"),
        QStringLiteral("CAST"),
        // dates
        QStringLiteral("SYSDATE"), QStringLiteral("ADD_MONTHS"), QStringLiteral("LAST_DAY"),
        QStringLiteral("MONTHS_BETWEEN"), QStringLiteral("EXTRACT"),
        // aggregates and rankings, the same on every engine
        QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("AVG"),
        QStringLiteral("MIN"), QStringLiteral("MAX"), QStringLiteral("ROW_NUMBER"),
        QStringLiteral("RANK"), QStringLiteral("DENSE_RANK")};
    return names;
}

// Words that stand before a parenthesis without calling anything, and that never start an
// operand.
const QSet<QString>& Keywords() {
    // CalledName and PrimaryEnd both rely on this set. If IN were missing, "a IN (1, 2)" would
    // look like a call to a function IN and raise ORA-00904, and the word could be taken as an
    // operand of an operator chain.
    static const QSet<QString> words = {
        QStringLiteral("SELECT"),     QStringLiteral("FROM"),      QStringLiteral("WHERE"),
        QStringLiteral("AND"),        QStringLiteral("OR"),        QStringLiteral("NOT"),
        QStringLiteral("IN"),         QStringLiteral("IS"),        QStringLiteral("LIKE"),
        QStringLiteral("BETWEEN"),    QStringLiteral("EXISTS"),    QStringLiteral("AS"),
        QStringLiteral("ON"),         QStringLiteral("BY"),        QStringLiteral("HAVING"),
        QStringLiteral("GROUP"),      QStringLiteral("ORDER"),     QStringLiteral("THEN"),
        QStringLiteral("ELSE"),       QStringLiteral("WHEN"),      QStringLiteral("END"),
        QStringLiteral("SET"),        QStringLiteral("VALUES"),    QStringLiteral("INTO"),
        QStringLiteral("UNION"),      QStringLiteral("ALL"),       QStringLiteral("DISTINCT"),
        QStringLiteral("UNIQUE"),     QStringLiteral("ANY"),       QStringLiteral("SOME"),
        QStringLiteral("JOIN"),       QStringLiteral("LEFT"),      QStringLiteral("RIGHT"),
        QStringLiteral("INNER"),      QStringLiteral("OUTER"),     QStringLiteral("FULL"),
        QStringLiteral("CROSS"),      QStringLiteral("USING"),     QStringLiteral("ESCAPE"),
        QStringLiteral("OVER"),       QStringLiteral("PARTITION"), QStringLiteral("ASC"),
        QStringLiteral("DESC"),       QStringLiteral("NULLS"),     QStringLiteral("WITH"),
        QStringLiteral("INSERT"),     QStringLiteral("UPDATE"),    QStringLiteral("DELETE"),
        QStringLiteral("MERGE"),      QStringLiteral("RETURNING"), QStringLiteral("FOR"),
        QStringLiteral("PRIOR"),      QStringLiteral("CONNECT"),   QStringLiteral("START"),
        QStringLiteral("MINUS"),      QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),
        QStringLiteral("TABLE"),      QStringLiteral("FETCH"),     QStringLiteral("OFFSET"),
        QStringLiteral("LIMIT"),      QStringLiteral("KEEP"),      QStringLiteral("WITHIN"),
        QStringLiteral("FILTER"),     QStringLiteral("RETURN"),    QStringLiteral("CASE"),
        QStringLiteral("CHECK"),      QStringLiteral("KEY"),       QStringLiteral("PRIMARY"),
        QStringLiteral("REFERENCES"), QStringLiteral("DEFAULT"),   QStringLiteral("CONSTRAINT"),
        QStringLiteral("ROWS"),       QStringLiteral("RANGE"),     QStringLiteral("CONFLICT"),
        QStringLiteral("DO")};
    return words;
}

bool IsKeyword(const TSqlToken& t) {
    return t.Is(TSqlTokenKind::Identifier) && Keywords().contains(t.text.toUpper());
}

// Gives the index of the parenthesis that closes the one at open, or t.size() when it is not
// closed. Start it on an opening parenthesis: from anywhere else the depth count starts wrong. For
// "(a (b))" the depth goes 1, 2, 1, 0 and the last token is returned.
size_t Matching(const TTokens& t, size_t open) {
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i].IsSymbol(u"("))
            ++depth;
        else if (t[i].IsSymbol(u")") && --depth == 0)
            return i;
    }
    return t.size();
}

// Returns t.size() when only trivia or nothing stands before i, so callers compare the result with
// t.size() before using it as an index.
size_t PreviousSignificant(const TTokens& t, size_t i) {
    while (i > 0) {
        --i;
        if (!t[i].IsTrivia()) return i;
    }
    return t.size();
}

// The END that closes the CASE at i, on the same parenthesis level; t.size() when none.
size_t CaseEnd(const TTokens& t, size_t i) {
    // Nested CASEs are counted, so in CASE ... CASE ... END END the first END brings the depth
    // from 2 to 1 and the second to 0. Parenthesised groups are jumped over whole, which keeps a
    // CASE or END inside them out of the count.
    int depth = 0;
    for (size_t k = i; k < t.size(); ++k) {
        if (t[k].IsSymbol(u"(")) {
            k = Matching(t, k);
            if (k >= t.size()) return k;
        } else if (t[k].IsWord(u"CASE")) {
            ++depth;
        } else if (t[k].IsWord(u"END") && --depth == 0) {
            return k;
        }
    }
    return t.size();
}

// Joins the tokens of [from, to) without the trivia at either end; trivia in between stays. A
// range with nothing significant gives an empty string, which FromForm uses to notice a missing
// trim set.
QString Text(const TTokens& t, size_t from, size_t to) {
    from = NextSignificant(t, from);
    while (to > from && t[to - 1].IsTrivia())
        --to;
    QString s;
    for (size_t k = from; k < to; ++k)
        s += t[k].text;
    return s;
}

// The arguments of the group that opens at `open` (top-level commas), as token lists.
std::vector<TTokens> Arguments(const TTokens& t, size_t open, size_t close) {
    // Starts with one empty list so that a call without commas still yields its single argument.
    // Commas inside nested groups do not split: (a, f(b, c)) gives two arguments, a and f(b, c).
    std::vector<TTokens> args(1);
    int depth = 0;
    for (size_t k = open + 1; k < close; ++k) {
        if (t[k].IsSymbol(u"("))
            ++depth;
        else if (t[k].IsSymbol(u")"))
            --depth;
        if (depth == 0 && t[k].IsSymbol(u","))
            args.emplace_back();
        else
            args.back().push_back(t[k]);
    }
    // A call with nothing between its parentheses has no arguments, rather than one blank
    // argument, so the count checks in Calls and Decode see 0.
    if (args.size() == 1 && NextSignificant(args[0], 0) == args[0].size()) args.clear();
    return args;
}

QString Joined(const TTokens& t) {
    return Text(t, 0, t.size());
}

[[noreturn]] void WrongArguments(const QString& function) {
    throw EDatabaseError(
        QStringLiteral("ORA-00909: número inválido de argumentos na função %1").arg(function));
}

// Puts the text's tokens in place of [from, to); gives how many there are.
size_t Replace(TTokens& t, size_t from, size_t to, const QString& text) {
    // Any index the caller holds beyond from is stale after this call. The returned count is what
    // lets Calls and Chains step to the end of the new text.
    const TTokens with = TokenizeSql(text);
    t.erase(t.begin() + qsizetype(from), t.begin() + qsizetype(to));
    t.insert(t.begin() + qsizetype(from), with.begin(), with.end());
    return with.size();
}

// A single name called as a function: its upper-case name, or a null string.
QString CalledName(const TTokens& t, size_t i) {
    // A null result covers keywords, names without a parenthesis after them, and names after a
    // dot. Calls written as owner.name(...) are therefore neither checked nor rewritten.
    if (!t[i].Is(TSqlTokenKind::Identifier) || IsKeyword(t[i])) return {};
    const size_t before = PreviousSignificant(t, i);
    if (before < t.size() && t[before].IsSymbol(u".")) return {};
    const size_t open = NextSignificant(t, i + 1);
    if (open >= t.size() || !t[open].IsSymbol(u"(")) return {};
    return t[i].text.toUpper();
}

// Throws ORA-00904 for the first called name that is neither in KnownFunctions nor accepted by the
// optional layerFunction callback. It changes no token.
void CheckFunctions(const TTokens& t, const TOracleExpressions::TSpelling& spelling) {
    for (size_t i = 0; i < t.size(); ++i) {
        const QString name = CalledName(t, i);
        if (name.isNull() || TOracleExpressions::IsKnownFunction(name)) continue;
        if (spelling.layerFunction && spelling.layerFunction(name)) continue;
        // A table with its column list, or a type with its size (CAST(x AS NUMBER(9))).
        const size_t before = PreviousSignificant(t, i);
        // In "INSERT INTO t (a, b)" the name follows INTO, and in "AS NUMBER(9)" it follows AS, so
        // neither is treated as a function. The keywords excluded in this condition are ones an
        // expression can follow, so an unknown name after them, as in SELECT foo(1), is still
        // refused.
        if (before < t.size() && IsKeyword(t[before]) && !t[before].IsWord(u"SELECT") &&
            !t[before].IsWord(u"WHERE") && !t[before].IsWord(u"AND") && !t[before].IsWord(u"OR") &&
            !t[before].IsWord(u"NOT") && !t[before].IsWord(u"THEN") && !t[before].IsWord(u"ELSE") &&
            !t[before].IsWord(u"WHEN") && !t[before].IsWord(u"BY") && !t[before].IsWord(u"SET") &&
            !t[before].IsWord(u"HAVING") && !t[before].IsWord(u"IN") &&
            !t[before].IsWord(u"LIKE") && !t[before].IsWord(u"BETWEEN") &&
            !t[before].IsWord(u"RETURN") && !t[before].IsWord(u"DISTINCT") &&
            !t[before].IsWord(u"ALL") && !t[before].IsWord(u"IS") && !t[before].IsWord(u"ON"))
            continue;
        throw EDatabaseError(
            QStringLiteral("ORA-00904: \"%1\": identificador inválido (função que o adaptador "
                           "Oracle não conhece)")
                .arg(name));
    }
}

// Oracle has no empty text: a '' literal is NULL (but ESCAPE '' names no escape character).
void EmptyTextIsNull(TTokens& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        // The token text includes its quotes, so only the bare pair matches; '''' holds one quote
        // character and stays a text.
        if (!t[i].Is(TSqlTokenKind::String) || t[i].text != QLatin1String("''")) continue;
        const size_t before = PreviousSignificant(t, i);
        if (before < t.size() && t[before].IsWord(u"ESCAPE")) continue;
        // x'' is an empty blob, not a text.
        if (i > 0 && t[i - 1].IsWord(u"X")) continue;
        // One token takes the place of one token, so the indexes of the loop stay valid.
        t[i] = Word(QStringLiteral("NULL"));
    }
}

// Rewrites one token list in place for one engine. Level drives the work and is the entry point;
// Calls and Chains each handle one level and expect the groups inside it to be done already.
class TRewriter {
public:
    explicit TRewriter(const TOracleExpressions::TSpelling& s) : s_(s) {}

    // One parenthesis level: what is inside every group first, then its calls, then its
    // operator chains.
    void Level(TTokens& t) {
        for (size_t i = 0; i < t.size(); ++i) {
            if (!t[i].IsSymbol(u"(")) continue;
            const size_t close = Matching(t, i);
            // An unclosed parenthesis ends the work on this level: its calls and chains stay as
            // written, while groups already handled keep their new text.
            if (close >= t.size()) return;
            TTokens inner(t.begin() + qsizetype(i) + 1, t.begin() + qsizetype(close));
            Level(inner);
            t.erase(t.begin() + qsizetype(i) + 1, t.begin() + qsizetype(close));
            t.insert(t.begin() + qsizetype(i) + 1, inner.begin(), inner.end());
            // The inner list may have grown or shrunk, so the index moves by its new size. With
            // the parenthesis at 3 and 4 tokens inside, i becomes 7 and the loop goes on at 8, the
            // closing one.
            i += inner.size();
        }
        // Calls must come before Chains. In NVL(a, 0) / 2 the division callback then receives
        // COALESCE(a, 0) as its left operand instead of the Oracle call.
        Calls(t);
        Chains(t);
    }

private:
    void Calls(TTokens& t) {
        for (size_t i = 0; i < t.size(); ++i) {
            const QString name = CalledName(t, i);
            // The other known functions keep their spelling here. CalledName's null string for
            // tokens that call nothing matches none of these names, so it is skipped too.
            if (name != u"NVL2" && name != u"NVL" && name != u"DECODE" && name != u"CONCAT" &&
                name != u"TRIM" && name != u"EXTRACT")
                continue;
            const size_t open = NextSignificant(t, i + 1);
            const size_t close = Matching(t, open);
            if (close >= t.size()) return;
            QString text;
            if (name == u"NVL2") {
                const auto a = Arguments(t, open, close);
                if (a.size() != 3) WrongArguments(name);
                // The arguments are parenthesised so that their own operators cannot mix with the
                // CASE around them. Passing all three to one arg() call matters: a text such as
                // '%1' inside an argument is then not taken for a placeholder, as it would be with
                // chained calls.
                text = QStringLiteral("(CASE WHEN (%1) IS NOT NULL THEN (%2) ELSE (%3) END)")
                           .arg(Joined(a[0]), Joined(a[1]), Joined(a[2]));
            } else if (name == u"NVL") {
                const auto a = Arguments(t, open, close);
                if (a.size() != 2) WrongArguments(name);
                // The arguments need no parentheses here, since the commas already separate them.
                text = QStringLiteral("COALESCE(%1, %2)").arg(Joined(a[0]), Joined(a[1]));
            } else if (name == u"DECODE") {
                text = Decode(Arguments(t, open, close));
            } else if (name == u"CONCAT") {
                const auto a = Arguments(t, open, close);
                if (a.size() != 2) WrongArguments(name);
                // Uses the same callback as the || operator in Chains, so both ways of joining
                // texts get the engine's single spelling.
                text = s_.concatenation({Joined(a[0]), Joined(a[1])});
            } else {
                text = FromForm(name, t, open, close);
                // A null string means that the call keeps its form, so the tokens stay untouched
                // and the scan simply goes on.
                if (text.isNull()) continue;
            }
            // The engine's text is final (it may call a function of the same name).
            i += Replace(t, i, close + 1, text) - 1;
        }
    }

    // DECODE(e, s1, r1, ..., [default]) as (CASE WHEN (e) IS NOT DISTINCT FROM (s1) THEN (r1)
    // ... [ELSE (default)] END): a NULL search value matches a NULL expression. In
    // parentheses, as the CASE holds a FROM that must not end a select list.
    static QString Decode(const std::vector<TTokens>& a) {
        // The smallest valid call has an expression, one search value and one result.
        if (a.size() < 3)
            throw EDatabaseError(
                QStringLiteral("ORA-00938: argumentos insuficientes para a função DECODE"));
        const QString e = Joined(a[0]);
        QString text = QStringLiteral("(CASE");
        size_t k = 1;
        // Takes search and result in pairs; an argument left over is the default. With four
        // arguments (e, s1, r1, d) the pair at 1 and 2 is used, k becomes 3, no pair is left, and
        // d becomes the ELSE. With three or five arguments nothing is left over and an unmatched
        // value gives NULL.
        for (; k + 1 < a.size(); k += 2)
            text += QStringLiteral(" WHEN (%1) IS NOT DISTINCT FROM (%2) THEN (%3)")
                        .arg(e, Joined(a[k]), Joined(a[k + 1]));
        if (k < a.size()) text += QStringLiteral(" ELSE (%1)").arg(Joined(a[k]));
        return text + QStringLiteral(" END)");
    }

    // TRIM([LEADING|TRAILING|BOTH] [set] FROM text) and EXTRACT(field FROM date); a null
    // string for a TRIM of one argument, which stays as it is.
    QString FromForm(const QString& name, const TTokens& t, size_t open, size_t close) {
        // Leaving from at close stands for "no FROM found".
        size_t from = close;
        for (size_t k = open + 1; k < close; ++k) {
            // Nested groups are skipped, so the FROM of a subquery or of an inner call is not
            // mistaken for this call's own.
            if (t[k].IsSymbol(u"(")) k = Matching(t, k);
            if (k < close && t[k].IsWord(u"FROM")) {
                from = k;
                break;
            }
        }
        if (name == u"EXTRACT") {
            const size_t field = NextSignificant(t, open + 1);
            static const char16_t* const kFields[] = {u"YEAR", u"MONTH",  u"DAY",
                                                      u"HOUR", u"MINUTE", u"SECOND"};
            bool known = false;
            for (const char16_t* f : kFields)
                known = known || (field < from && t[field].IsWord(f));
            // Exactly one field word must stand directly before FROM. The field is also required
            // to lie before from, so a call without a field does not pick up a word from the date
            // expression.
            if (from == close || !known || NextSignificant(t, field + 1) != from)
                throw EDatabaseError(
                    QStringLiteral("ORA-00907: EXTRACT espera YEAR, MONTH, DAY, HOUR, MINUTE ou "
                                   "SECOND antes de FROM"));
            return QStringLiteral("EXTRACT('%1', %2)")
                .arg(t[field].text.toUpper(), Text(t, from + 1, close));
        }
        // TRIM(x) has no FROM, and the null string tells Calls to leave it alone.
        if (from == close) return {};
        size_t k = NextSignificant(t, open + 1);
        QString side = QStringLiteral("BOTH");
        if (k < from &&
            (t[k].IsWord(u"LEADING") || t[k].IsWord(u"TRAILING") || t[k].IsWord(u"BOTH"))) {
            side = t[k].text.toUpper();
            ++k;
        }
        // What remains between the side word and FROM is the trim set. TRIM(FROM x) and
        // TRIM(LEADING FROM x) leave nothing there, and Oracle then trims spaces.
        QString set = Text(t, k, from);
        if (set.isEmpty()) set = QStringLiteral("' '");
        const QString source = Text(t, from + 1, close);
        if (side == u"LEADING") return QStringLiteral("LTRIM(%1, %2)").arg(source, set);
        if (side == u"TRAILING") return QStringLiteral("RTRIM(%1, %2)").arg(source, set);
        // Both sides are trimmed by nesting, so TRIM('0' FROM c) becomes LTRIM(RTRIM(c, '0'),
        // '0').
        return QStringLiteral("LTRIM(RTRIM(%1, %2), %2)").arg(source, set);
    }

    // Where the primary that starts at i ends (i when none starts there).
    size_t PrimaryEnd(const TTokens& t, size_t i) const {
        // Returning i itself is the "no operand here" signal, also for an unclosed group or CASE;
        // FactorEnd, Term and Chains pass it on in the same way.
        if (i >= t.size()) return i;
        const TSqlToken& tk = t[i];
        if (tk.IsSymbol(u"(")) {
            const size_t close = Matching(t, i);
            return close < t.size() ? close + 1 : i;
        }
        if (tk.Is(TSqlTokenKind::String) || tk.Is(TSqlTokenKind::Number) ||
            tk.Is(TSqlTokenKind::Parameter))
            return i + 1;
        if (tk.IsWord(u"CASE")) {
            const size_t end = CaseEnd(t, i);
            return end < t.size() ? end + 1 : i;
        }
        // These words open a literal only when a string follows, as in DATE '2024-01-31'. Without
        // one, control falls through and the word is read as an ordinary name, so a column called
        // DATE still works as an operand.
        if (tk.IsWord(u"DATE") || tk.IsWord(u"TIMESTAMP") || tk.IsWord(u"INTERVAL")) {
            const size_t literal = NextSignificant(t, i + 1);
            if (literal < t.size() && t[literal].Is(TSqlTokenKind::String)) {
                size_t end = literal + 1;
                // INTERVAL '1' DAY, INTERVAL '1:30' HOUR TO MINUTE
                for (size_t k = NextSignificant(t, end); tk.IsWord(u"INTERVAL") && k < t.size();
                     k = NextSignificant(t, end)) {
                    static const char16_t* const kUnits[] = {u"YEAR",   u"MONTH",  u"DAY", u"HOUR",
                                                             u"MINUTE", u"SECOND", u"TO"};
                    bool unit = false;
                    for (const char16_t* w : kUnits)
                        unit = unit || t[k].IsWord(w);
                    if (!unit) break;
                    // Moves only past unit words, so trivia and the operator after the interval
                    // stay outside the operand.
                    end = k + 1;
                }
                return end;
            }
        }
        if (!IsName(tk) || IsKeyword(tk)) return i;
        size_t end = ReadChain(t, i).end;
        // A name followed by a group is a call, and its arguments belong to the operand: f(a) / 2
        // divides the result of f(a).
        const size_t open = NextSignificant(t, end);
        if (open < t.size() && t[open].IsSymbol(u"(")) {
            const size_t close = Matching(t, open);
            if (close >= t.size()) return i;
            end = close + 1;
        }
        return end;
    }

    // A factor: signs, then a primary.
    size_t FactorEnd(const TTokens& t, size_t i) const {
        size_t j = NextSignificant(t, i);
        while (j < t.size() && (t[j].IsSymbol(u"-") || t[j].IsSymbol(u"+")))
            j = NextSignificant(t, j + 1);
        const size_t end = PrimaryEnd(t, j);
        // Failure is reported as i, not j, because callers compare the result with the index they
        // passed in, even when trivia or signs were skipped on the way.
        return end == j ? i : end;
    }

    // A term (factors joined by * and /) from i: where it ends and its engine text.
    size_t Term(const TTokens& t, size_t i, QString& text, bool& changed) const {
        // Works from left to right, each result becoming the next left operand: a / b / c calls
        // division(a, b) and then division of that text by c. The callback's text is followed by "
        // * " without parentheses, so it must bind at least as tightly as a multiplication.
        size_t end = FactorEnd(t, i);
        if (end == i) return i;
        text = Text(t, i, end);
        for (;;) {
            const size_t op = NextSignificant(t, end);
            if (op >= t.size() || !(t[op].IsSymbol(u"*") || t[op].IsSymbol(u"/"))) break;
            const size_t next = FactorEnd(t, op + 1);
            // An operator with no readable operand after it ends the term before the operator,
            // which stays in the token list as it was.
            if (next == op + 1) break;
            const QString factor = Text(t, op + 1, next);
            if (t[op].IsSymbol(u"/")) {
                text = s_.division(text, factor);
                changed = true;
            } else {
                // This respaced text reaches the token list only if something else in the chain
                // sets changed. The flag is set but not cleared here, as one flag serves all terms
                // of a chain.
                text += QStringLiteral(" * ") + factor;
            }
            end = next;
        }
        return end;
    }

    void Chains(TTokens& t) {
        // The bodies of this level's CASEs are levels of their own.
        for (size_t i = 0; i < t.size(); ++i) {
            if (!t[i].IsWord(u"CASE")) continue;
            const size_t end = CaseEnd(t, i);
            if (end >= t.size()) return;
            // PrimaryEnd treats CASE ... END as one operand and would pass over the chains inside
            // it, so the body is rewritten beforehand. The recursion takes care of CASEs nested in
            // the body.
            TTokens body(t.begin() + qsizetype(i) + 1, t.begin() + qsizetype(end));
            Chains(body);
            t.erase(t.begin() + qsizetype(i) + 1, t.begin() + qsizetype(end));
            t.insert(t.begin() + qsizetype(i) + 1, body.begin(), body.end());
            i += body.size() + 1;
        }
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i].IsTrivia()) continue;
            // A sign before a term that follows an operand is that operand's operator.
            if ((t[i].IsSymbol(u"-") || t[i].IsSymbol(u"+")) && i > 0) {
                // At the start, after a keyword or after a symbol, as in a = -1, the sign is unary
                // and FactorEnd takes it as part of the term.
                const size_t before = PreviousSignificant(t, i);
                if (before < t.size() && !t[before].IsSymbol(u"(") && !t[before].IsSymbol(u",") &&
                    t[before].kind != TSqlTokenKind::Symbol && !IsKeyword(t[before]))
                    continue;
            }
            bool changed = false;
            QString text;
            size_t end = Term(t, i, text, changed);
            if (end == i) continue;
            // The whole run goes to the callback in one list: a || b || c gives one call with
            // three pieces, not two nested calls. While the list is filled, text still holds only
            // what came before the first ||.
            QStringList pieces; // a run of || operands waiting to be joined
            for (;;) {
                const size_t op = NextSignificant(t, end);
                if (op >= t.size() ||
                    !(t[op].IsSymbol(u"||") || t[op].IsSymbol(u"+") || t[op].IsSymbol(u"-")))
                    break;
                QString right;
                const size_t next = Term(t, op + 1, right, changed);
                if (next == op + 1) break;
                if (t[op].IsSymbol(u"||")) {
                    if (pieces.isEmpty()) pieces << text;
                    pieces << right;
                    changed = true;
                } else {
                    // The operators ||, + and - rank equally in Oracle and group from the left, so
                    // a pending run is joined before a sign applies to it: a || b + c adds c to
                    // the joined text of a and b.
                    if (!pieces.isEmpty()) {
                        text = s_.concatenation(pieces);
                        pieces.clear();
                    }
                    const QChar sign = t[op].text[0];
                    const QString engine = s_.arithmetic(sign, text, right);
                    // A null string from the callback means the plain operator will do, and that
                    // alone does not mark the chain as changed.
                    if (engine.isNull()) {
                        text += QLatin1Char(' ') + sign + QLatin1Char(' ') + right;
                    } else {
                        text = engine;
                        changed = true;
                    }
                }
                end = next;
            }
            if (!pieces.isEmpty()) text = s_.concatenation(pieces);
            // An unchanged chain keeps its original tokens, spacing and comments included.
            // Otherwise end is recomputed from the new token count, because the old index no
            // longer fits the list.
            if (changed) end = i + Replace(t, i, end, text);
            // The loop's increment then lands on the first token after the chain, so its operands
            // are not taken up again as new chains.
            i = end - 1;
        }
    }

    // Held by reference, so the spelling must outlive the rewriter.
    const TOracleExpressions::TSpelling& s_;
};

} // namespace

// Expects an upper-case name; "nvl" is not found.
bool TOracleExpressions::IsKnownFunction(const QString& name) {
    return KnownFunctions().contains(name);
}

// With expressions false only the empty texts are replaced. The function check has to come before
// the rewriting, as the engine's own function names would otherwise be refused as unknown. An
// EDatabaseError can leave the tokens partly changed, so the list should not be used after one.
void TOracleExpressions::Rewrite(TTokens& tokens, const TSpelling& spelling, bool expressions) {
    EmptyTextIsNull(tokens);
    if (!expressions) return;
    CheckFunctions(tokens, spelling);
    TRewriter(spelling).Level(tokens);
}
