#pragma once

// The suite database on either engine, for tests that must see the same behaviour on both:
// a file of the embedded engine, or a database on the tests' throwaway PostgreSQL cluster.
#include "PgCluster.h"
#include "TempFolder.h"
#include "quira_connection.h"

#include <QString>
#include <gtest/gtest.h>
#include <string>

namespace SuiteEngines {

inline const char* const kSqlite = QUIRA_ENGINE_SQLITE;
inline const char* const kPostgres = QUIRA_ENGINE_POSTGRESQL;

// Both engines, as the parameter of a parameterised fixture.
inline auto Both() {
    return ::testing::Values(kSqlite, kPostgres);
}
inline std::string Name(const ::testing::TestParamInfo<const char*>& info) {
    return QString::fromLatin1(info.param).toLower().toStdString();
}

// A new suite database with the demo data, as quira_connection_open takes it: a file in
// folder, or a fresh copy of a demo database on the cluster (made once per test program,
// through the same call a host uses to create one). Empty when the engine is not there
// (reason says why).
inline QString NewDemoDatabase(const char* engine, const TempFolder& folder, QString& reason) {
    if (QString::fromLatin1(engine) != QLatin1String(kPostgres))
        return folder.Path(QStringLiteral("suite.db"));
    PgCluster* cluster = PgCluster::Shared();
    if (!cluster) {
        reason = PgCluster::MissingReason();
        return {};
    }
    static QString demoTemplate = cluster->DemoTemplate();
    if (demoTemplate.isEmpty()) {
        const QString name = cluster->NewDatabaseName();
        cluster->Psql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(name));
        QuiraConnection* c = nullptr;
        char error[512] = "";
        if (quira_connection_open(cluster->ConnectionString(name).toUtf8().constData(),
                                  QUIRA_OPEN_CREATE | QUIRA_OPEN_DEMO, &c, error,
                                  sizeof error) != QUIRA_OK) {
            reason = QString::fromUtf8(error);
            ADD_FAILURE() << "demo database on the cluster: " << error;
            return {};
        }
        quira_connection_close(c);
        demoTemplate = name;
    }
    return cluster->CreateDatabase(demoTemplate);
}

// The name of a database on the cluster, from the connection string NewDemoDatabase gave.
inline QString ServerDatabaseName(const QString& connection) {
    for (const QString& pair : connection.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (pair.startsWith(QLatin1String("dbname="))) return pair.mid(7);
    return {};
}

// Flags that open the database NewDemoDatabase gave: the file is created on first use, the
// server's objects are already there.
inline int OpenFlags(const char* engine) {
    return QString::fromLatin1(engine) == QLatin1String(kPostgres)
               ? 0
               : QUIRA_OPEN_CREATE | QUIRA_OPEN_DEMO;
}

} // namespace SuiteEngines
