/*
 * Gathers script lines in a buffer and hands back a statement once its terminator arrives. AddLine
 * decides when that is, and Flush, which Finish also uses, turns the buffer into a result and
 * resets it for the next statement. Lines must come in order, one per call, because the calls are
 * what count the line numbers.
 */
#include "SqlPlusSplitter.h"

#include "platform/db/sql/SqlLexer.h"

#include <QRegularExpression>

bool TSqlPlusSplitter::IsBlockStart(const QString& line) const {
    static const QRegularExpression re(
        QStringLiteral("^\\s*(BEGIN|DECLARE|CREATE\\s+(OR\\s+REPLACE\\s+)?"
                       "(PROCEDURE|FUNCTION|PACKAGE|TRIGGER|TYPE))\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(line).hasMatch();
}

std::vector<TScriptStatement> TSqlPlusSplitter::Flush() {
    std::vector<TScriptStatement> out;
    const auto tokens = TokenizeSql(buffer_);
    bool significant = false;
    // A buffer holding only trivia tokens gives no statement, but it is cleared all the same.
    for (const auto& t : tokens)
        if (!t.IsTrivia()) significant = true;
    if (significant) out.push_back({buffer_.trimmed(), startLine_});
    buffer_.clear();
    block_ = false;
    return out;
}

std::vector<TScriptStatement> TSqlPlusSplitter::AddLine(const QString& rawLine) {
    ++lineNumber_;
    QString line = rawLine;
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QString trimmed = line.trimmed();
    if (trimmed == QLatin1String("/")) return Flush();
    // Skipping applies only between statements; once one has begun, blank and comment lines stay
    // in its text.
    if (buffer_.isEmpty()) {
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")) ||
            trimmed.compare(QLatin1String("REM"), Qt::CaseInsensitive) == 0 ||
            trimmed.startsWith(QLatin1String("REM "), Qt::CaseInsensitive))
            return {};
        startLine_ = lineNumber_;
        block_ = IsBlockStart(line);
    }
    buffer_ += line + QLatin1Char('\n');
    if (block_ || !trimmed.endsWith(QLatin1Char(';'))) return {};
    // The ';' must be a token of its own: not inside a literal or a comment.
    const auto tokens = TokenizeSql(buffer_);
    // The buffer ends with the newline added above, so trailing whitespace is passed over first.
    int last = int(tokens.size()) - 1;
    while (last >= 0 && tokens[size_t(last)].Is(TSqlTokenKind::Whitespace))
        --last;
    if (last < 0 || !tokens[size_t(last)].IsSymbol(u";")) return {};
    // Cuts the ';' off: in "SELECT 1;" it is at position 8, which leaves "SELECT 1".
    buffer_.truncate(tokens[size_t(last)].position);
    return Flush();
}

std::vector<TScriptStatement> TSqlPlusSplitter::Finish() {
    return Flush();
}
