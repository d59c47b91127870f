#pragma once

#include <QString>
#include <vector>

// One statement of a script and the line it starts on (counting from 1).
struct TScriptStatement {
    QString text;
    int line = 0;
};

// Splits a script into statements as SQL*Plus does: a ';' that ends a line (outside
// literals and comments) ends a statement; a block that begins with BEGIN or DECLARE, or
// a CREATE of a procedure, function, package or trigger, ends at a line holding only '/';
// a '/' line also runs what is pending. Blank lines and comment lines between statements
// are skipped.
class TSqlPlusSplitter {
public:
    // The statements that this line completes.
    std::vector<TScriptStatement> AddLine(const QString& line);
    // What is left at the end of the input; SQL*Plus would drop it, we run it.
    std::vector<TScriptStatement> Finish();
    // Whether a statement has begun and not ended.
    bool Pending() const { return !buffer_.isEmpty(); }

private:
    bool IsBlockStart(const QString& line) const;
    std::vector<TScriptStatement> Flush();

    QString buffer_;
    int startLine_ = 0;
    int lineNumber_ = 0;
    bool block_ = false;
};
