#pragma once

#include "QStringPrinter.h"
#include "SuiteEngines.h"
#include "TempFolder.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "quira_connection.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// A fresh demo suite database, opened as a host opens it (the C API), and the alias
// Data_Base bound to that connection as the module binds it. On the embedded engine (a file
// in a temporary folder) unless a subclass names another engine (SuiteDbEngineFixture).
class SuiteDbFixture : public ::testing::Test {
protected:
    virtual const char* Engine() const { return SuiteEngines::kSqlite; }

    void SetUp() override {
        QString reason;
        path_ = SuiteEngines::NewDemoDatabase(Engine(), folder_, reason);
        if (path_.isEmpty()) GTEST_SKIP() << reason.toStdString();
        host_ = OpenHost(SuiteEngines::OpenFlags(Engine()));
        ASSERT_NE(host_, nullptr);
        database_ = std::make_unique<TDatabase>();
        database_->SetDatabaseName(QStringLiteral("Data_Base"));
        database_->SetDriverName(QStringLiteral("ORACLE"));
        database_->SetHandle(QString::fromLatin1(host_->driver), host_->native);
    }

    void TearDown() override {
        otherSession_.reset();
        if (otherHost_) quira_connection_close(otherHost_);
        database_.reset();
        quira_connection_close(host_);
    }

    // Another connection to the same database: another database session.
    QuiraConnection* OpenHost(int flags = 0) {
        QuiraConnection* c = nullptr;
        char error[512] = "";
        EXPECT_EQ(quira_connection_open(path_.toUtf8().constData(), flags, &c, error, sizeof error),
                  QUIRA_OK)
            << error;
        return c;
    }

    // Another workstation's session on the same database, reached through the alias
    // "Other" in the dialect the module speaks.
    TDatabase& OtherSession() {
        if (!otherSession_) {
            otherHost_ = OpenHost();
            otherSession_ = std::make_unique<TDatabase>();
            otherSession_->SetDatabaseName(QStringLiteral("Other"));
            otherSession_->SetDriverName(QStringLiteral("ORACLE"));
            otherSession_->SetHandle(QString::fromLatin1(otherHost_->driver), otherHost_->native);
        }
        return *otherSession_;
    }
    void OtherExec(const QString& sql) {
        OtherSession();
        Query(sql, QStringLiteral("Other"))->ExecSQL();
    }

    std::unique_ptr<TQuery> Query(const QString& sql,
                                  const QString& alias = QStringLiteral("Data_Base")) {
        auto q = std::make_unique<TQuery>();
        q->SetDatabaseName(alias);
        q->SQL().SetText(sql);
        return q;
    }

    // Every row as its values joined by '|' (NULL as nothing).
    static QStringList Rows(TQuery& q) {
        if (!q.Active()) q.Open();
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList values;
            for (int c = 0; c < q.FieldCount(); ++c)
                values << q.Fields(c)->AsString();
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }

    QStringList Rows(const QString& sql) {
        auto q = Query(sql);
        return Rows(*q);
    }

    void Exec(const QString& sql) { Query(sql)->ExecSQL(); }

    // The message of the error a statement raises; "<no error>" when it runs.
    QString Error(const QString& sql) {
        try {
            auto q = Query(sql);
            if (sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
                q->Open();
            else
                q->ExecSQL();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return QStringLiteral("<no error>");
    }

    TempFolder folder_;
    QString path_;
    QuiraConnection* host_ = nullptr;
    std::unique_ptr<TDatabase> database_;
    QuiraConnection* otherHost_ = nullptr;
    std::unique_ptr<TDatabase> otherSession_;
};

// The same on the engine the test's parameter names (SuiteEngines::Both()).
class SuiteDbEngineFixture : public SuiteDbFixture,
                             public ::testing::WithParamInterface<const char*> {
protected:
    const char* Engine() const override { return GetParam(); }
    bool OnServer() const {
        return QString::fromLatin1(GetParam()) == QLatin1String(SuiteEngines::kPostgres);
    }
    // Runs the server's own SQL on this database as its superuser, past the layer (a fault
    // a test sets up); gives psql's output.
    QString ServerSql(const QString& sql) {
        return PgCluster::Shared()->Psql(SuiteEngines::ServerDatabaseName(path_), sql);
    }
};
