/*
 * Cuts SQL text into tokens in a single pass from left to right, choosing the kind by the first
 * character and, where needed, the next one or two. Each branch moves the index forward and pushes
 * exactly the stretch it consumed, so the tokens cover the source without gaps and JoinTokens
 * gives back the same text. Unclosed literals, quoted names and block comments raise no error:
 * they run to the end of the text and carry a flag.
 */
#include "SqlLexer.h"

namespace {

// Narrower than IsIdentPart: a digit, $ or # can continue a word but not begin one.
bool IsIdentStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool IsIdentPart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c == QLatin1Char('#');
}

// Reads a quoted run starting at i (the opening quote); returns the index after it.
int ReadQuoted(const QString& s, int i, QChar quote, QString& inner, bool& unterminated) {
    // A doubled quote stands for one quote inside: 'd''água' yields d'água. The flag is only ever
    // set here, so the caller must start it as false.
    const int n = int(s.size());
    ++i;
    while (i < n) {
        if (s[i] == quote) {
            if (i + 1 < n && s[i + 1] == quote) {
                inner += quote;
                i += 2;
                continue;
            }
            return i + 1;
        }
        inner += s[i++];
    }
    unterminated = true;
    return n;
}

} // namespace

std::vector<TSqlToken> TokenizeSql(const QString& s) {
    std::vector<TSqlToken> out;
    const int n = int(s.size());
    int i = 0;
    auto push = [&](TSqlTokenKind kind, int start, int end, QString name = {},
                    bool unterm = false) {
        out.push_back(TSqlToken{kind, s.mid(start, end - start), start, std::move(name), unterm});
    };
    while (i < n) {
        const QChar c = s[i];
        const int start = i;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            push(TSqlTokenKind::Whitespace, start, i);
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            // Stops before the line break, which becomes part of the next whitespace token.
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
            push(TSqlTokenKind::Comment, start, i);
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const int close = s.indexOf(QStringLiteral("*/"), i + 2);
            const bool unterm = close < 0;
            i = unterm ? n : close + 2;
            push(TSqlTokenKind::Comment, start, i, {}, unterm);
        } else if (c == QLatin1Char('\'')) {
            QString inner;
            bool unterm = false;
            i = ReadQuoted(s, i, c, inner, unterm);
            push(TSqlTokenKind::String, start, i, inner, unterm);
        } else if (c == QLatin1Char('"')) {
            QString inner;
            bool unterm = false;
            i = ReadQuoted(s, i, c, inner, unterm);
            push(TSqlTokenKind::QuotedIdent, start, i, inner, unterm);
        } else if (c == QLatin1Char(':')) {
            // Tested before parameters, or the cast in x::text would be read as a colon and a
            // parameter named text.
            if (i + 1 < n && (s[i + 1] == QLatin1Char(':') || s[i + 1] == QLatin1Char('='))) {
                i += 2;
                push(TSqlTokenKind::Symbol, start, i);
            } else if (i + 1 < n && s[i + 1] == QLatin1Char('"')) {
                QString inner;
                bool unterm = false;
                i = ReadQuoted(s, i + 1, QLatin1Char('"'), inner, unterm);
                push(TSqlTokenKind::Parameter, start, i, inner, unterm);
            } else if (i + 1 < n && (IsIdentPart(s[i + 1]))) {
                // Digits are accepted as the first character too, which makes :1 a parameter. For
                // :cod the name is cod.
                ++i;
                while (i < n && IsIdentPart(s[i]))
                    ++i;
                push(TSqlTokenKind::Parameter, start, i, s.mid(start + 1, i - start - 1));
            } else {
                ++i;
                push(TSqlTokenKind::Symbol, start, i);
            }
        } else if (c == QLatin1Char('?') && i + 1 < n && s[i + 1].isDigit()) {
            // Only a question mark with a digit behind it is a parameter; a lone one ends up as a
            // symbol.
            ++i;
            while (i < n && s[i].isDigit())
                ++i;
            push(TSqlTokenKind::Parameter, start, i, s.mid(start + 1, i - start - 1));
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            // Takes no digits when the number begins with its point, as in .5; the next step then
            // reads the point and the 5.
            while (i < n && s[i].isDigit())
                ++i;
            if (i < n && s[i] == QLatin1Char('.')) {
                ++i;
                while (i < n && s[i].isDigit())
                    ++i;
            }
            // The letter e belongs to the number only if digits follow, with or without a sign.
            // 2E-5 is one token, while 1em gives the number 1 and the word em.
            if (i + 1 < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E')) &&
                (s[i + 1].isDigit() ||
                 ((s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-')) && i + 2 < n &&
                  s[i + 2].isDigit()))) {
                // Steps over the e and the sign or first digit already checked above.
                i += 2;
                while (i < n && s[i].isDigit())
                    ++i;
            }
            push(TSqlTokenKind::Number, start, i);
        } else if (IsIdentStart(c)) {
            // The name stays empty for plain words, so readers must use text.
            while (i < n && IsIdentPart(s[i]))
                ++i;
            push(TSqlTokenKind::Identifier, start, i);
        } else {
            // Pairs beginning with a colon are not listed because they were handled above.
            // Operators outside this list come out one character at a time.
            static const char* const pairs[] = {"||", "<>", "<=", ">=", "!=", "=>"};
            int len = 1;
            if (i + 1 < n) {
                const QString two = s.mid(i, 2);
                for (const char* p : pairs)
                    if (two == QLatin1String(p)) len = 2;
            }
            i += len;
            push(TSqlTokenKind::Symbol, start, i);
        }
    }
    return out;
}

QString JoinTokens(const std::vector<TSqlToken>& tokens) {
    QString out;
    for (const auto& t : tokens)
        out += t.text;
    return out;
}

// The counterpart of the reading above: a"b becomes "a""b".
QString QuoteIdentifier(const QString& name) {
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString QuoteString(const QString& value) {
    QString inner = value;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}
