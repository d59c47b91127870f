/*
 * Rewrites Oracle statements for PostgreSQL in two ways. The overrides hand back text for single
 * pieces: a name, a concatenation, an arithmetic step, a role change, a sequence statement. Adjust
 * instead edits a whole token list in place, with one pass each for column types, ROWID, LIKE and
 * unnamed subqueries. The passes share the scanners at the top, where Matching and
 * PreviousSignificant answer t.size() for "not found", so an index must be tested before it is
 * used. Routine and table names go first to the connection's catalog, which the class holds by
 * reference.
 */
#include "OraclePgTranslator.h"

#include "platform/db/EDatabaseError.h"

using namespace OracleTokens;

namespace {

// Position 0 is a filler: a token made here has no place in the source text.
TSqlToken Symbol(const QString& text) {
    return TSqlToken{TSqlTokenKind::Symbol, text, 0, {}};
}

// A dotted Oracle name as the server writes it, part by part.
QString ServerPath(const QString& name) {
    QStringList parts;
    for (const QString& part : name.split(QLatin1Char('.')))
        parts << ServerFormOf(part);
    return parts.join(QLatin1Char('.'));
}

// Counts nesting from the parenthesis at open: for the tokens ( a ( b ) c ) the result is 6, not
// 4. Parentheses in literals and comments do not count, as they are inside other tokens. t.size()
// means the group is never closed.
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

// Looks strictly before i. "None" is t.size() because 0 is a valid index.
size_t PreviousSignificant(const TTokens& t, size_t i) {
    while (i > 0) {
        --i;
        if (!t[i].IsTrivia()) return i;
    }
    return t.size();
}

// Where the operand that starts at i ends: primaries (a literal, a parameter, a name, a
// call, a parenthesised group) joined by ||. i itself when there is none.
size_t OperandEnd(const TTokens& t, size_t i) {
    // Each round takes one primary and goes on only if || follows. For :p || '%' OR x the first
    // round stops after :p, the second after '%', and that index is returned, so OR is left out.
    for (;;) {
        size_t j = NextSignificant(t, i);
        while (j < t.size() && (t[j].IsSymbol(u"-") || t[j].IsSymbol(u"+")))
            j = NextSignificant(t, j + 1);
        if (j >= t.size()) return i;
        if (t[j].IsSymbol(u"(")) {
            j = Matching(t, j);
            if (j >= t.size()) return i;
            ++j;
        } else if (IsName(t[j])) {
            // A dotted name may turn out to be a call: pkg.f(x) has to end after its closing
            // parenthesis, not after f.
            j = ReadChain(t, j).end;
            const size_t open = NextSignificant(t, j);
            if (open < t.size() && t[open].IsSymbol(u"(")) {
                j = Matching(t, open);
                if (j >= t.size()) return i;
                ++j;
            }
        } else if (t[j].Is(TSqlTokenKind::String) || t[j].Is(TSqlTokenKind::Parameter) ||
                   t[j].Is(TSqlTokenKind::Number)) {
            ++j;
        } else {
            return i;
        }
        const size_t after = NextSignificant(t, j);
        if (after >= t.size() || !t[after].IsSymbol(u"||")) return j;
        i = after + 1;
    }
}

// Oracle's LIKE compares the text of any value (a number too) and knows no escape
// character unless the statement names one; PostgreSQL's compares texts only and takes
// the backslash as its escape character.
void OracleLike(TTokens& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (!t[i].IsWord(u"LIKE")) continue;
        size_t left = PreviousSignificant(t, i);
        if (left < t.size() && t[left].IsWord(u"NOT")) left = PreviousSignificant(t, left);
        const size_t end = OperandEnd(t, i + 1);
        // An end beyond i + 1 means a pattern was found. ESCAPE goes in behind the pattern before
        // the cast goes in ahead of LIKE; the other way round, the first insertion would make end
        // point two tokens too early.
        if (end > i + 1 &&
            !(NextSignificant(t, end) < t.size() && t[NextSignificant(t, end)].IsWord(u"ESCAPE")))
            t.insert(t.begin() + qsizetype(end),
                     {Blank(), Word(QStringLiteral("ESCAPE")), Blank(),
                      TSqlToken{TSqlTokenKind::String, QStringLiteral("''"), 0, {}}});
        // n.valor LIKE '1%' becomes n.valor::text LIKE '1%' ESCAPE ''. After a closing parenthesis
        // the cast covers the whole call or group.
        if (left < t.size() && (IsName(t[left]) || t[left].IsSymbol(u")"))) {
            t.insert(t.begin() + qsizetype(left) + 1,
                     {Symbol(QStringLiteral("::")), Word(QStringLiteral("text"))});
            // The two new tokens pushed LIKE to i + 2. Without this step the loop would meet the
            // same LIKE again.
            i += 2;
        }
    }
}

// Oracle reads a subquery in a FROM list without a name; PostgreSQL wants one.
void NameSubqueries(TTokens& t) {
    // Words that can follow the closing parenthesis and look like a name but begin the next clause
    // or join. If such a word were missing here it would be taken for the alias, and the subquery
    // would stay unnamed.
    static const char16_t* const kNoAlias[] = {
        u"WHERE",   u"GROUP", u"ORDER", u"HAVING", u"UNION",   u"INTERSECT", u"EXCEPT", u"MINUS",
        u"CONNECT", u"START", u"FETCH", u"LIMIT",  u"OFFSET",  u"FOR",       u"JOIN",   u"LEFT",
        u"RIGHT",   u"INNER", u"FULL",  u"CROSS",  u"NATURAL", u"ON",        u"USING",  u"WINDOW"};
    // The clause each open parenthesis level is in: true inside a FROM list.
    std::vector<bool> inFrom(1, false);
    int named = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        const TSqlToken& tk = t[i];
        if (tk.IsTrivia()) continue;
        if (tk.IsSymbol(u")")) {
            // The bottom entry stays, so a surplus closing parenthesis cannot empty the vector
            // that back() reads.
            if (inFrom.size() > 1) inFrom.pop_back();
            continue;
        }
        if (tk.IsWord(u"FROM")) {
            // Marks the current level only: the FROM in EXTRACT(YEAR FROM d) is forgotten at that
            // call's closing parenthesis.
            inFrom.back() = true;
            continue;
        }
        if (tk.IsWord(u"SELECT") || tk.IsWord(u"WHERE") || tk.IsWord(u"GROUP") ||
            tk.IsWord(u"ORDER") || tk.IsWord(u"HAVING") || tk.IsWord(u"ON") || tk.IsWord(u"SET") ||
            tk.IsWord(u"VALUES")) {
            inFrom.back() = false;
            continue;
        }
        if (!tk.IsSymbol(u"(")) continue;
        const size_t before = PreviousSignificant(t, i);
        const size_t first = NextSignificant(t, i + 1);
        const bool derived =
            inFrom.back() && before < t.size() &&
            (t[before].IsWord(u"FROM") || t[before].IsWord(u"JOIN") || t[before].IsSymbol(u",")) &&
            first < t.size() && (t[first].IsWord(u"SELECT") || t[first].IsWord(u"WITH"));
        // Every opening parenthesis gets an entry, derived table or not, to stay in step with the
        // pop at its close. It comes after derived is computed, which needs the outer level's
        // value.
        inFrom.push_back(false);
        if (!derived) continue;
        const size_t close = Matching(t, i);
        if (close >= t.size()) continue;
        const size_t after = NextSignificant(t, close + 1);
        bool alias = after < t.size() && IsName(t[after]);
        // The test of alias comes first on purpose: it keeps t[after] from being read when nothing
        // follows the parenthesis.
        for (const char16_t* w : kNoAlias)
            alias = alias && !t[after].IsWord(w);
        if (alias) continue;
        // The name goes in behind the loop's position, so the loop next walks into the subquery
        // and names nested ones too. The outer one gets the lower number: subquery_2 stands inside
        // subquery_1.
        t.insert(t.begin() + qsizetype(close) + 1,
                 {Blank(), Word(QStringLiteral("subquery_%1").arg(++named))});
    }
}

// Oracle's column types in CREATE TABLE and ALTER TABLE, as the server's nearest types.
void OracleColumnTypes(TTokens& t) {
    const size_t first = NextSignificant(t, 0);
    const size_t second = first < t.size() ? NextSignificant(t, first + 1) : t.size();
    if (second >= t.size() || !t[second].IsWord(u"TABLE") ||
        !(t[first].IsWord(u"CREATE") || t[first].IsWord(u"ALTER")))
        return;
    // Only the type's word is swapped, so a precision stays: NUMBER(10,2) becomes numeric(10,2).
    // DATE becomes timestamp(0) because Oracle's DATE also holds the time of day, to the second.
    static const struct {
        const char16_t* oracle;
        const char* server;
    } kTypes[] = {{u"NUMBER", "numeric"},    {u"VARCHAR2", "varchar"},
                  {u"NVARCHAR2", "varchar"}, {u"DATE", "timestamp(0)"},
                  {u"CLOB", "text"},         {u"NCLOB", "text"},
                  {u"BLOB", "bytea"},        {u"RAW", "bytea"},
                  {u"LONG", "text"},         {u"BINARY_DOUBLE", "double precision"},
                  {u"BINARY_FLOAT", "real"}};
    for (size_t i = second + 1; i < t.size(); ++i) {
        const size_t before = PreviousSignificant(t, i);
        // After a dot the word is part of a qualified name, not a type.
        if (before < t.size() && t[before].IsSymbol(u".")) continue;
        for (const auto& type : kTypes)
            if (t[i].IsWord(type.oracle)) {
                t[i] = Word(QString::fromLatin1(type.server));
                // RAW(n) has a length the server's type does not take.
                const size_t open = NextSignificant(t, i + 1);
                if (QStringView(type.oracle) == u"RAW" && open < t.size() &&
                    t[open].IsSymbol(u"(")) {
                    const size_t close = Matching(t, open);
                    if (close < t.size())
                        t.erase(t.begin() + qsizetype(i) + 1, t.begin() + qsizetype(close) + 1);
                }
                break;
            }
    }
}

// Whether the tokens [first, last] are a whole item of a select list.
bool SelectItem(const TTokens& t, size_t first, size_t last) {
    auto starts = [](const TSqlToken& tk) {
        return tk.IsWord(u"SELECT") || tk.IsWord(u"DISTINCT") || tk.IsWord(u"UNIQUE") ||
               tk.IsWord(u"ALL");
    };
    const size_t after = NextSignificant(t, last + 1);
    const size_t before = PreviousSignificant(t, first);
    // An alias or an operator behind the item, as in ROWID r or ROWID || 'x', ends the check here,
    // so the caller adds no name of its own.
    if ((after < t.size() && !t[after].IsSymbol(u",") && !t[after].IsWord(u"FROM")) ||
        before >= t.size() || !(t[before].IsSymbol(u",") || starts(t[before])))
        return false;
    // Back to the clause this comma list belongs to, over parenthesised groups.
    int depth = 0;
    // A comma alone does not tell which list it belongs to. In SELECT f(a, b), ROWID the walk
    // skips the call's arguments and reaches SELECT: true. In ORDER BY a, ROWID it meets BY:
    // false. At the start of the tokens PreviousSignificant gives t.size(), which ends the loop.
    for (size_t k = before; k < t.size(); k = PreviousSignificant(t, k)) {
        if (t[k].IsSymbol(u")")) ++depth;
        // A depth below zero means the list sits inside an open parenthesis with no SELECT of its
        // own, such as the arguments in f(a, ROWID, b).
        if (t[k].IsSymbol(u"(") && --depth < 0) return false;
        if (depth > 0 || t[k].IsSymbol(u",")) continue;
        if (starts(t[k])) return true;
        if (t[k].IsWord(u"FROM") || t[k].IsWord(u"WHERE") || t[k].IsWord(u"BY") ||
            t[k].IsWord(u"SET") || t[k].IsWord(u"VALUES") || t[k].IsWord(u"INTO") ||
            t[k].IsWord(u"HAVING") || t[k].IsWord(u"ON") || t[k].IsWord(u"USING"))
            return false;
    }
    return false;
}

// Oracle's ROWID names a row; the server's nearest is the row's current place (ctid), which
// a later UPDATE of the row moves. Read as text, named ROWID in a select list.
void RowIdAsPlace(TTokens& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (!t[i].IsWord(u"ROWID")) continue;
        const size_t after = NextSignificant(t, i + 1);
        if (after < t.size() && (t[after].IsSymbol(u"(") || t[after].IsSymbol(u"."))) continue;
        // For e.ROWID the item starts at e, and SelectItem has to look at what stands before the
        // owner. The owner itself is kept; only the word ROWID is replaced.
        size_t first = i;
        const size_t dot = PreviousSignificant(t, i);
        if (dot < t.size() && t[dot].IsSymbol(u".")) {
            const size_t owner = PreviousSignificant(t, dot);
            if (owner >= t.size() || !IsName(t[owner])) continue;
            first = owner;
        }
        TTokens place{Word(QStringLiteral("ctid")), Symbol(QStringLiteral("::")),
                      Word(QStringLiteral("text"))};
        // SELECT e.ROWID becomes SELECT e.ctid::text AS "ROWID". In a WHERE condition the AS would
        // be a syntax error, so there the bare cast is used.
        if (SelectItem(t, first, i))
            place.insert(place.end(),
                         {Blank(), Word(QStringLiteral("AS")), Blank(),
                          TSqlToken{TSqlTokenKind::QuotedIdent, QStringLiteral("\"ROWID\""), 0,
                                    QStringLiteral("ROWID")}});
        t.erase(t.begin() + qsizetype(i));
        t.insert(t.begin() + qsizetype(i), place.begin(), place.end());
        // Leaves i on the last token put in; the loop's own step then goes on behind it.
        i += place.size() - 1;
    }
}

} // namespace

// A null answer from the catalog means falling back to the name as written, each part in the
// server's form.
QString TPgOracleTranslator::RoutineName(const QString& name) {
    const QString server = catalog_.ServerName(name);
    return server.isNull() ? ServerPath(name) : server;
}

QString TPgOracleTranslator::TableName(const QString& name) {
    const QString server = catalog_.ServerName(name);
    return server.isNull() ? ServerPath(name) : server;
}

// to_regclass gives NULL for an unknown name instead of failing, and coalesce calls the helper
// only in that case. The helper receives the sequence name as the statement wrote it, not the
// server's form.
QString TPgOracleTranslator::NextValue(const QString& sequence) {
    return QStringLiteral("nextval(coalesce(to_regclass(%1), quira.ora_missing_sequence(%2)))")
        .arg(QuoteString(ServerPath(sequence)), QuoteString(sequence));
}

QString TPgOracleTranslator::Clock() {
    return QStringLiteral("quira.sysdate()");
}

QString TPgOracleTranslator::SingleName(const TSqlToken& name, const TSqlToken* previous,
                                        bool called) {
    if (called) {
        // Where the server's function of the name differs from Oracle's, or has none.
        static const char16_t* const kHelpers[] = {
            u"UPPER",      u"LOWER",    u"SUBSTR",         u"TO_DATE",   u"LENGTH",
            u"INSTR",      u"INITCAP",  u"LPAD",           u"RPAD",      u"LTRIM",
            u"RTRIM",      u"TRIM",     u"REPLACE",        u"TRANSLATE", u"ASCII",
            u"CHR",        u"ROUND",    u"TRUNC",          u"MOD",       u"POWER",
            u"SQRT",       u"GREATEST", u"LEAST",          u"TO_CHAR",   u"TO_NUMBER",
            u"ADD_MONTHS", u"LAST_DAY", u"MONTHS_BETWEEN", u"EXTRACT"};
        // The match ignores letter case and the result uses the lowered name: Substr gives
        // quira.ora_substr. A word added to the list therefore needs a server function of exactly
        // that name.
        for (const char16_t* w : kHelpers)
            if (name.IsWord(w)) return QStringLiteral("quira.ora_") + name.text.toLower();
        return {};
    }
    // Oracle's one-row table, where a table stands.
    if (name.IsWord(u"DUAL") && previous &&
        (previous->IsWord(u"FROM") || previous->IsWord(u"JOIN") || previous->IsSymbol(u",")))
        return QStringLiteral("(SELECT 'X'::varchar AS dummy) dual");
    return {};
}

QString TPgOracleTranslator::Concatenation(const QStringList& operands) {
    // concat() skips NULLs; each operand first becomes the text Oracle writes for it.
    QStringList texts;
    for (const QString& o : operands)
        texts << QStringLiteral("quira.ora_text(%1)").arg(o);
    // A NULL operand adds nothing, so NULL || 'a' gives 'a'. When all operands are NULL, concat
    // returns an empty text, which NULLIF turns back into NULL as in Oracle.
    return QStringLiteral("NULLIF(concat(%1), '')").arg(texts.join(QStringLiteral(", ")));
}

// PostgreSQL gives OPERATOR(...) one fixed precedence, whatever operator it names. The parentheses
// keep the operands grouped: a - b * 2 becomes (a) OPERATOR(quira.-) (b * 2).
QString TPgOracleTranslator::Arithmetic(QChar op, const QString& left, const QString& right) {
    return QStringLiteral("(%1) OPERATOR(quira.%2) (%3)").arg(left, QString(op), right);
}

QString TPgOracleTranslator::Division(const QString& left, const QString& right) {
    return QStringLiteral("quira.ora_div(%1, %2)").arg(left, right);
}

// A valid query with one column and no rows.
QString TPgOracleTranslator::NothingStatement() {
    return QStringLiteral("SELECT NULL WHERE false");
}

TOracleStatement TPgOracleTranslator::SetRole(const QString& role, const TSqlToken* p,
                                              int nextParameter) {
    // Neither the role nor its password is ever part of a text the server could log.
    TOracleStatement s;
    // The order of the hidden values must match the numbers in the text: the role takes
    // nextParameter, a written password the one after. With nextParameter 3 the call is
    // quira.set_role(?3, ?4).
    s.hiddenValues << role;
    QString password = QStringLiteral("NULL");
    if (p && p->Is(TSqlTokenKind::Parameter)) {
        // A password that is already a parameter keeps its own text, and the role is then the only
        // hidden value.
        password = p->text;
    } else if (p) {
        // For quoted tokens the lexer's name holds the content without the quotes; a bare word
        // goes as written.
        s.hiddenValues << (p->Is(TSqlTokenKind::QuotedIdent) || p->Is(TSqlTokenKind::String)
                               ? p->name
                               : p->text);
        password = QStringLiteral("?%1").arg(nextParameter + 1);
    }
    s.sql = QStringLiteral("SELECT quira.set_role(?%1, %2)").arg(nextParameter).arg(password);
    return s;
}

// Expects significant tokens only, with the statement's two opening words already recognised: a
// first word other than DROP is treated as CREATE.
std::vector<TOracleStatement> TPgOracleTranslator::SequenceDdl(const TTokens& sig) {
    // CREATE SEQUENCE name [START WITH n] [INCREMENT BY n] [MINVALUE n | NOMINVALUE]
    // [MAXVALUE n | NOMAXVALUE] [CACHE n | NOCACHE] [CYCLE | NOCYCLE] [ORDER | NOORDER]
    // DROP SEQUENCE name
    size_t i = 2;
    if (i >= sig.size() || !IsName(sig[i]))
        throw EDatabaseError(QStringLiteral("ORA-02277: nome de sequência inválido"));
    const TChain chain = ReadChain(sig, i);
    QString sql = (sig[0].IsWord(u"DROP") ? QStringLiteral("DROP SEQUENCE ")
                                          : QStringLiteral("CREATE SEQUENCE ")) +
                  ServerPath(JoinedName(sig, chain, chain.parts.size()));
    i = chain.end;
    if (sig[0].IsWord(u"DROP")) {
        if (i < sig.size()) Unsupported(sig[i].text);
        return {{sql, {}}};
    }
    // Reads a number with an optional sign and moves i past it, so the branches that call it do
    // not advance i themselves. The lexer keeps a sign apart from its digits; here - and 5 become
    // -5 again.
    auto number = [&](size_t at) {
        QString n;
        if (at < sig.size() && (sig[at].IsSymbol(u"-") || sig[at].IsSymbol(u"+")))
            n = sig[at++].text;
        if (at >= sig.size() || !sig[at].Is(TSqlTokenKind::Number))
            throw EDatabaseError(QStringLiteral("ORA-01722: número inválido"));
        i = at + 1;
        return n + sig[at].text;
    };
    while (i < sig.size()) {
        const TSqlToken& w = sig[i];
        const bool pair = i + 1 < sig.size();
        if (w.IsWord(u"START") && pair && sig[i + 1].IsWord(u"WITH")) {
            sql += QStringLiteral(" START WITH ") + number(i + 2);
        } else if (w.IsWord(u"INCREMENT") && pair && sig[i + 1].IsWord(u"BY")) {
            sql += QStringLiteral(" INCREMENT BY ") + number(i + 2);
        } else if (w.IsWord(u"MINVALUE") || w.IsWord(u"MAXVALUE") || w.IsWord(u"CACHE")) {
            sql += QLatin1Char(' ') + w.text.toUpper() + QLatin1Char(' ') + number(i + 1);
        } else if (w.IsWord(u"NOMINVALUE") || w.IsWord(u"NOMAXVALUE") || w.IsWord(u"NOCYCLE")) {
            // Cuts off the leading NO and sets it apart: NOMAXVALUE becomes NO MAXVALUE.
            sql += QStringLiteral(" NO ") + w.text.mid(2).toUpper();
            ++i;
        } else if (w.IsWord(u"CYCLE")) {
            sql += QStringLiteral(" CYCLE");
            ++i;
        } else if (w.IsWord(u"NOCACHE") || w.IsWord(u"ORDER") || w.IsWord(u"NOORDER")) {
            ++i; // the server hands out numbers one by one and in order anyway
        } else {
            // i does not move in this branch, so the loop relies on Unsupported not returning.
            Unsupported(w.text);
        }
    }
    return {{sql, {}}};
}

// The passes share one list, so each sees what the earlier ones left: in a WHERE clause, ROWID
// LIKE 'A%' reaches OracleLike with ctid::text on its left.
void TPgOracleTranslator::Adjust(TTokens& tokens) {
    OracleColumnTypes(tokens);
    RowIdAsPlace(tokens);
    OracleLike(tokens);
    NameSubqueries(tokens);
}
