/*
 * Supplies the SQLite side of the Oracle translation: how names, operators, sequences and roles
 * are spelled for the embedded engine. Operators and renamed functions become calls to ora_
 * routines, which must be registered on the connection that runs the result. Adjust works on the
 * token list itself, turning date literals into ISO texts and stating the place of NULLs in each
 * ORDER BY. SequenceDdl and SetRole build whole statements from tokens, and an Oracle construct
 * they cannot serve ends in an EDatabaseError or Unsupported.
 */
#include "OracleTranslator.h"

#include "OracleFunctions.h"
#include "platform/db/EDatabaseError.h"

using namespace OracleTokens;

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
    // One entry for each open parenthesis plus the outermost level. A subquery or window inside a
    // sort item thus has its own state and cannot end or alter the item around it.
    std::vector<TList> lists(1);
    bool changed = false;
    // Closes the current sort item: ORDER BY a, b DESC becomes ORDER BY a NULLS LAST, b DESC NULLS
    // FIRST. It must run before the token that ends the item is copied to out, or the words would
    // land behind the comma or parenthesis.
    auto endItem = [&](TList& l) {
        if (l.active && l.any && !l.nulls) {
            size_t at = out.size();
            // Steps back over trailing trivia so that the added words directly follow the item's
            // last significant token.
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
    // Words that finish an ORDER BY at its own depth: row limits, set operators, and the frame
    // clauses of a window. An added NULLS LAST has to stand before them.
    static const char16_t* const kEndOfList[] = {u"LIMIT",  u"OFFSET", u"FETCH",     u"FOR",
                                                 u"ROWS",   u"RANGE",  u"GROUPS",    u"UNION",
                                                 u"EXCEPT", u"MINUS",  u"INTERSECT", u"WINDOW"};
    bool afterOrder = false;
    for (const TSqlToken& tk : t) {
        if (tk.IsTrivia()) {
            out.push_back(tk);
            continue;
        }
        // This reference is invalid once lists grows or shrinks, so the parenthesis branches leave
        // with continue right after changing the stack.
        TList& list = lists.back();
        // Must be read before afterOrder is overwritten on the next line. Trivia has already been
        // skipped, so ORDER and BY may be any distance apart.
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
            // The outermost entry stays even if the text has a surplus closing parenthesis, so
            // lists.back() remains valid.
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
                // Holds only for the latest token, so DESC counts when it is the item's last word
                // before the end. After NULLS the value no longer matters, because endItem then
                // adds nothing.
                list.desc = tk.IsWord(u"DESC");
                list.any = true;
            }
        }
        out.push_back(tk);
    }
    endItem(lists.back());
    if (changed) t = std::move(out);
}

// DATE 'YYYY-MM-DD' and TIMESTAMP '...' are the ISO texts dates are held as here.
void DateLiterals(std::vector<TSqlToken>& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (!t[i].IsWord(u"DATE") && !t[i].IsWord(u"TIMESTAMP")) continue;
        size_t k = i + 1;
        while (k < t.size() && t[k].IsTrivia())
            ++k;
        if (k >= t.size() || !t[k].Is(TSqlTokenKind::String)) continue;
        // A name after a dot is a qualified column that happens to be called DATE, not the start
        // of a literal.
        if (i > 0 && t[i - 1].IsSymbol(u".")) continue;
        QString value = t[k].text.mid(1, t[k].text.size() - 2).trimmed();
        // Gives a bare date the same 19 characters that the date functions return, so that
        // comparing the texts compares the dates. The cut to 19 below drops fractions of a second:
        // '2024-01-02 03:04:05.678' ends at 05.
        if (value.size() == 10) value += QStringLiteral(" 00:00:00");
        t[k].text = QuoteString(value.left(19));
        // Removes the keyword and the trivia after it. The literal moves to index i, and the loop
        // continues behind it.
        t.erase(t.begin() + qsizetype(i), t.begin() + qsizetype(k));
    }
}

} // namespace

QStringList TSqliteOracleTranslator::TranslateToTexts(const QString& sql) {
    QStringList out;
    for (const TOracleStatement& s : Translate(sql))
        out << s.sql;
    return out;
}

QString TSqliteOracleTranslator::RoutineName(const QString& name) {
    // The whole name, dots included, becomes one quoted identifier, as with "SYS.SET_ROLE" below.
    return QuoteIdentifier(name);
}

QString TSqliteOracleTranslator::TableName(const QString& name) {
    return QuoteIdentifier(name);
}

QString TSqliteOracleTranslator::NextValue(const QString& sequence) {
    // The sequence is passed as a text value and not as an identifier, since it is a row in the
    // sequence table and no object of the engine.
    return QStringLiteral("ora_nextval(%1)").arg(QuoteString(sequence));
}

QString TSqliteOracleTranslator::Clock() {
    return QStringLiteral("SYSDATE()");
}

QString TSqliteOracleTranslator::SingleName(const TSqlToken& name, const TSqlToken*, bool called) {
    // Registered as ora_name (see OracleFunctions): the engine's own functions of these names
    // cannot be replaced, and Oracle's are kept apart from them all alike.
    static const char16_t* const kRenamed[] = {
        u"SUBSTR",     u"UPPER",    u"LOWER",          u"LENGTH",   u"INSTR",     u"INITCAP",
        u"LTRIM",      u"RTRIM",    u"TRIM",           u"REPLACE",  u"TRANSLATE", u"ASCII",
        u"CHR",        u"ROUND",    u"TRUNC",          u"MOD",      u"CEIL",      u"FLOOR",
        u"POWER",      u"SIGN",     u"SQRT",           u"GREATEST", u"LEAST",     u"TO_NUMBER",
        u"ADD_MONTHS", u"LAST_DAY", u"MONTHS_BETWEEN", u"EXTRACT",  u"ABS"};
    // Only calls are renamed, so a column named LENGTH keeps its name. An empty result means that
    // this method has no replacement to offer. A name added to the list needs a registered
    // function with the ora_ prefix.
    if (!called) return {};
    for (const char16_t* w : kRenamed)
        if (name.IsWord(w)) return QStringLiteral("ora_") + name.text.toLower();
    return {};
}

QString TSqliteOracleTranslator::Concatenation(const QStringList& operands) {
    // Takes all operands in one call, which is possible because ora_concat accepts any number of
    // arguments.
    return QStringLiteral("ora_concat(%1)").arg(operands.join(QStringLiteral(", ")));
}

QString TSqliteOracleTranslator::Arithmetic(QChar op, const QString& left, const QString& right) {
    // Dates are texts here: only a function that looks at the values can tell.
    return QStringLiteral("%1(%2, %3)")
        .arg(op == QLatin1Char('+') ? QStringLiteral("ora_add") : QStringLiteral("ora_sub"), left,
             right);
}

QString TSqliteOracleTranslator::Division(const QString& left, const QString& right) {
    return QStringLiteral("ora_div(%1, %2)").arg(left, right);
}

QString TSqliteOracleTranslator::NothingStatement() {
    // A valid statement that returns no rows and changes nothing.
    return QStringLiteral("SELECT NULL WHERE 0");
}

TOracleStatement TSqliteOracleTranslator::SetRole(const QString& role, const TSqlToken* p, int) {
    QString password = QStringLiteral("NULL");
    if (p) {
        // A parameter is copied as it stands so that its bound value reaches the routine. Other
        // forms are turned into a string literal, and a missing password stays the SQL word NULL.
        if (p->Is(TSqlTokenKind::Parameter))
            password = p->text;
        else if (p->Is(TSqlTokenKind::QuotedIdent) || p->Is(TSqlTokenKind::String))
            password = QuoteString(p->name);
        else
            password = QuoteString(p->text);
    }
    // The role routine has to be known to the catalog. Without it the caller gets Oracle's
    // unknown-role error here, before any SQL is produced.
    if (!catalog_.IsRoutine(QStringLiteral("SYS.SET_ROLE")))
        throw EDatabaseError(QStringLiteral("ORA-01919: a atribuição '%1' não existe").arg(role));
    return {QStringLiteral("SELECT \"SYS.SET_ROLE\"(%1, %2)").arg(QuoteString(role), password), {}};
}

std::vector<TOracleStatement> TSqliteOracleTranslator::SequenceDdl(const TTokens& sig) {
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
        return {{QStringLiteral("SELECT ora_drop_sequence(%1)").arg(QuoteString(name)), {}}};
    }
    qint64 start = 1, step = 1;
    // Reads an optionally signed integer at the given place and moves the outer i past it. For
    // INCREMENT BY -5 it starts at the minus sign, returns -5 and leaves i after the 5. A missing
    // number, a fraction or a value beyond 64 bits is an error.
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
            // The value is dropped, but it must still be consumed, or the loop would meet a bare
            // number and reject the statement.
            number(i + 1);
        } else if (sig[i].Is(TSqlTokenKind::Identifier)) {
            ++i; // NOCACHE, NOCYCLE, ORDER and the like change nothing here
        } else {
            Unsupported(sig[i].text);
        }
    }
    // The order matters: the table must exist before ora_create_sequence can store its row. IF NOT
    // EXISTS lets later sequences share the one table.
    return {{QStringLiteral(
                 "CREATE TABLE IF NOT EXISTS %1 (SEQUENCE_NAME TEXT PRIMARY KEY, "
                 "LAST_NUMBER INTEGER NOT NULL, INCREMENT_BY INTEGER NOT NULL) WITHOUT ROWID")
                 .arg(QLatin1String(OracleFunctions::kSequenceTable)),
             {}},
            {QStringLiteral("SELECT ora_create_sequence(%1, %2, %3)")
                 .arg(QuoteString(name))
                 .arg(start)
                 .arg(step),
             {}}};
}

void TSqliteOracleTranslator::Adjust(TTokens& tokens) {
    DateLiterals(tokens);
    SortNullsAsServer(tokens);
}
