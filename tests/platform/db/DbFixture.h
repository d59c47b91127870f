#pragma once

#include "../../support/ScratchDb.h"
#include "../../support/SuiteEngines.h"
#include "../../support/TempFolder.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/postgres/PgApi.h"
#include "platform/db/sqlite/SqliteApi.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// A scratch database with a small table, and a database component on it named by the alias
// the system uses: a file of the embedded engine, or a database on the tests' PostgreSQL
// cluster when a subclass names that engine (DbEngineFixture).
class DbFixture : public ::testing::Test {
protected:
    virtual const char* Engine() const { return SuiteEngines::kSqlite; }
    bool OnServer() const {
        return QString::fromLatin1(Engine()) == QLatin1String(SuiteEngines::kPostgres);
    }

    void SetUp() override {
        database_ = std::make_unique<TDatabase>();
        database_->SetDatabaseName(QStringLiteral("Data_Base"));
        if (!OnServer()) {
            path_ = folder_.Path(QStringLiteral("test.db"));
            Raw(QStringLiteral(
                "CREATE TABLE ITEM (ID INTEGER PRIMARY KEY, CODE NUMBER(10) UNIQUE, "
                "NAME VARCHAR2(40), PRICE NUMBER(12,2), BORN DATE, NOTE CLOB);"
                "INSERT INTO ITEM VALUES (1, 10, 'caixa', 1.5, '2024-01-05 00:00:00', NULL),"
                "(2, 20, 'banco', NULL, NULL, 'memo'), (3, 30, 'clientes', 3, NULL, NULL)"));
            database_->Params().Add(QStringLiteral("PATH=") + path_);
            return;
        }
        PgCluster* cluster = PgCluster::Shared();
        if (!cluster) GTEST_SKIP() << PgCluster::MissingReason().toStdString();
        path_ = cluster->CreateDatabase();
#ifdef QUIRA_ORACLE_FUNCTIONS_SQL
        // The server-side helpers the Oracle dialect's statements call.
        QFile helpers(QStringLiteral(QUIRA_ORACLE_FUNCTIONS_SQL));
        if (helpers.open(QIODevice::ReadOnly)) Raw(QString::fromUtf8(helpers.readAll()));
#endif
        Raw(QStringLiteral(
            "CREATE TABLE ITEM (ID INTEGER PRIMARY KEY, CODE NUMERIC(10) UNIQUE, "
            "NAME VARCHAR(40), PRICE NUMERIC(12,2), BORN TIMESTAMP(0), NOTE TEXT);"
            "INSERT INTO ITEM VALUES (1, 10, 'caixa', 1.5, '2024-01-05 00:00:00', NULL),"
            "(2, 20, 'banco', NULL, NULL, 'memo'), (3, 30, 'clientes', 3, NULL, NULL)"));
        database_->Params().Add(QStringLiteral("ENGINE=POSTGRESQL"));
        database_->Params().Add(QStringLiteral("PATH=") + path_);
    }

    // A query on the alias, spelled as some of the system's queries spell it.
    std::unique_ptr<TQuery> Query(const QString& sql) {
        auto q = std::make_unique<TQuery>();
        q->SetDatabaseName(QStringLiteral("data_base"));
        q->SQL().SetText(sql);
        return q;
    }

    QString Scalar(const QString& sql) {
        auto q = Query(sql);
        q->Open();
        return q->IsEmpty() ? QStringLiteral("<none>") : q->Fields(0)->AsString();
    }

    // Every row's values joined by '|' (NULL as '-'), the rows by ','.
    QString Joined(const QString& sql) {
        auto q = Query(sql);
        q->Open();
        QStringList rows;
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList values;
            for (int c = 0; c < q->FieldCount(); ++c)
                values << (q->Fields(c)->IsNull() ? QStringLiteral("-") : q->Fields(c)->AsString());
            rows << values.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char(','));
    }

    // Runs the engine's own SQL on another connection, past the layer under test.
    void Raw(const QString& sql) {
        if (OnServer())
            PgCluster::Shared()->Psql(SuiteEngines::ServerDatabaseName(path_), sql);
        else
            ScratchDb::Exec(path_, sql);
    }

    // Another user's connection that starts a transaction with the statement and holds what
    // it wrote until OtherCommit().
    void OtherBegin(const QString& sql) {
        const QByteArray text = "BEGIN; " + sql.toUtf8();
        if (OnServer()) {
            otherServer_ = PgApi::Connect(path_);
            PgApi::Exec(otherServer_.get(), text.constData());
        } else {
            otherFile_ = SqliteApi::Open(path_);
            SqliteApi::Exec(otherFile_.get(), ("BEGIN IMMEDIATE; " + sql.toUtf8()).constData());
        }
    }
    void OtherCommit() {
        if (OnServer())
            PgApi::Exec(otherServer_.get(), "COMMIT");
        else
            SqliteApi::Exec(otherFile_.get(), "COMMIT");
    }

    TempFolder folder_;
    QString path_; // the file, or the server database's connection string
    std::unique_ptr<TDatabase> database_;
    SqliteApi::THandle otherFile_;
    PgApi::TConnHandle otherServer_;
};

// The same on the engine the test's parameter names (SuiteEngines::Both()), spoken to in the
// Oracle dialect, as the system's screens speak to either.
class DbEngineFixture : public DbFixture, public ::testing::WithParamInterface<const char*> {
protected:
    const char* Engine() const override { return GetParam(); }
    void SetUp() override {
        DbFixture::SetUp();
        if (database_) database_->SetDriverName(QStringLiteral("ORACLE"));
    }
};
