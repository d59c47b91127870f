#pragma once

#include "../../support/PgCluster.h"
#include "../../support/QStringPrinter.h"
#include "server/postgres/PgSuiteSchema.h"

#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>

// A connection of the tests' own, straight on libpq.
struct PgConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using PgConn = std::unique_ptr<PGconn, PgConnDeleter>;

inline PgConn PgConnect(const QString& conninfo) {
    PgConn conn(PQconnectdb(conninfo.toUtf8().constData()));
    if (PQstatus(conn.get()) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn.get()));
    PQsetNoticeProcessor(
        conn.get(), [](void*, const char*) {}, nullptr);
    return conn;
}

// What a statement gave: its rows (columns joined by '|', NULL as "<null>") or the server's
// primary error message.
struct PgOutcome {
    bool ok = false;
    QStringList rows;
    QString error; // the primary message
    QString full;  // the whole text, as a client shows it
};

inline PgOutcome PgRun(PGconn* conn, const QString& sql, const QVariantList& values = {}) {
    std::vector<QByteArray> data;
    std::vector<const char*> pointers;
    for (const QVariant& v : values)
        data.push_back(v.isNull() ? QByteArray() : v.toString().toUtf8());
    for (qsizetype i = 0; i < values.size(); ++i)
        pointers.push_back(values[i].isNull() ? nullptr : data[size_t(i)].constData());
    // Without values, a text may hold several statements.
    PGresult* r = values.isEmpty()
                      ? PQexec(conn, sql.toUtf8().constData())
                      : PQexecParams(conn, sql.toUtf8().constData(), int(values.size()), nullptr,
                                     pointers.data(), nullptr, nullptr, 0);
    PgOutcome out;
    const ExecStatusType status = PQresultStatus(r);
    out.ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!out.ok) {
        const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
        out.error = QString::fromUtf8(primary ? primary : PQerrorMessage(conn));
        out.full = QString::fromUtf8(PQresultErrorMessage(r));
    }
    for (int row = 0; row < PQntuples(r); ++row) {
        QStringList columns;
        for (int c = 0; c < PQnfields(r); ++c)
            columns << (PQgetisnull(r, row, c) ? QStringLiteral("<null>")
                                               : QString::fromUtf8(PQgetvalue(r, row, c)));
        out.rows << columns.join(QLatin1Char('|'));
    }
    PQclear(r);
    return out;
}

// Rows of a statement that must succeed.
inline QStringList PgRows(PGconn* conn, const QString& sql, const QVariantList& values = {}) {
    const PgOutcome out = PgRun(conn, sql, values);
    if (!out.ok) ADD_FAILURE() << sql.toStdString() << ": " << out.error.toStdString();
    return out.rows;
}

inline QString PgValue(PGconn* conn, const QString& sql, const QVariantList& values = {}) {
    const QStringList rows = PgRows(conn, sql, values);
    return rows.isEmpty() ? QString() : rows.first();
}

// A database of the shared cluster holding the suite's objects and the demo rows, copied for
// each test from one made the first time.
class PgSuiteFixture : public ::testing::Test {
protected:
    void SetUp() override {
        cluster_ = PgCluster::Shared();
        if (!cluster_) GTEST_SKIP() << PgCluster::MissingReason().toStdString();
        static QString demoTemplate = cluster_->DemoTemplate();
        if (demoTemplate.isEmpty()) {
            const QString name = cluster_->NewDatabaseName();
            cluster_->Psql(QStringLiteral("postgres"),
                           QStringLiteral("CREATE DATABASE %1").arg(name));
            PgConn conn = PgConnect(cluster_->ConnectionString(name));
            TPgSuiteSchema::CreateOrUpgrade(conn.get());
            TPgSuiteSchema::FillDemo(conn.get());
            demoTemplate = name;
        }
        conninfo_ = cluster_->CreateDatabase(demoTemplate);
    }

    // A new session, set up as the suite's programs set up theirs.
    PgConn Session(const QString& conninfo = {}) {
        PgConn conn = PgConnect(conninfo.isEmpty() ? conninfo_ : conninfo);
        TPgSuiteSchema::SetUpSession(conn.get());
        return conn;
    }

    PgCluster* cluster_ = nullptr;
    QString conninfo_;
};
