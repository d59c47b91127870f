#include "PgSql.h"

#include "platform/db/sql/SqlLexer.h"

#include <QRegularExpression>
#include <map>

namespace PgSql {
namespace {

// Where a dollar-quoted body ($$...$$ or $tag$...$tag$) that starts at `at` ends; -1 when
// no such body starts there.
int DollarQuoteEnd(const QString& sql, int at) {
    static const QRegularExpression tag(QStringLiteral("\\$([A-Za-z_][A-Za-z0-9_]*)?\\$"));
    const auto m = tag.match(sql, at, QRegularExpression::NormalMatch,
                             QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch()) return -1;
    const int close = int(sql.indexOf(m.captured(0), at + m.capturedLength()));
    return close < 0 ? int(sql.size()) : close + int(m.capturedLength());
}

// The text's tokens, a dollar-quoted body being one token (of kind Comment: never read) and
// the lexer starting afresh after it.
std::vector<TSqlToken> Tokens(const QString& sql) {
    std::vector<TSqlToken> out;
    int offset = 0;
    for (bool again = true; again;) {
        again = false;
        for (TSqlToken& t : TokenizeSql(sql.mid(offset))) {
            t.position += offset;
            if (t.IsSymbol(u"$")) {
                const QChar before = t.position > 0 ? sql[t.position - 1] : QChar();
                const bool afterWord = before.isLetterOrNumber() || before == QLatin1Char('_');
                const int end = afterWord ? -1 : DollarQuoteEnd(sql, t.position);
                if (end > 0) {
                    out.push_back(TSqlToken{TSqlTokenKind::Comment,
                                            sql.mid(t.position, end - t.position),
                                            t.position,
                                            {},
                                            false});
                    offset = end;
                    again = true;
                    break;
                }
            }
            out.push_back(std::move(t));
        }
    }
    return out;
}

// The tokens that matter: no blanks, no comments, no dollar-quoted bodies.
std::vector<TSqlToken> Significant(const QString& sql, std::vector<TSqlToken>& all) {
    all = Tokens(sql);
    std::vector<TSqlToken> out;
    for (const TSqlToken& t : all)
        if (!t.IsTrivia()) out.push_back(t);
    return out;
}

QString NameOf(const TSqlToken& t) {
    return t.Is(TSqlTokenKind::QuotedIdent) ? t.name : t.text.toLower();
}

bool IsName(const TSqlToken& t) {
    return t.Is(TSqlTokenKind::Identifier) || t.Is(TSqlTokenKind::QuotedIdent);
}

} // namespace

int HighestParameter(const QString& sql) {
    std::vector<TSqlToken> all;
    int highest = 0;
    for (const TSqlToken& t : Significant(sql, all))
        if (t.Is(TSqlTokenKind::Parameter) && t.text.startsWith(QLatin1Char('?')))
            highest = std::max(highest, t.name.toInt());
    return highest;
}

TServerText ToServerText(const QString& sql) {
    TServerText out;
    std::vector<TSqlToken> all;
    const std::vector<TSqlToken> sig = Significant(sql, all);

    // Parameters: ?N to $k, in the whole token list so that the text keeps its layout.
    std::map<int, int> numbers; // ?N -> k
    QString text;
    for (const TSqlToken& t : all) {
        if (t.Is(TSqlTokenKind::Parameter) && t.text.startsWith(QLatin1Char('?'))) {
            const int n = t.name.toInt();
            auto it = numbers.find(n);
            if (it == numbers.end()) {
                out.parameters.push_back(n);
                it = numbers.emplace(n, int(out.parameters.size())).first;
            }
            text += QLatin1Char('$') + QString::number(it->second);
        } else {
            text += t.text;
        }
    }
    out.sql = text.toUtf8();

    // A query, and nothing in it that writes or locks.
    size_t first = 0;
    while (first < sig.size() && sig[first].IsSymbol(u"("))
        ++first;
    if (first < sig.size()) {
        const TSqlToken& head = sig[first];
        out.readOnly = head.IsWord(u"SELECT") || head.IsWord(u"WITH") || head.IsWord(u"VALUES") ||
                       head.IsWord(u"TABLE");
    }
    for (size_t k = 0; k < sig.size() && out.readOnly; ++k) {
        const TSqlToken& t = sig[k];
        for (const char16_t* word :
             {u"INSERT", u"UPDATE", u"DELETE", u"MERGE", u"INTO", u"SHARE", u"LOCK", u"TRUNCATE"})
            if (t.IsWord(word)) out.readOnly = false;
        // One statement only: a second one is not part of a query.
        if (t.IsSymbol(u";") && k + 1 < sig.size()) out.readOnly = false;
    }

    // Routines: a name (maybe qualified) followed by "(".
    for (size_t k = 1; k < sig.size(); ++k) {
        if (!sig[k].IsSymbol(u"(") || !IsName(sig[k - 1])) continue;
        QString name = NameOf(sig[k - 1]);
        if (k >= 3 && sig[k - 2].IsSymbol(u".") && IsName(sig[k - 3]))
            name = NameOf(sig[k - 3]) + QLatin1Char('.') + name;
        if (!out.functions.contains(name)) out.functions << name;
    }
    return out;
}

} // namespace PgSql
