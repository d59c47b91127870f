#include "../../../support/QStringPrinter.h"
#include "PgFixture.h"
#include "platform/db/EDatabaseError.h"

#include <QTest>

// Large results are read a screenful at a time while other statements run on the same
// connection; nothing that a statement writes waits for the reading to end.
class PgFetchTest : public PgFixture {
protected:
    static constexpr int kRows = 100000;

    void SetUp() override {
        PgFixture::SetUp();
        if (IsSkipped()) return;
        // Each row the server produces takes a number: how many it has produced shows.
        Run("CREATE SEQUENCE made; CREATE TABLE big AS SELECT i AS id, 'linha ' || i AS txt "
            "FROM generate_series(1, 100000) i; ALTER TABLE big ADD PRIMARY KEY (id)");
    }

    std::unique_ptr<TQuery> Big() {
        auto q = Query(QStringLiteral("SELECT id, txt, nextval('made') AS n FROM big ORDER BY id"));
        q->Open();
        return q;
    }
    int Made() { return Other("SELECT last_value FROM made").toInt(); }

    // Reads the rest of the result and checks that every row came once, in order.
    static void ExpectAllRows(TQuery& q) {
        int expected = q.FieldByName(QStringLiteral("id"))->AsInteger();
        int count = 0;
        for (; !q.Eof(); q.Next()) {
            ASSERT_EQ(q.FieldByName(QStringLiteral("id"))->AsInteger(), expected) << count;
            ++expected;
            ++count;
        }
        EXPECT_EQ(expected, kRows + 1);
    }
};

TEST_F(PgFetchTest, OpeningALargeResultReadsTheFirstScreenOnly) {
    auto grid = Big();
    EXPECT_EQ(grid->FieldByName(QStringLiteral("txt"))->AsString(), QStringLiteral("linha 1"));
    EXPECT_LT(Made(), 1000) << "the server produced far more rows than a screen";
    ExpectAllRows(*grid);
    // Read to the end, the read transaction is over: the session is idle, not idle in a
    // transaction.
    EXPECT_EQ(LayerState(), QStringLiteral("idle"));
}

TEST_F(PgFetchTest, OtherStatementsRunWhileAResultIsPartlyRead) {
    auto grid = Big();
    for (int i = 0; i < 50; ++i)
        grid->Next();
    // A lookup in an editor, two of them open at once, and one that fails.
    auto lookup = Query(QStringLiteral("SELECT name FROM item WHERE id = :id"));
    lookup->ParamByName(QStringLiteral("id")).SetAsInteger(2);
    lookup->Open();
    EXPECT_EQ(lookup->Fields(0)->AsString(), QStringLiteral("banco"));
    auto second = Query(QStringLiteral("SELECT id FROM big WHERE id > 50000 ORDER BY id"));
    second->Open();
    EXPECT_THROW(Query(QStringLiteral("SELECT 1 / (id - id) FROM item"))->Open(), EDatabaseError);
    EXPECT_EQ(second->Fields(0)->AsInteger(), 50001);
    EXPECT_LT(Made(), 1000) << "a lookup read the grid to its end";

    // A save in a transaction: what it writes is visible to everyone at once after commit.
    database_->StartTransaction();
    Query(QStringLiteral("UPDATE item SET name = 'salvo' WHERE id = 1"))->ExecSQL();
    database_->Commit();
    EXPECT_EQ(Other("SELECT name FROM item WHERE id = 1"), QStringLiteral("salvo"));
    EXPECT_EQ(LayerState(), QStringLiteral("idle"));

    // Both results are still whole.
    ExpectAllRows(*grid);
    int count = 0;
    for (; !second->Eof(); second->Next())
        ++count;
    EXPECT_EQ(count, kRows - 50000);
}

TEST_F(PgFetchTest, AWriteOutsideATransactionIsVisibleAtOnceWhileAResultIsPartlyRead) {
    Run("CREATE TABLE log (what text);"
        "CREATE FUNCTION note(t text) RETURNS integer LANGUAGE sql VOLATILE AS "
        "$$ INSERT INTO log VALUES (t) RETURNING 1 $$");
    auto grid = Big();
    Query(QStringLiteral("UPDATE item SET name = 'direto' WHERE id = 3"))->ExecSQL();
    EXPECT_EQ(Other("SELECT name FROM item WHERE id = 3"), QStringLiteral("direto"));
    ExpectAllRows(*grid);

    // A query that calls a routine which writes is a write too.
    auto again = Big();
    auto call = Query(QStringLiteral("SELECT note('feito')"));
    call->Open();
    EXPECT_EQ(call->Fields(0)->AsInteger(), 1);
    EXPECT_EQ(Other("SELECT count(*) FROM log"), QStringLiteral("1"));
    ExpectAllRows(*again);
}

TEST_F(PgFetchTest, ResultsLeftOpenWithoutTheLayerAreReadWholeBeforeAWrite) {
    // Statements used straight from the driver: nobody drains them before the write.
    IDriverConnection& conn = database_->Connection();
    auto raw = conn.Prepare(QStringLiteral("SELECT id FROM big ORDER BY id"));
    raw->Execute();
    ASSERT_TRUE(raw->HasRow());
    auto write = conn.Prepare(QStringLiteral("UPDATE item SET name = 'w' WHERE id = 1"));
    write->Execute();
    EXPECT_EQ(write->RowsAffected(), 1);
    EXPECT_EQ(Other("SELECT name FROM item WHERE id = 1"), QStringLiteral("w"));
    int count = 0;
    do {
        ASSERT_EQ(raw->CellInteger(0), count + 1);
        ++count;
    } while (raw->Next());
    EXPECT_EQ(count, kRows);
    EXPECT_EQ(LayerState(), QStringLiteral("idle"));
}

// A result left partly read on a screen does not hold its read transaction for long: after a
// quiet while (half the server's limit for an idle transaction) the rest is read into memory
// and the session is idle again, so the server neither waits on it nor ends it, and the
// screen reads on.
TEST_F(PgFetchTest, APartlyReadResultLetsItsReadTransactionGoAfterAQuietWhile) {
    database_->Params().SetValues(
        QStringLiteral("PATH"),
        conninfo_ + QStringLiteral(" options='-c idle_in_transaction_session_timeout=1000'"));
    auto grid = Big();
    grid->Next();
    EXPECT_EQ(LayerState(), QStringLiteral("idle in transaction"));
    QTest::qWait(1800); // past the server's limit: it would have ended the session
    EXPECT_EQ(LayerState(), QStringLiteral("idle"));
    ExpectAllRows(*grid);
    auto after = Query(QStringLiteral("SELECT count(*) FROM big"));
    after->Open();
    EXPECT_EQ(after->Fields(0)->AsInteger(), kRows);
}
