#pragma once

// Statements that reached the engine on the host's connection since this object was made,
// counted by a word they hold: the embedded engine's own trace, or on the server the
// client library's trace of the messages sent (a statement prepared once and run many
// times counts each run). Statements run inside routines and triggers are not counted.
#include "SuiteEngines.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "quira_connection.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>

class EngineStatements {
public:
    explicit EngineStatements(QuiraConnection* host) : host_(host) {
        if (!OnServer()) {
            SqliteApi::Trace(static_cast<sqlite3*>(host->native), &trace_);
            return;
        }
        file_ = open_memstream(&buffer_, &size_);
        PQtrace(static_cast<PGconn*>(host->native), file_);
        PQsetTraceFlags(static_cast<PGconn*>(host->native), PQTRACE_SUPPRESS_TIMESTAMPS);
    }
    ~EngineStatements() {
        if (!OnServer()) {
            SqliteApi::Trace(static_cast<sqlite3*>(host_->native), nullptr);
            return;
        }
        PQuntrace(static_cast<PGconn*>(host_->native));
        std::fclose(file_);
        std::free(buffer_);
    }
    EngineStatements(const EngineStatements&) = delete;
    EngineStatements& operator=(const EngineStatements&) = delete;

    // How many statements run named the word (letter case ignored).
    int Naming(const QString& word) const {
        QStringList statements = statements_;
        if (OnServer()) statements = ServerStatements();
        int n = 0;
        for (const QString& s : statements)
            if (s.contains(word, Qt::CaseInsensitive)) ++n;
        return n;
    }

private:
    bool OnServer() const {
        return QString::fromLatin1(host_->driver) == QLatin1String(SuiteEngines::kPostgres);
    }

    // Every statement run: each simple query's text, and the text of a prepared statement
    // each time it is bound to run. The trace prints a message's length before it, which
    // tells where a text ends even when it holds quotes or line breaks.
    QStringList ServerStatements() const {
        std::fflush(file_);
        const QByteArray trace(buffer_, qsizetype(size_));
        QHash<QByteArray, QByteArray> prepared;
        QStringList run;
        qsizetype at = 0;
        while (at < trace.size()) {
            qsizetype end = trace.indexOf('\n', at);
            if (end < 0) end = trace.size();
            // F <length> <message> ...
            const QList<QByteArray> head = trace.mid(at, qMin<qsizetype>(end - at, 64)).split('\t');
            if (head.size() >= 4 && head[0] == "F") {
                const int length = head[1].toInt();
                const qsizetype body = at + head[0].size() + head[1].size() + head[2].size() + 3;
                if (head[2] == "Query") {
                    // Query: text \0
                    const QByteArray text = trace.mid(body + 2, length - 5);
                    run << QString::fromUtf8(text);
                    end = trace.indexOf('\n', body + 2 + text.size());
                } else if (head[2] == "Parse") {
                    // Parse: name \0 text \0 int16 count, int32 types
                    const qsizetype nameEnd = trace.indexOf('"', body + 2);
                    const QByteArray name = trace.mid(body + 2, nameEnd - body - 2);
                    const qsizetype textAt = nameEnd + 3;
                    for (int count = 0; count < 1000; ++count) {
                        const qsizetype textLength =
                            length - 4 - (name.size() + 1) - 1 - 2 - 4 * count;
                        if (textLength < 0) break;
                        const QByteArray after = trace.mid(textAt + textLength, 12);
                        if (after.startsWith("\" " + QByteArray::number(count))) {
                            prepared[name] = trace.mid(textAt, textLength);
                            end = trace.indexOf('\n', textAt + textLength);
                            break;
                        }
                    }
                } else if (head[2] == "Bind") {
                    // Bind: portal \0 statement \0 ...
                    const qsizetype portalEnd = trace.indexOf('"', body + 2);
                    const qsizetype nameAt = portalEnd + 3;
                    const QByteArray name = trace.mid(nameAt, trace.indexOf('"', nameAt) - nameAt);
                    run << QString::fromUtf8(prepared.value(name));
                }
            }
            if (end < 0) break;
            at = end + 1;
        }
        return run;
    }

    QuiraConnection* host_;
    QStringList statements_; // the embedded engine's
    const SqliteApi::TTrace trace_ = [this](const QString& text) {
        // Statements run inside triggers and routines come as comments.
        if (!text.startsWith(QLatin1String("--"))) statements_ << text;
    };
    std::FILE* file_ = nullptr;
    char* buffer_ = nullptr;
    size_t size_ = 0;
};
