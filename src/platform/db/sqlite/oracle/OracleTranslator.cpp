#include "OracleTranslator.h"

#include "OracleFunctions.h"
#include "OracleOuterJoin.h"
#include "platform/db/EDatabaseError.h"

namespace {

using TTokens = std::vector<TSqlToken>;

bool IsName(const TSqlToken& t) {
    return t.Is(TSqlTokenKind::Identifier) || t.Is(TSqlTokenKind::QuotedIdent);
}

// Oracle folds unquoted names to upper case and keeps quoted ones as written.
QString NameOf(const TSqlToken& t) {
    return t.Is(TSqlTokenKind::QuotedIdent) ? t.name : t.text.toUpper();
}

size_t NextSignificant(const TTokens& t, size_t i) {
    while (i < t.size() && t[i].IsTrivia())
        ++i;
    return i;
}

// Significant tokens only, for the short statements that are read word by word.
TTokens Significant(const TTokens& t) {
    TTokens out;
    for (const auto& tk : t)
        if (!tk.IsTrivia()) out.push_back(tk);
    return out;
}

[[noreturn]] void Unsupported(const QString& construct) {
    throw EDatabaseError(
        QStringLiteral("O adaptador Oracle não traduz a construção PL/SQL %1").arg(construct));
}

// Splits at ';' outside parentheses.
std::vector<TTokens> SplitStatements(const TTokens& t, size_t begin) {
    std::vector<TTokens> pieces(1);
    int depth = 0;
    for (size_t i = begin; i < t.size(); ++i) {
        if (t[i].IsSymbol(u"("))
            ++depth;
        else if (t[i].IsSymbol(u")"))
            --depth;
        if (depth == 0 && t[i].IsSymbol(u";"))
            pieces.emplace_back();
        else
            pieces.back().push_back(t[i]);
    }
    return pieces;
}

bool OnlyTrivia(const TTokens& t) {
    return NextSignificant(t, 0) == t.size();
}

// A dotted name: tokens of its parts, and where it ends.
struct TChain {
    std::vector<size_t> parts; // token indices of the names
    size_t end = 0;            // index after the last part
};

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

const char16_t* const kUnsupportedInBlock[] = {
    u"IF",     u"ELSIF",     u"ELSE",   u"LOOP",    u"WHILE",  u"FOR",      u"FORALL",
    u"CASE",   u"EXCEPTION", u"RAISE",  u"RETURN",  u"GOTO",   u"EXIT",     u"CONTINUE",
    u"OPEN",   u"FETCH",     u"CLOSE",  u"EXECUTE", u"COMMIT", u"ROLLBACK", u"SAVEPOINT",
    u"SELECT", u"DECLARE",   u"PRAGMA", u"LOCK",    u"SET",    u"WITH",     u"MERGE",
    u"CREATE", u"ALTER",     u"DROP",   u"TRUNCATE"};

} // namespace

QStringList TOracleTranslator::Translate(const QString& sql) {
    const TTokens tokens = TokenizeSql(sql);
    const size_t first = NextSignificant(tokens, 0);
    if (first == tokens.size()) return {sql};
    const TSqlToken& word = tokens[first];
    if (word.IsWord(u"BEGIN") || word.IsWord(u"DECLARE")) return TranslateBlock(tokens, first);

    // CREATE [TEMP] TRIGGER: the body keeps its semicolons.
    if (word.IsWord(u"CREATE")) {
        const TTokens sig = Significant(tokens);
        for (size_t k = 1; k < sig.size() && k < 4; ++k)
            if (sig[k].IsWord(u"TRIGGER")) return {TranslateStatement(tokens)};
    }

    QStringList out;
    for (const TTokens& piece : SplitStatements(tokens, 0)) {
        if (OnlyTrivia(piece)) continue;
        const TTokens sig = Significant(piece);
        if (sig[0].IsWord(u"SET") && sig.size() > 1 && sig[1].IsWord(u"ROLE")) {
            out << TranslateSetRole(sig);
        } else if ((sig[0].IsWord(u"CREATE") || sig[0].IsWord(u"DROP")) && sig.size() > 1 &&
                   sig[1].IsWord(u"SEQUENCE")) {
            out << TranslateSequenceDdl(sig);
        } else if (sig[0].IsWord(u"CALL")) {
            const size_t at = NextSignificant(piece, 0);
            out << TranslateCall(TTokens(piece.begin() + qsizetype(at) + 1, piece.end()));
        } else {
            out << TranslateStatement(piece);
        }
    }
    if (out.isEmpty()) return {sql};
    return out;
}

QStringList TOracleTranslator::TranslateBlock(const TTokens& tokens, size_t begin) {
    if (tokens[begin].IsWord(u"DECLARE")) Unsupported(QStringLiteral("DECLARE"));
    QStringList out;
    int depth = 0; // open BEGINs
    bool ended = false;
    for (TTokens piece : SplitStatements(tokens, begin)) {
        size_t i = NextSignificant(piece, 0);
        while (i < piece.size() && piece[i].IsWord(u"BEGIN")) {
            ++depth;
            i = NextSignificant(piece, i + 1);
        }
        if (i >= piece.size()) continue;
        if (ended) throw EDatabaseError(QStringLiteral("Texto após o END do bloco PL/SQL"));
        piece.erase(piece.begin(), piece.begin() + qsizetype(i));
        const TSqlToken& word = piece[0];
        if (word.IsWord(u"END")) {
            const TTokens sig = Significant(piece);
            if (sig.size() > 2 || (sig.size() == 2 && !IsName(sig[1])))
                Unsupported(QStringLiteral("END ") + sig[1].text);
            if (--depth == 0) ended = true;
            continue;
        }
        if (depth <= 0) throw EDatabaseError(QStringLiteral("Bloco PL/SQL sem BEGIN"));
        if (word.IsWord(u"NULL") && Significant(piece).size() == 1) continue;
        for (const TSqlToken& tk : piece) {
            if (tk.IsSymbol(u":=")) Unsupported(QStringLiteral("de atribuição (:=)"));
            if (tk.IsSymbol(u"=>")) Unsupported(QStringLiteral("de notação nomeada (=>)"));
        }
        if (word.IsWord(u"INSERT") || word.IsWord(u"UPDATE") || word.IsWord(u"DELETE")) {
            out << TranslateStatement(piece);
            continue;
        }
        for (const char16_t* w : kUnsupportedInBlock)
            if (word.IsWord(w)) Unsupported(word.text.toUpper());
        if (!IsName(word)) Unsupported(word.text);
        out << TranslateCall(piece);
    }
    if (!ended) throw EDatabaseError(QStringLiteral("Bloco PL/SQL sem END"));
    // A block of nothing but NULL still has to be something the engine can run.
    if (out.isEmpty()) out << QStringLiteral("SELECT NULL WHERE 0");
    return out;
}

QString TOracleTranslator::TranslateCall(const TTokens& tokens) {
    const size_t at = NextSignificant(tokens, 0);
    if (at >= tokens.size() || !IsName(tokens[at])) Unsupported(QStringLiteral("vazia"));
    const TChain chain = ReadChain(tokens, at);
    const QString name = JoinedName(tokens, chain, chain.parts.size());
    if (!catalog_.IsFunction(name))
        throw EDatabaseError(
            QStringLiteral("PLS-00201: o identificador '%1' deve ser declarado").arg(name));
    const size_t open = NextSignificant(tokens, chain.end);
    size_t after = open;
    if (open < tokens.size() && tokens[open].IsSymbol(u"(")) {
        int depth = 0;
        for (; after < tokens.size(); ++after) {
            if (tokens[after].IsSymbol(u"("))
                ++depth;
            else if (tokens[after].IsSymbol(u")") && --depth == 0)
                break;
        }
        after = NextSignificant(tokens, after + 1);
    }
    if (after < tokens.size()) Unsupported(tokens[after].text);
    // A procedure runs as a function whose value nobody reads.
    const QString arguments =
        open < tokens.size()
            ? RewriteNames(TTokens(tokens.begin() + qsizetype(open), tokens.end())).trimmed()
            : QStringLiteral("()");
    return QStringLiteral("SELECT ") + QuoteIdentifier(name) + arguments;
}

QString TOracleTranslator::TranslateSetRole(const TTokens& sig) {
    // SET ROLE role [IDENTIFIED BY password]
    if (sig.size() < 3 || !IsName(sig[2]) || sig[2].IsWord(u"NONE") || sig[2].IsWord(u"ALL"))
        Unsupported(QStringLiteral("SET ROLE sem o nome de uma atribuição"));
    const QString role = NameOf(sig[2]);
    QString password = QStringLiteral("NULL");
    size_t next = 3;
    if (sig.size() > 3 && sig[3].IsWord(u"IDENTIFIED")) {
        if (sig.size() < 6 || !sig[4].IsWord(u"BY"))
            throw EDatabaseError(QStringLiteral("ORA-00924: palavra-chave BY não encontrada"));
        const TSqlToken& p = sig[5];
        if (p.Is(TSqlTokenKind::Parameter))
            password = p.text;
        else if (p.Is(TSqlTokenKind::QuotedIdent) || p.Is(TSqlTokenKind::String))
            password = QuoteString(p.name);
        else if (p.Is(TSqlTokenKind::Identifier) || p.Is(TSqlTokenKind::Number))
            password = QuoteString(p.text);
        else
            throw EDatabaseError(QStringLiteral("ORA-00988: senha ausente ou inválida"));
        next = 6;
    }
    if (sig.size() > next) Unsupported(QStringLiteral("SET ROLE com mais de uma atribuição"));
    if (!catalog_.IsFunction(QStringLiteral("SYS.SET_ROLE")))
        throw EDatabaseError(QStringLiteral("ORA-01919: a atribuição '%1' não existe").arg(role));
    return QStringLiteral("SELECT \"SYS.SET_ROLE\"(%1, %2)").arg(QuoteString(role), password);
}

QStringList TOracleTranslator::TranslateSequenceDdl(const TTokens& sig) {
    // CREATE SEQUENCE name [START WITH n] [INCREMENT BY n] [other options, ignored]
    // DROP SEQUENCE name
    size_t i = 2;
    if (i >= sig.size() || !IsName(sig[i]))
        throw EDatabaseError(QStringLiteral("ORA-02277: nome de sequência inválido"));
    const TChain chain = ReadChain(sig, i);
    const QString name = JoinedName(sig, chain, chain.parts.size());
    i = chain.end;
    if (sig[0].IsWord(u"DROP")) {
        if (i < sig.size()) Unsupported(sig[i].text);
        return {QStringLiteral("SELECT ora_drop_sequence(%1)").arg(QuoteString(name))};
    }
    qint64 start = 1, step = 1;
    auto number = [&](size_t at) {
        bool negative = false;
        if (at < sig.size() && (sig[at].IsSymbol(u"-") || sig[at].IsSymbol(u"+"))) {
            negative = sig[at].IsSymbol(u"-");
            ++at;
        }
        bool ok = at < sig.size() && sig[at].Is(TSqlTokenKind::Number);
        const qint64 v = ok ? sig[at].text.toLongLong(&ok) : 0;
        if (!ok) throw EDatabaseError(QStringLiteral("ORA-01722: número inválido"));
        i = at + 1;
        return negative ? -v : v;
    };
    while (i < sig.size()) {
        if (sig[i].IsWord(u"START") && i + 1 < sig.size() && sig[i + 1].IsWord(u"WITH")) {
            start = number(i + 2);
        } else if (sig[i].IsWord(u"INCREMENT") && i + 1 < sig.size() && sig[i + 1].IsWord(u"BY")) {
            step = number(i + 2);
        } else if (sig[i].IsWord(u"MINVALUE") || sig[i].IsWord(u"MAXVALUE") ||
                   sig[i].IsWord(u"CACHE")) {
            number(i + 1);
        } else if (sig[i].Is(TSqlTokenKind::Identifier)) {
            ++i; // NOCACHE, NOCYCLE, ORDER and the like change nothing here
        } else {
            Unsupported(sig[i].text);
        }
    }
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (SEQUENCE_NAME TEXT PRIMARY KEY, "
                       "LAST_NUMBER INTEGER NOT NULL, INCREMENT_BY INTEGER NOT NULL) WITHOUT ROWID")
            .arg(QLatin1String(OracleFunctions::kSequenceTable)),
        QStringLiteral("SELECT ora_create_sequence(%1, %2, %3)")
            .arg(QuoteString(name))
            .arg(start)
            .arg(step)};
}

namespace {

// The suite's server sorts NULL as the largest value: last in ascending order, first in
// descending order, where the engine does the opposite. Every sort item of an ORDER BY (at
// any depth, window orderings included) that does not say where its NULLs go gets the
// server's place.
void SortNullsAsServer(std::vector<TSqlToken>& t) {
    struct TList {
        bool active = false; // inside an ORDER BY list at this depth
        bool any = false;    // the current item has a significant token
        bool nulls = false;  // the current item says NULLS FIRST/LAST
        bool desc = false;
    };
    std::vector<TSqlToken> out;
    out.reserve(t.size() + 8);
    std::vector<TList> lists(1);
    bool changed = false;
    auto endItem = [&](TList& l) {
        if (l.active && l.any && !l.nulls) {
            size_t at = out.size();
            while (at > 0 && out[at - 1].IsTrivia())
                --at;
            const QString where = l.desc ? QStringLiteral("FIRST") : QStringLiteral("LAST");
            out.insert(out.begin() + qsizetype(at),
                       {TSqlToken{TSqlTokenKind::Whitespace, QStringLiteral(" "), 0, {}},
                        TSqlToken{TSqlTokenKind::Identifier, QStringLiteral("NULLS"), 0, {}},
                        TSqlToken{TSqlTokenKind::Whitespace, QStringLiteral(" "), 0, {}},
                        TSqlToken{TSqlTokenKind::Identifier, where, 0, {}}});
            changed = true;
        }
        l.any = l.nulls = l.desc = false;
    };
    static const char16_t* const kEndOfList[] = {u"LIMIT",  u"OFFSET", u"FETCH",     u"FOR",
                                                 u"ROWS",   u"RANGE",  u"GROUPS",    u"UNION",
                                                 u"EXCEPT", u"MINUS",  u"INTERSECT", u"WINDOW"};
    bool afterOrder = false;
    for (const TSqlToken& tk : t) {
        if (tk.IsTrivia()) {
            out.push_back(tk);
            continue;
        }
        TList& list = lists.back();
        const bool orderBy = afterOrder && tk.IsWord(u"BY");
        afterOrder = tk.IsWord(u"ORDER");
        if (tk.IsSymbol(u"(")) {
            if (list.active) list.any = true;
            out.push_back(tk);
            lists.emplace_back();
            continue;
        }
        if (tk.IsSymbol(u")")) {
            endItem(lists.back());
            if (lists.size() > 1) lists.pop_back();
            out.push_back(tk);
            continue;
        }
        if (orderBy) {
            list = TList{};
            list.active = true;
        } else if (list.active) {
            bool ends = tk.IsSymbol(u";");
            for (const char16_t* w : kEndOfList)
                ends = ends || tk.IsWord(w);
            if (ends || tk.IsSymbol(u",")) {
                endItem(list);
                if (ends) list.active = false;
            } else if (tk.IsWord(u"NULLS")) {
                list.nulls = true;
            } else {
                list.desc = tk.IsWord(u"DESC");
                list.any = true;
            }
        }
        out.push_back(tk);
    }
    endItem(lists.back());
    if (changed) t = std::move(out);
}

} // namespace

QString TOracleTranslator::TranslateStatement(const TTokens& input) {
    TTokens tokens = input;
    // DELETE table ... is DELETE FROM table ...
    const size_t first = NextSignificant(tokens, 0);
    if (first < tokens.size() && tokens[first].IsWord(u"DELETE")) {
        const size_t next = NextSignificant(tokens, first + 1);
        if (next < tokens.size() && !tokens[next].IsWord(u"FROM"))
            tokens.insert(tokens.begin() + qsizetype(first) + 1,
                          {TSqlToken{TSqlTokenKind::Whitespace, QStringLiteral(" "), 0, {}},
                           TSqlToken{TSqlTokenKind::Identifier, QStringLiteral("FROM"), 0, {}}});
    }
    if (TOracleOuterJoin::HasMarker(tokens))
        tokens = TokenizeSql(TOracleOuterJoin::Rewrite(tokens));
    SortNullsAsServer(tokens);
    return UpperCaseAliases(RewriteNames(tokens));
}

QString TOracleTranslator::UpperCaseAliases(const QString& sql) {
    TTokens t = TokenizeSql(sql);
    const int n = int(t.size());
    std::vector<int> match(size_t(n), -1), open;
    for (int i = 0; i < n; ++i) {
        if (t[size_t(i)].IsSymbol(u"(")) {
            open.push_back(i);
        } else if (t[size_t(i)].IsSymbol(u")") && !open.empty()) {
            match[size_t(open.back())] = i;
            open.pop_back();
        }
    }
    // Words that end an expression, which are no alias, and words after which a name is
    // part of the expression, not its alias.
    static const char16_t* const kNotAlias[] = {
        u"END",    u"NULL",    u"TRUE",         u"FALSE",        u"ROWID",
        u"ROWNUM", u"SYSDATE", u"CURRENT_DATE", u"CURRENT_TIME", u"CURRENT_TIMESTAMP"};
    static const char16_t* const kNotBeforeAlias[] = {
        u"SELECT", u"DISTINCT", u"ALL",  u"UNIQUE", u"COLLATE", u"ESCAPE", u"AND",
        u"OR",     u"NOT",      u"IS",   u"IN",     u"LIKE",    u"GLOB",   u"BETWEEN",
        u"CASE",   u"WHEN",     u"THEN", u"ELSE",   u"PRIOR"};
    auto isOneOf = [](const TSqlToken& tk, const auto& words) {
        for (const char16_t* w : words)
            if (tk.IsWord(w)) return true;
        return false;
    };
    bool changed = false;
    std::vector<int> item;
    auto finish = [&] {
        if (item.size() >= 2) {
            TSqlToken& last = t[size_t(item.back())];
            const TSqlToken& before = t[size_t(item[item.size() - 2])];
            const bool value =
                before.IsSymbol(u")") || before.Is(TSqlTokenKind::Number) ||
                before.Is(TSqlTokenKind::String) || before.Is(TSqlTokenKind::QuotedIdent) ||
                before.Is(TSqlTokenKind::Parameter) ||
                (before.Is(TSqlTokenKind::Identifier) && !isOneOf(before, kNotBeforeAlias));
            if (last.Is(TSqlTokenKind::Identifier) && !isOneOf(last, kNotAlias) && value) {
                last.text = QuoteIdentifier(last.text.toUpper());
                changed = true;
            }
        }
        item.clear();
    };
    for (int i = 0; i < n; ++i) {
        if (!t[size_t(i)].IsWord(u"SELECT")) continue;
        // The select list: up to FROM, or to the end of its query block.
        for (int j = i + 1; j < n; ++j) {
            const TSqlToken& tk = t[size_t(j)];
            if (tk.IsTrivia()) continue;
            if (tk.IsSymbol(u")") || tk.IsSymbol(u";") || tk.IsWord(u"FROM") ||
                tk.IsWord(u"INTO") || tk.IsWord(u"WHERE") || tk.IsWord(u"UNION") ||
                tk.IsWord(u"INTERSECT") || tk.IsWord(u"EXCEPT") || tk.IsWord(u"GROUP") ||
                tk.IsWord(u"ORDER"))
                break;
            if (tk.IsSymbol(u",")) {
                finish();
                continue;
            }
            // A parenthesised group counts as its closing parenthesis.
            if (tk.IsSymbol(u"(") && match[size_t(j)] > j) j = match[size_t(j)];
            item.push_back(j);
        }
        finish();
    }
    return changed ? JoinTokens(t) : sql;
}

QString TOracleTranslator::RewriteNames(const TTokens& t) {
    const size_t first = NextSignificant(t, 0);
    const bool create = first < t.size() && t[first].IsWord(u"CREATE");
    QString out;
    const TSqlToken* previous = nullptr; // last significant token written
    size_t i = 0;
    while (i < t.size()) {
        const TSqlToken& tk = t[i];
        if (tk.IsTrivia() || !IsName(tk) || (previous && previous->IsSymbol(u"."))) {
            out += tk.text;
            if (!tk.IsTrivia()) previous = &tk;
            ++i;
            continue;
        }
        const TChain chain = ReadChain(t, i);
        const size_t n = chain.parts.size();
        const size_t after = NextSignificant(t, chain.end);
        const bool called = after < t.size() && t[after].IsSymbol(u"(");
        auto tail = [&](size_t from) {
            // The parts after a matched prefix, as written.
            QString s;
            if (from < n)
                for (size_t k = chain.parts[from - 1] + 1; k < chain.end; ++k)
                    s += t[k].text;
            return s;
        };
        auto done = [&](const QString& text) {
            out += text;
            previous = &t[chain.end - 1];
            i = chain.end;
        };

        // seq.NEXTVAL: the next number of a sequence.
        if (n >= 2 && t[chain.parts[n - 1]].IsWord(u"NEXTVAL")) {
            done(QStringLiteral("ora_nextval(%1)").arg(QuoteString(JoinedName(t, chain, n - 1))));
            continue;
        }
        if (n == 1) {
            // Oracle's clock; a name of the engine's own (SQLite's date functions) passes.
            if (tk.IsWord(u"SYSDATE") && !called)
                done(QStringLiteral("SYSDATE()"));
            else if (called && (tk.IsWord(u"UPPER") || tk.IsWord(u"LOWER") || tk.IsWord(u"SUBSTR")))
                done(QStringLiteral("ora_") + tk.text.toLower());
            else if (tk.IsWord(u"MINUS"))
                done(QStringLiteral("EXCEPT"));
            else
                done(tk.text);
            continue;
        }
        bool matched = false;
        for (size_t k = n; k >= 2 && !matched; --k) {
            const QString name = JoinedName(t, chain, k);
            if (catalog_.IsFunction(name)) {
                const bool callsHere = k == n && called;
                done(QuoteIdentifier(name) + (callsHere ? QString() : QStringLiteral("()")) +
                     tail(k));
                matched = true;
            }
        }
        for (size_t k = n; k >= 2 && !matched; --k) {
            const QString name = JoinedName(t, chain, k);
            if (catalog_.IsTable(name)) {
                done(QuoteIdentifier(name) + tail(k));
                matched = true;
            }
        }
        if (matched) continue;
        // CREATE TABLE schema.name: Oracle's schemas are part of the engine's object names.
        if (create && !catalog_.IsDatabase(NameOf(t[chain.parts[0]])) && previous &&
            (previous->IsWord(u"TABLE") || previous->IsWord(u"VIEW") ||
             previous->IsWord(u"INDEX") || previous->IsWord(u"TRIGGER") ||
             previous->IsWord(u"EXISTS"))) {
            done(QuoteIdentifier(JoinedName(t, chain, n)));
            continue;
        }
        QString raw;
        for (size_t k = i; k < chain.end; ++k)
            raw += t[k].text;
        done(raw);
    }
    return out;
}
