#pragma once

#include "../../../support/PgCluster.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/postgres/PgApi.h"
#include "platform/db/postgres/PostgresDriver.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>

// A fresh database of the throwaway cluster with a small table, a database component on it
// under the alias the system uses, and a second session of our own that looks at the
// database past the layer under test (as another workstation would).
class PgFixture : public ::testing::Test {
protected:
    void SetUp() override {
        PG_CLUSTER_OR_SKIP(cluster);
        PostgresDriver::Register();
        conninfo_ = cluster->CreateDatabase();
        other_ = PgApi::Connect(conninfo_);
        Run("CREATE TABLE item (id integer PRIMARY KEY, code numeric(10) UNIQUE, "
            "name varchar(40), price numeric(12,2), born timestamp(0), note text);"
            "INSERT INTO item VALUES (1, 10, 'caixa', 1.5, '2024-01-05', NULL),"
            "(2, 20, 'banco', NULL, NULL, 'memo'), (3, 30, 'clientes', 3, NULL, NULL)");
        database_ = std::make_unique<TDatabase>();
        database_->SetDatabaseName(QStringLiteral("Data_Base"));
        database_->Params().Add(QStringLiteral("ENGINE=POSTGRESQL"));
        database_->Params().Add(QStringLiteral("PATH=") + conninfo_);
    }

    std::unique_ptr<TQuery> Query(const QString& sql) {
        auto q = std::make_unique<TQuery>();
        q->SetDatabaseName(QStringLiteral("data_base"));
        q->SQL().SetText(sql);
        return q;
    }

    // Runs statements on the other session.
    void Run(const char* sql) { PgApi::Exec(other_.get(), sql); }
    // The first value a statement gives on the other session ("<null>" for NULL).
    QString Other(const char* sql) {
        const PgApi::TResult res = PgApi::Exec(other_.get(), sql);
        if (PQntuples(res.get()) == 0 || PQgetisnull(res.get(), 0, 0)) return "<null>";
        return QString::fromUtf8(PQgetvalue(res.get(), 0, 0));
    }
    // What the layer's own session is doing, seen from the other one.
    QString LayerState() {
        const QByteArray sql = "SELECT state FROM pg_stat_activity WHERE pid = " +
                               QByteArray::number(PQbackendPID(LayerConn()));
        return Other(sql.constData());
    }
    PGconn* LayerConn() { return static_cast<PGconn*>(database_->Connection().NativeHandle()); }

    QString conninfo_;
    PgApi::TConnHandle other_;
    std::unique_ptr<TDatabase> database_;
};
