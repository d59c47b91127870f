/*
 * Turns conditions marked with (+) into LEFT JOINs by walking the tokens by index and building new
 * text. Level cuts a range into query blocks, Segment rewrites one block, and Emit copies tokens
 * but sends each subquery back to Level, so nested blocks take the same path. All of them share
 * the token list and the table of matching parentheses that the constructor fills. A block with no
 * marker of its own is copied, with only its subqueries processed, and a misuse throws
 * EDatabaseError.
 */
#include "OracleOuterJoin.h"

#include "platform/db/EDatabaseError.h"

#include <QStringList>
#include <algorithm>

namespace {

// A half-open range of token indices: `end` is the first index outside it.
struct TRange {
    int begin;
    int end;
};

// Keeps a reference to the tokens, not a copy, so the vector must outlive the rewriter and stay
// unchanged while it works.
class TRewriter {
public:
    explicit TRewriter(const std::vector<TSqlToken>& tokens) : t_(tokens), n_(int(tokens.size())) {
        // -1 stays for every token except an opening parenthesis that has a partner. Closing and
        // unbalanced parentheses keep it as well, so callers test the entry before they use it as
        // an index.
        match_.assign(size_t(n_), -1);
        std::vector<int> open;
        for (int i = 0; i < n_; ++i) {
            if (t_[size_t(i)].IsSymbol(u"(")) {
                open.push_back(i);
            } else if (t_[size_t(i)].IsSymbol(u")") && !open.empty()) {
                match_[size_t(open.back())] = i;
                open.pop_back();
            }
        }
    }

    // Rewrites the tokens from b up to e. Each side of a set operator has its own FROM and WHERE,
    // so each goes to Segment alone. Step jumps over parentheses, which leaves a UNION inside a
    // subquery to the nested call.
    QString Level(int b, int e) {
        QString out;
        int start = b;
        for (int i = b; i < e; i = Step(i)) {
            const TSqlToken& tk = T(i);
            if (tk.IsWord(u"UNION") || tk.IsWord(u"INTERSECT") || tk.IsWord(u"EXCEPT") ||
                tk.IsWord(u"MINUS") || tk.IsSymbol(u";")) {
                out += Segment(start, i) + tk.text;
                start = i + 1;
            }
        }
        return out + Segment(start, e);
    }

    // Gives the index after the marker that opens at i, or -1. The marker is three symbols that
    // may have blanks or comments between them, so `( + )` counts too. A found end is at least 3,
    // which is why callers can test for > 0.
    int MarkerEnd(int i) const {
        if (i >= n_ || !T(i).IsSymbol(u"(")) return -1;
        const int plus = Next(i + 1, n_);
        if (plus >= n_ || !T(plus).IsSymbol(u"+")) return -1;
        const int close = Next(plus + 1, n_);
        if (close >= n_ || !T(close).IsSymbol(u")")) return -1;
        return close + 1;
    }

private:
    const TSqlToken& T(int i) const { return t_[size_t(i)]; }

    int Next(int i, int e) const {
        while (i < e && T(i).IsTrivia())
            ++i;
        return i;
    }

    // Next index at the same nesting level: a parenthesised group counts as one token.
    int Step(int i) const {
        if (T(i).IsSymbol(u"(") && match_[size_t(i)] > i) return match_[size_t(i)] + 1;
        return i + 1;
    }

    // Only a group whose first significant token is SELECT or WITH is a subquery; other
    // parentheses belong to the expression around them.
    bool IsSubquery(int i) const {
        if (!T(i).IsSymbol(u"(") || match_[size_t(i)] < 0) return false;
        const int first = Next(i + 1, match_[size_t(i)]);
        return first < match_[size_t(i)] &&
               (T(first).IsWord(u"SELECT") || T(first).IsWord(u"WITH"));
    }

    // A range of nothing but trivia shrinks to an empty one, with begin equal to end.
    TRange Trim(int b, int e) const {
        while (b < e && T(b).IsTrivia())
            ++b;
        while (e > b && T(e - 1).IsTrivia())
            --e;
        return {b, e};
    }

    // Brings names to the form in which they are compared: emp and EMP become equal, while a
    // quoted name keeps its case.
    static QString NameOf(const TSqlToken& tk) {
        return tk.Is(TSqlTokenKind::QuotedIdent) ? tk.name : tk.text.toUpper();
    }

    static bool IsName(const TSqlToken& tk) {
        return tk.Is(TSqlTokenKind::Identifier) || tk.Is(TSqlTokenKind::QuotedIdent);
    }

    // The tokens of a range; subqueries rewritten in turn, markers left out on request.
    QString Emit(int b, int e, bool dropMarkers = false) {
        QString out;
        int i = b;
        while (i < e) {
            if (dropMarkers) {
                const int m = MarkerEnd(i);
                if (m > 0) {
                    i = m;
                    continue;
                }
            }
            // The subquery's own markers are turned into joins by Level here, even when
            // dropMarkers is set for the condition around it.
            if (IsSubquery(i) && match_[size_t(i)] < e) {
                out += QLatin1Char('(') + Level(i + 1, match_[size_t(i)]) + QLatin1Char(')');
                i = match_[size_t(i)] + 1;
                continue;
            }
            out += T(i).text;
            ++i;
        }
        return out;
    }

    // Markers of this query block: inside expressions' parentheses but not in subqueries.
    std::vector<int> Markers(int b, int e) const {
        std::vector<int> found;
        int i = b;
        while (i < e) {
            const int m = MarkerEnd(i);
            if (m > 0) {
                found.push_back(i);
                i = m;
            } else if (IsSubquery(i)) {
                i = match_[size_t(i)] + 1;
            } else {
                ++i;
            }
        }
        return found;
    }

    [[noreturn]] static void Fail(const QString& message) { throw EDatabaseError(message); }

    // Names by which the conditions may refer to a FROM item: its alias, or its name and
    // the name's last part.
    QStringList ItemNames(TRange item) const {
        std::vector<int> sig;
        for (int i = item.begin; i < item.end; i = Step(i)) {
            if (T(i).IsTrivia()) continue;
            // Mixing with ANSI joins is refused only here, and this runs only for blocks with
            // markers, so an ordinary JOIN elsewhere passes.
            if (T(i).IsWord(u"JOIN"))
                Fail(QStringLiteral("ORA-25156: a sintaxe de junção antiga (+) não pode ser usada "
                                    "com junções ANSI"));
            sig.push_back(i);
        }
        if (sig.empty()) Fail(QStringLiteral("ORA-00903: nome de tabela inválido"));
        const TSqlToken& last = T(sig.back());
        // A last name with no dot before it is an alias and hides the table's name: `HR.EMP E`
        // answers only to E. Without an alias, `HR.EMP` answers to HR.EMP and to EMP.
        if (sig.size() >= 2 && IsName(last) && !T(sig[sig.size() - 2]).IsSymbol(u"."))
            return {NameOf(last)};
        QString full;
        for (int i : sig)
            full += T(i).IsSymbol(u".") ? QStringLiteral(".") : NameOf(T(i));
        return {full, NameOf(last)};
    }

    // The table a marked column belongs to, as the condition writes it (alias or name).
    QStringList Qualifiers(int marker, int b) const {
        // Walks back from the marker over column, dot, table and perhaps dot and schema, never
        // past b. `HR.EMP.ID(+)` gives HR.EMP and EMP. A column without a qualifier gives an empty
        // list, which Segment refuses.
        int col = marker - 1;
        while (col >= b && T(col).IsTrivia())
            --col;
        if (col < b || !IsName(T(col)))
            Fail(QStringLiteral(
                "ORA-00936: o operador de junção externa (+) deve seguir uma coluna"));
        auto prev = [&](int i) {
            --i;
            while (i >= b && T(i).IsTrivia())
                --i;
            return i;
        };
        const int dot = prev(col);
        if (dot < b || !T(dot).IsSymbol(u".")) return {};
        const int q1 = prev(dot);
        if (q1 < b || !IsName(T(q1))) return {};
        QStringList names{NameOf(T(q1))};
        const int dot2 = prev(q1);
        if (dot2 >= b && T(dot2).IsSymbol(u".")) {
            const int q2 = prev(dot2);
            if (q2 >= b && IsName(T(q2)))
                names.prepend(NameOf(T(q2)) + QLatin1Char('.') + names[0]);
        }
        return names;
    }

    // Rewrites one query block. `SELECT * FROM A, B WHERE A.ID = B.ID(+) AND A.X = 1` becomes FROM
    // A, LEFT JOIN B ON A.ID = B.ID, WHERE A.X = 1. The checks all run before any output is built,
    // so a refused block yields no partial text.
    QString Segment(int b, int e) {
        const std::vector<int> markers = Markers(b, e);
        if (markers.empty()) return Emit(b, e);

        // The clauses are looked for in order at the block's own level; whereEnd stays at e when
        // nothing follows the conditions.
        int from = -1, where = -1, whereEnd = e;
        for (int i = b; i < e; i = Step(i)) {
            const TSqlToken& tk = T(i);
            if (from < 0 && tk.IsWord(u"FROM"))
                from = i;
            else if (from >= 0 && where < 0 && tk.IsWord(u"WHERE"))
                where = i;
            else if (where >= 0 && whereEnd == e &&
                     (tk.IsWord(u"GROUP") || tk.IsWord(u"ORDER") || tk.IsWord(u"HAVING") ||
                      tk.IsWord(u"CONNECT") || tk.IsWord(u"START") || tk.IsWord(u"WINDOW") ||
                      tk.IsWord(u"FETCH") || tk.IsWord(u"LIMIT") || tk.IsWord(u"FOR")))
                whereEnd = i;
        }
        if (from < 0 || where < 0)
            Fail(QStringLiteral("ORA-00920: o operador de junção externa (+) só é aceito na "
                                "cláusula WHERE de uma consulta"));
        // Markers also finds those in the select list or in ORDER BY, which have no join to become
        // and are refused here.
        for (int m : markers)
            if (m < where || m >= whereEnd)
                Fail(QStringLiteral("ORA-00920: o operador de junção externa (+) só é aceito na "
                                    "cláusula WHERE de uma consulta"));

        // FROM items.
        std::vector<TRange> items;
        std::vector<QStringList> names;
        int start = from + 1;
        // The loop includes i == where so that the last item, which no comma follows, is closed as
        // well. Commas inside parentheses are stepped over with their group.
        for (int i = from + 1; i <= where; i = i < where ? Step(i) : i + 1) {
            if (i == where || T(i).IsSymbol(u",")) {
                items.push_back(Trim(start, i));
                names.push_back(ItemNames(items.back()));
                start = i + 1;
            }
        }

        // WHERE conditions joined by AND (an AND that belongs to BETWEEN does not split).
        std::vector<TRange> conditions;
        start = where + 1;
        bool between = false;
        for (int i = where + 1; i <= whereEnd; i = i < whereEnd ? Step(i) : i + 1) {
            if (i < whereEnd && T(i).IsWord(u"OR"))
                Fail(QStringLiteral("ORA-01719: o operador de junção externa (+) não é permitido "
                                    "no operando de OR ou IN"));
            if (i < whereEnd && T(i).IsWord(u"BETWEEN")) between = true;
            if (i == whereEnd || T(i).IsWord(u"AND")) {
                // In `X BETWEEN 1 AND 5 AND Y = 2` the first AND only clears the flag and the
                // second one splits.
                if (i < whereEnd && between) {
                    between = false;
                    continue;
                }
                conditions.push_back(Trim(start, i));
                start = i + 1;
            }
        }

        // Each marked condition goes to the ON clause of the one table it marks.
        std::vector<std::vector<TRange>> on(items.size());
        std::vector<TRange> rest;
        for (const TRange& c : conditions) {
            int owner = -1;
            // All markers of one condition must lead to the same FROM item: `A.X(+) = B.X(+)`
            // names two and is refused.
            for (int m : markers) {
                if (m < c.begin || m >= c.end) continue;
                const QStringList q = Qualifiers(m, c.begin);
                if (q.isEmpty())
                    Fail(QStringLiteral("O operador de junção externa (+) exige a coluna "
                                        "qualificada pelo nome ou apelido da tabela"));
                int item = -1;
                // The first item that answers to one of the names wins.
                for (size_t k = 0; k < items.size() && item < 0; ++k)
                    for (const QString& name : q)
                        if (names[k].contains(name)) item = int(k);
                if (item < 0)
                    Fail(QStringLiteral("ORA-00904: \"%1\": identificador inválido").arg(q.last()));
                if (owner >= 0 && owner != item)
                    Fail(QStringLiteral("ORA-01468: um predicado pode referenciar apenas uma "
                                        "tabela com junção externa"));
                owner = item;
            }
            // An unmarked condition stays in WHERE even if it names an outer table, so it filters
            // after the join, rows filled with NULLs included.
            if (owner >= 0)
                on[size_t(owner)].push_back(c);
            else
                rest.push_back(c);
        }
        // At least one item must stay unmarked to head the FROM list. With `A.X(+) = B.X AND
        // B.Y(+) = A.Y` both are marked and none is left.
        if (std::all_of(on.begin(), on.end(), [](const auto& v) { return !v.empty(); }))
            Fail(QStringLiteral(
                "ORA-01416: duas tabelas não podem ter junção externa uma com a outra"));

        QString out = Emit(b, from + 1) + QLatin1Char(' ');
        QStringList inner;
        // Unmarked items keep their commas and their order and come before the joins.
        for (size_t k = 0; k < items.size(); ++k)
            if (on[k].empty()) inner << Emit(items[k].begin, items[k].end);
        out += inner.join(QStringLiteral(", "));
        for (size_t k = 0; k < items.size(); ++k) {
            if (on[k].empty()) continue;
            QStringList conds;
            for (const TRange& c : on[k])
                conds << Emit(c.begin, c.end, true);
            out += QStringLiteral("\n LEFT JOIN ") + Emit(items[k].begin, items[k].end) +
                   QStringLiteral(" ON ") + conds.join(QStringLiteral(" AND "));
        }
        // When every condition has moved to an ON clause there is no WHERE to write.
        if (!rest.empty()) {
            QStringList conds;
            for (const TRange& c : rest)
                conds << Emit(c.begin, c.end);
            out += QStringLiteral("\nWHERE ") + conds.join(QStringLiteral(" AND "));
        }
        // Copying resumes right after the last condition, not at whereEnd, so the blanks or
        // comments before GROUP or ORDER are kept and the words do not run together.
        const TRange whereRange = Trim(where + 1, whereEnd);
        return out + Emit(whereRange.end, e);
    }

    const std::vector<TSqlToken>& t_;
    int n_;
    std::vector<int> match_;
};

} // namespace

// Tries each index, so a marker deep inside a subquery counts too.
bool TOracleOuterJoin::HasMarker(const std::vector<TSqlToken>& tokens) {
    TRewriter r(tokens);
    for (int i = 0; i < int(tokens.size()); ++i)
        if (r.MarkerEnd(i) > 0) return true;
    return false;
}

QString TOracleOuterJoin::Rewrite(const std::vector<TSqlToken>& tokens) {
    TRewriter r(tokens);
    return r.Level(0, int(tokens.size()));
}
