#pragma once

// quira-db run as its own program, as an administrator or a script runs it: the given
// standard input, and no role password from the tests' environment. The test target defines
// QUIRA_DB_TOOL.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct TQuiraDbRun {
    int code = -1; // -1 when it did not end by itself
    QString out;
    QString err;
};

inline TQuiraDbRun QuiraDb(const QStringList& args, const QString& input = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QUIRA_ROLE_PASSWORD"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUIRA_DB_TOOL), args);
    p.write(input.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
