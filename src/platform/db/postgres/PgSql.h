#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// What the driver needs to know of a statement text before the server sees it.
namespace PgSql {

// The highest ?N of a text (0 when it has none); literals and comments do not count.
int HighestParameter(const QString& sql);

struct TServerText {
    // The text with ?N written as the server's $k, numbered 1, 2, ... in order of first use
    // (the server wants every $k it is told of to be used).
    QByteArray sql;
    // parameters[k - 1]: the ?N that $k stands for.
    std::vector<int> parameters;
    // A query that writes nothing by itself (SELECT, VALUES, WITH of queries; no locking
    // clause, no INTO): it may run inside the read transaction that keeps a cursor open.
    // Routines it calls may still write: see functions.
    bool readOnly = false;
    // The routines it calls, as "schema.name" or "name", lower case unless quoted.
    QStringList functions;
};

// Reads a text with the project's lexer: string literals, quoted names, comments and
// dollar-quoted bodies are never changed.
TServerText ToServerText(const QString& sql);

} // namespace PgSql
