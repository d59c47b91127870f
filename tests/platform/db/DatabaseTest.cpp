/*
 * Checks the connection object under the queries: connecting on first use, the handler run after
 * connecting, adopting a connection that belongs to a host, transactions and lookup by alias. The
 * database starts out unconnected, and a query's Open is enough to connect it. An adopted
 * connection is only borrowed, so unbinding closes the datasets but leaves the connection working
 * for its owner.
 */
#include "DbFixture.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/sqlite/SqliteApi.h"

class DatabaseTest : public DbFixture {};

TEST_F(DatabaseTest, ConnectingByItselfRunsTheAfterConnectHandler) {
    QStringList log;
    // The handler opens a query on the database that is just connecting. That must use the new
    // connection and not start another connect; the single \"after connect\" in the log confirms
    // it.
    database_->AfterConnect = [&](TDatabase* db) {
        log << QStringLiteral("after connect");
        auto q = Query(QStringLiteral("SELECT COUNT(*) FROM ITEM"));
        q->Open(); // the connection is usable inside the handler
        log << q->Fields(0)->AsString();
        EXPECT_FALSE(db->Bound());
    };
    EXPECT_FALSE(database_->Connected());
    auto q = Query(QStringLiteral("SELECT NAME FROM ITEM ORDER BY ID"));
    q->Open(); // the first query connects
    EXPECT_EQ(log, (QStringList{"after connect", "3"}));
    EXPECT_TRUE(database_->Connected());
    EXPECT_EQ(q->Fields(0)->AsString(), QStringLiteral("caixa"));
}

TEST_F(DatabaseTest, AFailingAfterConnectFailsTheOpen) {
    database_->AfterConnect = [](TDatabase*) {
        throw EDatabaseError(QStringLiteral("role refused"));
    };
    auto q = Query(QStringLiteral("SELECT NAME FROM ITEM"));
    try {
        q->Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("role refused"));
    }
    // An error in the handler undoes the connect, so no half-prepared connection is left for the
    // next query.
    EXPECT_FALSE(database_->Connected());
    EXPECT_FALSE(q->Active());
}

TEST_F(DatabaseTest, AnAdoptedConnectionSkipsTheLoginStepsAndStaysOpenForItsHost) {
    // This handle owns the connection and database_ gets only the raw pointer, so it must stay
    // alive for as long as it is bound.
    const SqliteApi::THandle hostConnection = SqliteApi::Open(path_);
    sqlite3* host = hostConnection.get();
    int afterConnect = 0;
    database_->AfterConnect = [&](TDatabase*) { ++afterConnect; };
    database_->SetHandle(QStringLiteral("sqlite"), host);
    EXPECT_TRUE(database_->Bound());
    auto q = Query(QStringLiteral("SELECT COUNT(*) FROM ITEM"));
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsInteger(), 3);
    EXPECT_EQ(afterConnect, 0);

    database_->SetHandle(QStringLiteral("SQLITE"), nullptr); // unbind
    EXPECT_FALSE(q->Active());                               // its datasets are closed
    EXPECT_FALSE(database_->Connected());
    // The host's connection still works.
    EXPECT_EQ(ScratchDb::Value(host, "SELECT COUNT(*) FROM ITEM"), QStringLiteral("3"));
    // The pointer only has to be non-null here; the unknown driver name is what gets refused.
    EXPECT_THROW(database_->SetHandle(QStringLiteral("NOSUCH"), this), EDatabaseError);
}

TEST_F(DatabaseTest, TransactionsAndAliasLookup) {
    EXPECT_EQ(TDatabase::FindDatabase(QStringLiteral("DATA_BASE")), database_.get());
    // Aliases are found regardless of case.
    EXPECT_EQ(TDatabase::FindDatabase(QStringLiteral("Data_base")), database_.get());
    EXPECT_EQ(TDatabase::FindDatabase(QStringLiteral("other")), nullptr);
    database_->Open();
    EXPECT_FALSE(database_->InTransaction());
    database_->StartTransaction();
    EXPECT_TRUE(database_->InTransaction());
    Query(QStringLiteral("UPDATE ITEM SET NAME = 'x'"))->ExecSQL();
    database_->Rollback();
    EXPECT_FALSE(database_->InTransaction());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT NAME FROM ITEM WHERE ID = 1")),
              QStringLiteral("caixa"));
    // The rollback has already ended the transaction, so there is nothing to commit.
    EXPECT_THROW(database_->Commit(), EDatabaseError);

    // Engine errors reach the caller with the engine's own text.
    auto dup = Query(QStringLiteral("INSERT INTO ITEM (ID, CODE) VALUES (7, 10)"));
    try {
        dup->ExecSQL();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("UNIQUE constraint failed: ITEM.CODE"));
    }

    auto open = Query(QStringLiteral("SELECT * FROM ITEM"));
    open->Open();
    database_->CloseDataSets();
    EXPECT_FALSE(open->Active());
}
