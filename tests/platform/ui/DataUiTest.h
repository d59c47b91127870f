#pragma once

#include "../../support/QStringPrinter.h"
#include "../../support/ScratchDb.h"
#include "../../support/TempFolder.h"
#include "../../support/UiTest.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <QApplication>
#include <QStringList>
#include <memory>

// A fresh application and a scratch database with a small table, a query on it with
// cached updates (posts stay local) and its data source. Failures that reach the
// application's handler are collected in errors_.
class DataUiTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        app_->OnException = [this](QObject*, const Exception& e) { errors_ << e.Message(); };
        path_ = folder_.Path(QStringLiteral("ui.db"));
        ScratchDb::Exec(path_, "CREATE TABLE ITEM (ID INTEGER PRIMARY KEY, CODE NUMBER(10), "
                               "NAME VARCHAR2(40), BORN DATE, FLAG NUMBER(1));"
                               "INSERT INTO ITEM VALUES (1, 10, 'caixa', '2024-01-05 00:00:00', 1),"
                               "(2, 20, 'banco', NULL, NULL), (3, 30, 'clientes', NULL, 0)");
        database_ = ScratchDb::Alias(path_);
        query_ = std::make_unique<TQuery>();
        query_->SetDatabaseName(QStringLiteral("Data_Base"));
        query_->SetCachedUpdates(true);
        query_->SQL().SetText(QStringLiteral("SELECT * FROM ITEM ORDER BY ID"));
        source_ = std::make_unique<TDataSource>();
        source_->SetDataSet(query_.get());
    }

    void TearDown() override {
        // An edit in progress ends while failures still reach errors_.
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        UiTest::TearDown(); // the controls go first
        source_.reset();
        query_.reset();
        database_.reset();
    }

    // Rows of another table of many rows, made by the engine.
    void AddNumbers(int rows) {
        ScratchDb::Exec(path_,
                        QStringLiteral("CREATE TABLE NUMBERS AS WITH RECURSIVE n(i) AS "
                                       "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                       "SELECT i AS N, 'row ' || i AS LABEL FROM n")
                            .arg(rows));
    }

    TempFolder folder_;
    QString path_;
    std::unique_ptr<TDatabase> database_;
    std::unique_ptr<TQuery> query_;
    std::unique_ptr<TDataSource> source_;
    QStringList errors_;
};
