#pragma once

#include "../../support/TempFolder.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

// A scratch database file with a small table, and a database component on it named by the
// alias the system uses.
class DbFixture : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = folder_.Path(QStringLiteral("test.db"));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.toUtf8().constData(), &db), SQLITE_OK);
        Exec(db, "CREATE TABLE ITEM (ID INTEGER PRIMARY KEY, CODE NUMBER(10) UNIQUE, "
                 "NAME VARCHAR2(40), PRICE NUMBER(12,2), BORN DATE, NOTE CLOB)");
        Exec(db, "INSERT INTO ITEM VALUES (1, 10, 'caixa', 1.5, '2024-01-05 00:00:00', NULL),"
                 "(2, 20, 'banco', NULL, NULL, 'memo'), (3, 30, 'clientes', 3, NULL, NULL)");
        sqlite3_close(db);
        database_ = std::make_unique<TDatabase>();
        database_->SetDatabaseName(QStringLiteral("Data_Base"));
        database_->Params().Add(QStringLiteral("PATH=") + path_);
    }

    static void Exec(sqlite3* db, const char* sql) {
        char* err = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    }

    // A query on the alias, spelled as some of the system's queries spell it.
    std::unique_ptr<TQuery> Query(const QString& sql) {
        auto q = std::make_unique<TQuery>();
        q->SetDatabaseName(QStringLiteral("data_base"));
        q->SQL().SetText(sql);
        return q;
    }

    // Reads one value straight from the file, bypassing the layer under test.
    QString Scalar(const QString& sql) {
        auto q = Query(sql);
        q->Open();
        return q->IsEmpty() ? QStringLiteral("<none>") : q->Fields(0)->AsString();
    }

    TempFolder folder_;
    QString path_;
    std::unique_ptr<TDatabase> database_;
};
