#pragma once

#include <QString>
#include <vector>

// Tokenizer for the SQL the system writes (Oracle's dialect). It knows string literals,
// double-quoted identifiers, comments and parameters, so that parameter parsing and the
// dialect adapter never look inside a literal.
enum class TSqlTokenKind {
    Whitespace,
    Comment,     // -- to end of line, or /* ... */
    String,      // '...' with '' inside
    QuotedIdent, // "..." with "" inside
    Identifier,  // word: letters, digits, _, $, #
    Number,      // 12, 3.5, .5, 1e3
    Parameter,   // :name, :"quoted name", :1, or the engine's ?N
    Symbol       // operators and punctuation; "::", ":=", "||", "<>", "<=", ">=", "!=" as one
};

struct TSqlToken {
    TSqlTokenKind kind;
    QString text; // the token exactly as written
    int position; // offset in the source text
    // Parameters: the name without the colon and quotes (the number for :1 and ?1).
    // Quoted identifiers: the identifier without quotes. Otherwise empty.
    QString name;
    bool unterminated = false; // literal, identifier or comment without its closing mark

    bool Is(TSqlTokenKind k) const { return kind == k; }
    bool IsSymbol(QStringView s) const { return kind == TSqlTokenKind::Symbol && text == s; }
    // Identifier that equals the word, letter case ignored.
    bool IsWord(QStringView word) const {
        return kind == TSqlTokenKind::Identifier && text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool IsTrivia() const {
        return kind == TSqlTokenKind::Whitespace || kind == TSqlTokenKind::Comment;
    }
};

std::vector<TSqlToken> TokenizeSql(const QString& sql);

// Joins tokens back into text.
QString JoinTokens(const std::vector<TSqlToken>& tokens);

// Text of a double-quoted identifier: inner double quotes doubled.
QString QuoteIdentifier(const QString& name);
// Text of a string literal: inner single quotes doubled.
QString QuoteString(const QString& value);
