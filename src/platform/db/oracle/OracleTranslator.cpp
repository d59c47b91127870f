/*
 * Translates one Oracle statement or PL/SQL block into statements the engine can run. Translate
 * refreshes the catalog, then chooses a path: block, trigger, SET ROLE, sequence DDL, CALL or
 * plain statement. A plain statement goes through outer joins, expressions, Adjust, names and
 * aliases in that order, each step reading what the one before it left. Names are looked up in
 * catalog_, and the engine's own spelling comes in through calls such as Clock, TableName,
 * NextValue and QuoteIdentifier. A construct it refuses ends in an EDatabaseError.
 */
#include "OracleTranslator.h"

#include "OracleExpressions.h"
#include "OracleOuterJoin.h"
#include "platform/db/EDatabaseError.h"

#include <QSet>

#include <algorithm>
#include <unordered_map>

using namespace OracleTokens;

namespace {

// Splits at ';' outside parentheses.
std::vector<TTokens> SplitStatements(const TTokens& t, size_t begin) {
    // There is at least one piece from the start, and a closing ';' adds an empty one after it, so
    // callers must expect pieces with nothing in them. The ';' itself is not kept.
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

// Words that TranslateBlock would otherwise take for the name of a procedure to call. They are
// compared only with the first word of a statement, so a CASE inside an UPDATE is not affected.
const char16_t* const kUnsupportedInBlock[] = {
    u"IF",     u"ELSIF",     u"ELSE",   u"LOOP",    u"WHILE",  u"FOR",      u"FORALL",
    u"CASE",   u"EXCEPTION", u"RAISE",  u"RETURN",  u"GOTO",   u"EXIT",     u"CONTINUE",
    u"OPEN",   u"FETCH",     u"CLOSE",  u"EXECUTE", u"COMMIT", u"ROLLBACK", u"SAVEPOINT",
    u"SELECT", u"DECLARE",   u"PRAGMA", u"LOCK",    u"SET",    u"WITH",     u"MERGE",
    u"CREATE", u"ALTER",     u"DROP",   u"TRUNCATE"};

} // namespace

// Always throws, which is why callers go on without a return after it and may rely on the
// condition they have just checked.
void TOracleTranslator::Unsupported(const QString& construct) {
    throw EDatabaseError(
        QStringLiteral("O adaptador Oracle não traduz a construção PL/SQL %1").arg(construct));
}

std::vector<TOracleStatement> TOracleTranslator::Translate(const QString& sql) {
    // The lookups further down read the catalog, so it is refreshed before any name is translated.
    catalog_.Refresh();
    const TTokens tokens = TokenizeSql(sql);
    const size_t first = NextSignificant(tokens, 0);
    // A text of only blanks and comments goes back as it came.
    if (first == tokens.size()) return {{sql, {}}};
    const TSqlToken& word = tokens[first];
    if (word.IsWord(u"BEGIN") || word.IsWord(u"DECLARE")) return TranslateBlock(tokens, first);

    // CREATE [TEMP] TRIGGER: the body keeps its semicolons.
    if (word.IsWord(u"CREATE")) {
        const TTokens sig = Significant(tokens);
        // Looking at the second to fourth words covers both CREATE TRIGGER and CREATE OR REPLACE
        // TRIGGER. Returning here keeps the text away from the split at ';', which would cut the
        // body apart.
        for (size_t k = 1; k < sig.size() && k < 4; ++k)
            if (sig[k].IsWord(u"TRIGGER")) return {{TranslateStatement(tokens), {}}};
    }

    std::vector<TOracleStatement> out;
    // Every statement numbers its hidden values from here.
    const int nextParameter = HighestParameter(tokens) + 1;
    // One statement per text, as Oracle takes it: a second one after a ';' would run
    // unseen by whoever checked the first.
    std::vector<TTokens> pieces = SplitStatements(tokens, 0);
    // Empty pieces go before the count, so a single statement with a closing ';' is accepted. It
    // also guarantees that sig[0] exists in the loop below.
    std::erase_if(pieces, OnlyTrivia);
    if (pieces.size() > 1)
        throw EDatabaseError(QStringLiteral("ORA-00933: comando SQL não encerrado adequadamente"));
    for (const TTokens& piece : pieces) {
        const TTokens sig = Significant(piece);
        if (sig[0].IsWord(u"SET") && sig.size() > 1 && sig[1].IsWord(u"ROLE")) {
            out.push_back(TranslateSetRole(sig, nextParameter));
        } else if ((sig[0].IsWord(u"CREATE") || sig[0].IsWord(u"DROP")) && sig.size() > 1 &&
                   sig[1].IsWord(u"SEQUENCE")) {
            for (TOracleStatement& s : SequenceDdl(sig))
                out.push_back(std::move(s));
        } else if (sig[0].IsWord(u"CALL")) {
            // The word CALL is cut off because TranslateCall expects the procedure's name first.
            const size_t at = NextSignificant(piece, 0);
            out.push_back(
                {TranslateCall(TTokens(piece.begin() + qsizetype(at) + 1, piece.end())), {}});
        } else {
            out.push_back({TranslateStatement(piece), {}});
        }
    }
    // Reached when the text holds nothing but semicolons, blanks and comments.
    if (out.empty()) return {{sql, {}}};
    return out;
}

// Runs through a block piece by piece and flattens nested blocks into one list. `BEGIN P(1); NULL;
// UPDATE T SET X = 1; END;` gives two statements: a SELECT that calls P and the UPDATE. The block
// has to be closed by as many ENDs as it has BEGINs.
std::vector<TOracleStatement> TOracleTranslator::TranslateBlock(const TTokens& tokens,
                                                                size_t begin) {
    if (tokens[begin].IsWord(u"DECLARE")) Unsupported(QStringLiteral("DECLARE"));
    std::vector<TOracleStatement> out;
    int depth = 0; // open BEGINs
    bool ended = false;
    for (TTokens piece : SplitStatements(tokens, begin)) {
        size_t i = NextSignificant(piece, 0);
        // BEGIN has no ';' of its own, so it stands at the front of the piece with the first
        // statement; nested blocks can put several there.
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
            // END may carry one name and nothing more.
            if (sig.size() > 2 || (sig.size() == 2 && !IsName(sig[1])))
                Unsupported(QStringLiteral("END ") + sig[1].text);
            // Only the END of the outermost BEGIN finishes the block; after it a piece may hold
            // only trivia.
            if (--depth == 0) ended = true;
            continue;
        }
        if (depth <= 0) throw EDatabaseError(QStringLiteral("Bloco PL/SQL sem BEGIN"));
        if (word.IsWord(u"NULL") && Significant(piece).size() == 1) continue;
        // Both symbols can stand anywhere in a statement, so every token is checked, and before
        // the statement is sorted by its first word.
        for (const TSqlToken& tk : piece) {
            if (tk.IsSymbol(u":=")) Unsupported(QStringLiteral("de atribuição (:=)"));
            if (tk.IsSymbol(u"=>")) Unsupported(QStringLiteral("de notação nomeada (=>)"));
        }
        if (word.IsWord(u"INSERT") || word.IsWord(u"UPDATE") || word.IsWord(u"DELETE")) {
            out.push_back({TranslateStatement(piece), {}});
            continue;
        }
        for (const char16_t* w : kUnsupportedInBlock)
            if (word.IsWord(w)) Unsupported(word.text.toUpper());
        if (!IsName(word)) Unsupported(word.text);
        out.push_back({TranslateCall(piece), {}});
    }
    if (!ended) throw EDatabaseError(QStringLiteral("Bloco PL/SQL sem END"));
    // A block of nothing but NULL still has to be something the engine can run.
    if (out.empty()) out.push_back({NothingStatement(), {}});
    return out;
}

// Turns a call into a SELECT of the routine: `HR.P(10)` becomes SELECT, the engine's name for
// HR.P, and `(10)`. A name the catalog does not know as a routine is refused with PLS-00201.
QString TOracleTranslator::TranslateCall(const TTokens& tokens) {
    const size_t at = NextSignificant(tokens, 0);
    if (at >= tokens.size() || !IsName(tokens[at])) Unsupported(QStringLiteral("vazia"));
    const TChain chain = ReadChain(tokens, at);
    const QString name = JoinedName(tokens, chain, chain.parts.size());
    if (!catalog_.IsRoutine(name))
        throw EDatabaseError(
            QStringLiteral("PLS-00201: o identificador '%1' deve ser declarado").arg(name));
    const size_t open = NextSignificant(tokens, chain.end);
    size_t after = open;
    // Follows the parentheses to the one that closes the call, so that `after` stands on the first
    // significant token behind it. Whatever stands there is refused below. Without parentheses
    // that token is the one right after the name.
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
    QString arguments = QStringLiteral("()");
    // The arguments take the same steps as a plain statement, except for the aliases. The
    // routine's name is kept out of them, as RoutineName already gives it in the engine's form.
    if (open < tokens.size()) {
        TTokens rest(tokens.begin() + qsizetype(open), tokens.end());
        RewriteExpressions(rest, true);
        Adjust(rest);
        arguments = RewriteNames(rest).trimmed();
    }
    return QStringLiteral("SELECT ") + RoutineName(name) + arguments;
}

// sig has no trivia, so positions are fixed: the role is at 2, IDENTIFIED at 3, BY at 4 and the
// password at 5.
TOracleStatement TOracleTranslator::TranslateSetRole(const TTokens& sig, int nextParameter) {
    // SET ROLE role [IDENTIFIED BY password]
    if (sig.size() < 3 || !IsName(sig[2]) || sig[2].IsWord(u"NONE") || sig[2].IsWord(u"ALL"))
        Unsupported(QStringLiteral("SET ROLE sem o nome de uma atribuição"));
    const QString role = NameOf(sig[2]);
    // Stays null without IDENTIFIED BY; otherwise it points into sig and is valid only as long as
    // sig is.
    const TSqlToken* password = nullptr;
    size_t next = 3;
    if (sig.size() > 3 && sig[3].IsWord(u"IDENTIFIED")) {
        if (sig.size() < 6 || !sig[4].IsWord(u"BY"))
            throw EDatabaseError(QStringLiteral("ORA-00924: palavra-chave BY não encontrada"));
        password = &sig[5];
        if (!password->Is(TSqlTokenKind::Parameter) && !password->Is(TSqlTokenKind::QuotedIdent) &&
            !password->Is(TSqlTokenKind::String) && !password->Is(TSqlTokenKind::Identifier) &&
            !password->Is(TSqlTokenKind::Number))
            throw EDatabaseError(QStringLiteral("ORA-00988: senha ausente ou inválida"));
        next = 6;
    }
    // `next` is the number of tokens understood so far, 3 or 6, so anything beyond it is a further
    // role or clause.
    if (sig.size() > next) Unsupported(QStringLiteral("SET ROLE com mais de uma atribuição"));
    return SetRole(role, password, nextParameter);
}

// Takes a copy because the steps below insert and replace tokens. Their order matters: each one
// reads the form the previous one leaves.
QString TOracleTranslator::TranslateStatement(const TTokens& input) {
    TTokens tokens = input;
    // DELETE table ... is DELETE FROM table ...
    const size_t first = NextSignificant(tokens, 0);
    if (first < tokens.size() && tokens[first].IsWord(u"DELETE")) {
        const size_t next = NextSignificant(tokens, first + 1);
        // The blank and FROM go right behind DELETE, and the whitespace that was already there
        // then parts FROM from the table.
        if (next < tokens.size() && !tokens[next].IsWord(u"FROM"))
            tokens.insert(tokens.begin() + qsizetype(first) + 1,
                          {Blank(), Word(QStringLiteral("FROM"))});
    }
    // The rewriter gives back text, so it is read into tokens again. This comes before the
    // expressions, where a + is an operator and no longer part of a marker.
    if (TOracleOuterJoin::HasMarker(tokens))
        tokens = TokenizeSql(TOracleOuterJoin::Rewrite(tokens));
    // The first word is looked up again, since the list may have been replaced since `first` was
    // found.
    const size_t head = NextSignificant(tokens, 0);
    const bool ddl =
        head < tokens.size() && (tokens[head].IsWord(u"CREATE") || tokens[head].IsWord(u"ALTER") ||
                                 tokens[head].IsWord(u"DROP") || tokens[head].IsWord(u"COMMENT") ||
                                 tokens[head].IsWord(u"GRANT") || tokens[head].IsWord(u"REVOKE") ||
                                 tokens[head].IsWord(u"TRUNCATE"));
    RewriteExpressions(tokens, !ddl);
    Adjust(tokens);
    // Aliases come last because they are found in the finished text, with the names already in the
    // engine's form.
    return UpperCaseAliases(RewriteNames(tokens));
}

// Connects the common rewriter to the engine: it calls back with the operands as text and gets the
// engine's wording for them. `expressions` is false for DDL.
void TOracleTranslator::RewriteExpressions(TTokens& tokens, bool expressions) {
    TOracleExpressions::TSpelling spelling;
    spelling.concatenation = [this](const QStringList& o) { return Concatenation(o); };
    spelling.arithmetic = [this](QChar op, const QString& l, const QString& r) {
        return Arithmetic(op, l, r);
    };
    spelling.division = [this](const QString& l, const QString& r) { return Division(l, r); };
    spelling.layerFunction = [this](const QString& name) { return LayerFunction(name); };
    TOracleExpressions::Rewrite(tokens, spelling, expressions);
}

// Makes result columns come out in upper case, as Oracle names them. One pass collects the aliases
// and bare columns of each select list, a second finds the places that read such columns from a
// subquery, and only then are tokens changed. On an engine that folds to lower case, `SELECT A.ID,
// SUM(X) total` gets ID as a quoted alias after A.ID, and total becomes a quoted TOTAL.
QString TOracleTranslator::UpperCaseAliases(const QString& sql) const {
    // Only select lists name columns: a statement without one is read no further.
    if (!sql.contains(QLatin1String("SELECT"), Qt::CaseInsensitive)) return sql;
    TTokens t = TokenizeSql(sql);
    const int n = int(t.size());
    // Holds the closing index for each opening parenthesis and -1 for every other token.
    std::vector<int> match(size_t(n), -1), open;
    for (int i = 0; i < n; ++i) {
        if (t[size_t(i)].IsSymbol(u"(")) {
            open.push_back(i);
        } else if (t[size_t(i)].IsSymbol(u")") && !open.empty()) {
            match[size_t(open.back())] = i;
            open.pop_back();
        }
    }
    // Gives n when only trivia is left; its counterpart below gives -1, so both results are tested
    // before use.
    auto next = [&](int i) {
        while (i < n && t[size_t(i)].IsTrivia())
            ++i;
        return i;
    };
    auto previous = [&](int i) {
        while (--i >= 0 && t[size_t(i)].IsTrivia()) {
        }
        return i;
    };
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
    // When the engine does not fold names to lower case, only aliases are quoted; bare columns,
    // references to subqueries and ORDER BY are left as they are.
    const bool bare = FoldsToLowerCase();
    // What each select list names, by the index of its SELECT; the tokens to name in upper
    // case (an alias) and the bare columns to give an upper-case name.
    std::unordered_map<int, QSet<QString>> columnsOf;
    std::vector<int> aliases, bareColumns;
    std::vector<int> item;
    // Points into columnsOf, as the pointers in byName do later. That holds while entries are
    // added because std::unordered_map does not move its elements.
    QSet<QString>* columns = nullptr;
    // A bare column (a name, or names joined by dots): Oracle names it in upper case too.
    auto bareColumn = [&]() -> int {
        size_t b = 0;
        while (b < item.size() && isOneOf(t[size_t(item[b])], kNotBeforeAlias))
            ++b;
        // Names joined by dots make an odd number of tokens: `DISTINCT T.ID` skips one word and
        // leaves three. An even number or an empty item cannot be a bare column.
        if (b >= item.size() || (item.size() - b) % 2 == 0) return -1;
        for (size_t k = b; k < item.size(); ++k) {
            const TSqlToken& tk = t[size_t(item[k])];
            if ((k - b) % 2 == 0 ? !IsName(tk) : !tk.IsSymbol(u".")) return -1;
        }
        const TSqlToken& last = t[size_t(item.back())];
        // A quoted last part already fixes its own name, and words such as SYSDATE or NULL are
        // values, not columns.
        if (!last.Is(TSqlTokenKind::Identifier) || isOneOf(last, kNotAlias)) return -1;
        return item.back();
    };
    // Closes the current item of the select list, sorting it as a bare column, an expression with
    // an alias or a single quoted name, and empties `item` for the next one.
    auto finish = [&] {
        if (const int column = bare ? bareColumn() : -1; column >= 0) {
            bareColumns.push_back(column);
            columns->insert(t[size_t(column)].text.toUpper());
        } else if (item.size() >= 2) {
            const TSqlToken& last = t[size_t(item.back())];
            const TSqlToken& before = t[size_t(item[item.size() - 2])];
            // The last name is an alias only if what stands before it can end an expression. In `X
            // + 1 n` that is a number; in `A AND b` it is AND, so b stays part of the expression.
            // The word AS passes as well.
            const bool value =
                before.IsSymbol(u")") || before.Is(TSqlTokenKind::Number) ||
                before.Is(TSqlTokenKind::String) || before.Is(TSqlTokenKind::QuotedIdent) ||
                before.Is(TSqlTokenKind::Parameter) ||
                (before.Is(TSqlTokenKind::Identifier) && !isOneOf(before, kNotBeforeAlias));
            if (last.Is(TSqlTokenKind::Identifier) && !isOneOf(last, kNotAlias) && value) {
                aliases.push_back(item.back());
                columns->insert(last.text.toUpper());
            }
        } else if (item.size() == 1 && t[size_t(item[0])].Is(TSqlTokenKind::QuotedIdent)) {
            // A quoted column needs no change, but an outer block may still read it by this name.
            columns->insert(t[size_t(item[0])].name);
        }
        item.clear();
    };
    // Visits each SELECT in the text, nested ones too, so every select list gets its own set of
    // names.
    for (int i = 0; i < n; ++i) {
        if (!t[size_t(i)].IsWord(u"SELECT")) continue;
        columns = &columnsOf[i];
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
    QSet<QString> named; // every upper-case name given
    for (const auto& [select, names] : columnsOf)
        named.unite(names);
    // The columns of a subquery in a FROM list carry those upper-case names, so a query
    // block that reads them by a name without quotes (folded to lower case by the engine)
    // must read them quoted: `(SELECT ... x ATIVO FROM ...) T WHERE ATIVO = 1`, `T.ATIVO`.
    std::vector<int> references;
    // Gives the index of the subquery's SELECT, which is its key in columnsOf, or -1 for any other
    // group.
    auto subqueryAt = [&](int open) {
        const int first = next(open + 1);
        return first < n && t[size_t(first)].IsWord(u"SELECT") ? first : -1;
    };
    for (int i = 0; bare && i < n; ++i) {
        if (!t[size_t(i)].IsWord(u"SELECT")) continue;
        // The query block: to the parenthesis that closes it, or a set operator beside it.
        int end = i + 1;
        for (; end < n; ++end) {
            const TSqlToken& tk = t[size_t(end)];
            if (tk.IsSymbol(u"(") && match[size_t(end)] > end) {
                end = match[size_t(end)];
                continue;
            }
            if (tk.IsSymbol(u")") || tk.IsSymbol(u";") || tk.IsWord(u"UNION") ||
                tk.IsWord(u"INTERSECT") || tk.IsWord(u"EXCEPT") || tk.IsWord(u"MINUS"))
                break;
        }
        // Its subqueries in the FROM list and what they are called.
        QSet<QString> derived;
        std::unordered_map<QString, const QSet<QString>*> byName;
        std::vector<int> names;      // tokens naming a subquery
        std::vector<int> subqueries; // where each of those subqueries opens
        // Groups are jumped over whole, so only this block's own FROM turns the flag on, and the
        // next clause turns it off.
        bool inFrom = false;
        for (int j = i + 1; j < end; ++j) {
            const TSqlToken& tk = t[size_t(j)];
            if (tk.IsWord(u"FROM")) inFrom = true;
            if (tk.IsWord(u"WHERE") || tk.IsWord(u"GROUP") || tk.IsWord(u"ORDER") ||
                tk.IsWord(u"HAVING"))
                inFrom = false;
            if (!tk.IsSymbol(u"(") || match[size_t(j)] < j) continue;
            const int select = subqueryAt(j);
            const int close = match[size_t(j)];
            if (inFrom && select >= 0) subqueries.push_back(j);
            // The scan goes on behind the subquery, whose inner FROM and WHERE would otherwise
            // disturb inFrom.
            j = close;
            if (!inFrom || select < 0) continue;
            const QSet<QString>& outputs = columnsOf[select];
            derived.unite(outputs);
            const int alias = next(close + 1);
            // The alias may be missing, and then the next word can already be the next clause:
            // `(SELECT ...) WHERE`.
            if (alias < end && t[size_t(alias)].Is(TSqlTokenKind::Identifier) &&
                !t[size_t(alias)].IsWord(u"WHERE") && !t[size_t(alias)].IsWord(u"GROUP") &&
                !t[size_t(alias)].IsWord(u"ORDER") && !t[size_t(alias)].IsWord(u"HAVING")) {
                byName[t[size_t(alias)].text.toUpper()] = &outputs;
                names.push_back(alias);
            }
        }
        // Without named columns from a subquery there is nothing to refer to.
        if (derived.isEmpty()) continue;
        // A bare name in this block's own clauses; a qualified one in its subqueries too
        // (a correlated subquery), where bare names are the subquery's own columns.
        // A subquery that names a table as one of these is left alone (its own table).
        int nestedEnd = -1;
        QSet<QString> shadowed;
        for (int j = i + 1; j < end; ++j) {
            const TSqlToken& tk = t[size_t(j)];
            if (std::find(subqueries.begin(), subqueries.end(), j) != subqueries.end()) {
                j = match[size_t(j)]; // a subquery of the FROM list sees none of its siblings
                continue;
            }
            if (j > nestedEnd && tk.IsSymbol(u"(") && match[size_t(j)] > j && subqueryAt(j) >= 0) {
                nestedEnd = match[size_t(j)];
                shadowed.clear();
                for (int k = j + 1; k < nestedEnd; ++k) {
                    // Collects each identifier that follows a name or a closing parenthesis, which
                    // takes in tables after FROM and aliases as in `EMP T`. A word too many here
                    // only leaves more references unquoted.
                    const int before = previous(k);
                    if (t[size_t(k)].Is(TSqlTokenKind::Identifier) && before > j &&
                        (IsName(t[size_t(before)]) || t[size_t(before)].IsSymbol(u")")))
                        shadowed.insert(t[size_t(k)].text.toUpper());
                }
            }
            if (!tk.Is(TSqlTokenKind::Identifier) ||
                std::find(names.begin(), names.end(), j) != names.end())
                continue;
            const QString name = tk.text.toUpper();
            const int before = previous(j), after = next(j + 1);
            // Before a parenthesis the name is a function, and before a dot it is a qualifier;
            // neither is a column.
            if (after < n && (t[size_t(after)].IsSymbol(u"(") || t[size_t(after)].IsSymbol(u".")))
                continue;
            if (before >= 0 && t[size_t(before)].IsSymbol(u".")) {
                const int owner = previous(before);
                const QString ownerName =
                    owner >= 0 && t[size_t(owner)].Is(TSqlTokenKind::Identifier)
                        ? t[size_t(owner)].text.toUpper()
                        : QString();
                const auto it = j < nestedEnd && shadowed.contains(ownerName)
                                    ? byName.end()
                                    : byName.find(ownerName);
                // `T.ATIVO` is quoted only when T is one of the subqueries and ATIVO one of the
                // columns that very subquery names.
                if (it != byName.end() && it->second->contains(name)) references.push_back(j);
            } else if (j > nestedEnd && derived.contains(name)) {
                references.push_back(j);
            }
        }
    }
    bool changed = false;
    // Replaces the token in place, so other indices stay valid. A second call for the same index
    // does nothing, as the token is by then a QuotedIdent.
    auto quote = [&](int i) {
        TSqlToken& tk = t[size_t(i)];
        if (!tk.Is(TSqlTokenKind::Identifier)) return;
        changed = true;
        tk.name = tk.text.toUpper();
        tk.text = QuoteIdentifier(tk.name);
        tk.kind = TSqlTokenKind::QuotedIdent;
    };
    // References are quoted before the bare columns are named. In `SELECT T.ATIVO FROM (...) T`
    // the column is in both lists; once quoted it has its upper-case name and gets no extra alias.
    for (int i : references)
        quote(i);
    for (int i : aliases)
        quote(i);
    for (int i : bareColumns) {
        TSqlToken& column = t[size_t(i)];
        if (!column.Is(TSqlTokenKind::Identifier)) continue;
        // The alias is added to the column's own text instead of as new tokens, which would shift
        // the indices.
        column.text += QStringLiteral(" AS ") + QuoteIdentifier(column.text.toUpper());
        changed = true;
    }
    if (bare && !named.isEmpty()) {
        // ORDER BY n, where n names a column of a select list: Oracle takes the column.
        bool order = false, inList = false;
        int depth = 0, listDepth = 0;
        for (int i = 0; i < n; ++i) {
            TSqlToken& tk = t[size_t(i)];
            if (tk.IsTrivia()) continue;
            if (tk.IsSymbol(u"(")) ++depth;
            // Closing the parenthesis around an ORDER BY ends its list, as in `OVER (ORDER BY X)`,
            // where the depth falls from 1 to 0.
            if (tk.IsSymbol(u")") && --depth < listDepth) inList = false;
            if (inList && depth == listDepth &&
                (tk.IsSymbol(u";") || tk.IsWord(u"FETCH") || tk.IsWord(u"LIMIT") ||
                 tk.IsWord(u"OFFSET") || tk.IsWord(u"FOR") || tk.IsWord(u"UNION")))
                inList = false;
            if (order && tk.IsWord(u"BY")) {
                inList = true;
                listDepth = depth;
            } else if (inList && tk.Is(TSqlTokenKind::Identifier) &&
                       named.contains(tk.text.toUpper())) {
                const int before = previous(i), after = next(i + 1);
                // As part of a dotted name or as a function the word does not stand for the result
                // column.
                const bool part = (before >= 0 && t[size_t(before)].IsSymbol(u".")) ||
                                  (after < n && (t[size_t(after)].IsSymbol(u".") ||
                                                 t[size_t(after)].IsSymbol(u"(")));
                if (!part) quote(i);
            }
            // Trivia never gets here, so ORDER and BY are paired even with a comment between them.
            order = tk.IsWord(u"ORDER");
        }
    }
    // The text is put together again only after a change; otherwise it goes back exactly as it
    // came in.
    return changed ? JoinTokens(t) : sql;
}

// Copies the tokens and replaces each dotted name that is a sequence's number, function, table or
// routine. The longest prefix is tried first: for `HR.EMP.ID` first all three parts, then
// `HR.EMP`. What is not recognised stays as written.
QString TOracleTranslator::RewriteNames(const TTokens& t) {
    const size_t first = NextSignificant(t, 0);
    const bool create = first < t.size() && t[first].IsWord(u"CREATE");
    QString out;
    const TSqlToken* previous = nullptr; // last significant token written
    size_t i = 0;
    while (i < t.size()) {
        const TSqlToken& tk = t[i];
        // A name behind a dot that is reached here follows something that is no chain, such as a
        // closing parenthesis, so it is a field and not looked up.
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
        // Gives the text behind the first `from` parts, with its dot: for `HR.EMP.ID` and 2 that
        // is `.ID`. `from` must be at least 1.
        auto tail = [&](size_t from) {
            // The parts after a matched prefix, as written.
            QString s;
            if (from < n)
                for (size_t k = chain.parts[from - 1] + 1; k < chain.end; ++k)
                    s += t[k].text;
            return s;
        };
        // Writes the text for the whole chain and moves behind it, so a caller that replaces only
        // a prefix has to add the tail itself.
        auto done = [&](const QString& text) {
            out += text;
            previous = &t[chain.end - 1];
            i = chain.end;
        };

        // seq.NEXTVAL: the next number of a sequence.
        if (n >= 2 && t[chain.parts[n - 1]].IsWord(u"NEXTVAL")) {
            // The last part is left off, so `HR.SEQ.NEXTVAL` asks for HR.SEQ.
            done(NextValue(JoinedName(t, chain, n - 1)));
            continue;
        }
        if (n == 1) {
            QString text;
            if (tk.IsWord(u"SYSDATE") && !called)
                text = Clock();
            else if (tk.IsWord(u"MINUS"))
                text = QStringLiteral("EXCEPT");
            else
                text = SingleName(tk, previous, called);
            // A null text from SingleName means that the name stays as written.
            done(text.isNull() ? tk.text : text);
            continue;
        }
        // A name of three parts or one that is called can only be a routine (or a column
        // of a schema's table, which the tables below find): worth asking the engine again.
        const bool routineShaped = called || n >= 3;
        bool matched = false;
        // Functions are tried before tables. One written without parentheses, or followed by more
        // parts, gets `()` added; a call that has its own keeps them.
        for (size_t k = n; k >= 2 && !matched; --k) {
            const QString name = JoinedName(t, chain, k);
            if (catalog_.IsFunction(name)) {
                const bool callsHere = k == n && called;
                done(RoutineName(name) + (callsHere ? QString() : QStringLiteral("()")) + tail(k));
                matched = true;
            }
        }
        // For `HR.EMP.ID` the prefix HR.EMP matches and `.ID` is put back behind the engine's
        // table name. Single names never reach this loop.
        for (size_t k = n; k >= 2 && !matched; --k) {
            const QString name = JoinedName(t, chain, k);
            if (catalog_.IsTable(name)) {
                done(TableName(name) + tail(k));
                matched = true;
            }
        }
        if (!matched && routineShaped) {
            const QString name = JoinedName(t, chain, n);
            if (catalog_.IsRoutine(name)) {
                done(RoutineName(name) + (called ? QString() : QStringLiteral("()")));
                matched = true;
            }
        }
        if (matched) continue;
        // CREATE TABLE schema.name: a name that the engine must take as a schema's object.
        if (create && !catalog_.IsSchema(NameOf(t[chain.parts[0]])) && previous &&
            (previous->IsWord(u"TABLE") || previous->IsWord(u"VIEW") ||
             previous->IsWord(u"INDEX") || previous->IsWord(u"TRIGGER") ||
             previous->IsWord(u"EXISTS"))) {
            // `previous` is the word before the name; EXISTS is there for CREATE TABLE IF NOT
            // EXISTS.
            done(TableName(JoinedName(t, chain, n)));
            continue;
        }
        // A name nothing has matched, such as an alias with its column, keeps its text, including
        // any blanks or comments around the dots.
        QString raw;
        for (size_t k = i; k < chain.end; ++k)
            raw += t[k].text;
        done(raw);
    }
    return out;
}
