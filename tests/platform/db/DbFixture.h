#pragma once

#include "../../support/ScratchDb.h"
#include "../../support/TempFolder.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <gtest/gtest.h>
#include <memory>

// A scratch database file with a small table, and a database component on it named by the
// alias the system uses.
class DbFixture : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = folder_.Path(QStringLiteral("test.db"));
        ScratchDb::Exec(
            path_, "CREATE TABLE ITEM (ID INTEGER PRIMARY KEY, CODE NUMBER(10) UNIQUE, "
                   "NAME VARCHAR2(40), PRICE NUMBER(12,2), BORN DATE, NOTE CLOB);"
                   "INSERT INTO ITEM VALUES (1, 10, 'caixa', 1.5, '2024-01-05 00:00:00', NULL),"
                   "(2, 20, 'banco', NULL, NULL, 'memo'), (3, 30, 'clientes', 3, NULL, NULL)");
        database_ = ScratchDb::Alias(path_);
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
