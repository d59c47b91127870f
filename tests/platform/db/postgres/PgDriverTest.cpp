#include "PgFixture.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/postgres/PgConnection.h"
#include "platform/db/postgres/PgDialect.h"

#include <QElapsedTimer>
#include <functional>

class PgDriverTest : public PgFixture {};

TEST_F(PgDriverTest, ConnectsFromTheStringAndNeverShowsItsPassword) {
    auto q = Query(QStringLiteral("SELECT name FROM item ORDER BY id"));
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsString(), QStringLiteral("caixa"));
    EXPECT_TRUE(database_->Connected());
    EXPECT_EQ(database_->Connection().Engine(), QStringLiteral("POSTGRESQL"));

    // The server's notices stay off the terminal.
    testing::internal::CaptureStderr();
    Query(QStringLiteral("DO $$ BEGIN RAISE NOTICE 'aviso do servidor'; END $$"))->ExecSQL();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string());

    // A server that is not there: libpq's words, never the string with its password.
    TDatabase wrong;
    wrong.Params().Add(QStringLiteral("ENGINE=POSTGRESQL"));
    wrong.Params().Add(
        QStringLiteral("PATH=postgresql://quira:s3cr3t-pw@localhost:1/nothere?connect_timeout=2"));
    try {
        wrong.Open();
        FAIL() << "connected to a server that does not exist";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Não foi possível conectar")))
            << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("s3cr3t-pw")));
    }
    TDatabase empty;
    empty.Params().Add(QStringLiteral("ENGINE=POSTGRESQL"));
    EXPECT_THROW(empty.Open(), EDatabaseError);
}

TEST_F(PgDriverTest, AnAdoptedConnectionGoesBackToItsHostAsItCame) {
    const PgApi::TConnHandle host = PgApi::Connect(conninfo_);
    Run("INSERT INTO item (id, code, name) SELECT i, i * 10, 'n' || i "
        "FROM generate_series(4, 5000) i");
    database_->SetHandle(QStringLiteral("postgresql"), host.get());
    EXPECT_TRUE(database_->Bound());
    // A large result left partly read when the host takes its connection back.
    auto q = Query(QStringLiteral("SELECT id FROM item ORDER BY id"));
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsInteger(), 1);

    database_->SetHandle(QStringLiteral("POSTGRESQL"), nullptr);
    EXPECT_FALSE(q->Active());
    EXPECT_FALSE(database_->Connected());
    EXPECT_EQ(PQstatus(host.get()), CONNECTION_OK);
    EXPECT_EQ(PQtransactionStatus(host.get()), PQTRANS_IDLE);
    const PgApi::TResult left =
        PgApi::Exec(host.get(), "SELECT (SELECT count(*) FROM pg_prepared_statements) + "
                                "(SELECT count(*) FROM pg_cursors)");
    EXPECT_STREQ(PQgetvalue(left.get(), 0, 0), "0");

    // A handle whose connection failed is refused.
    PGconn* failed = PQconnectdb("host=/nonexistent-socket-dir port=1 connect_timeout=1");
    EXPECT_THROW(database_->SetHandle(QStringLiteral("POSTGRESQL"), failed), EDatabaseError);
    EXPECT_FALSE(database_->Connected());
    PQfinish(failed);
}

namespace {

struct RoundTrip {
    const char* column; // its declaration
    QVariant value;     // bound by the layer
    TFieldType type;    // the field type the layer infers
    QVariant read;      // the value read back
    const char* stored; // as the server holds it (text), "<null>" for NULL
};

} // namespace

// Values of every kind the system stores go in as parameters and come back through TQuery
// as the same values, with the field types the embedded engine's columns give.
TEST_F(PgDriverTest, ValuesRoundTripThroughTheLayerWithTheirFieldTypes) {
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 45, 7));
    const QByteArray bytes("\x00\x01\xff\x7f'\\x", 7);
    const RoundTrip cases[] = {
        {"integer", qint64(2147483647), TFieldType::ftInteger, qint64(2147483647), "2147483647"},
        {"bigint", qint64(-9007199254740993), TFieldType::ftInteger, qint64(-9007199254740993),
         "-9007199254740993"},
        {"smallint", 7, TFieldType::ftInteger, qint64(7), "7"},
        {"numeric(9)", 123456789, TFieldType::ftInteger, qint64(123456789), "123456789"},
        {"numeric(4)", -12, TFieldType::ftSmallint, qint64(-12), "-12"},
        {"numeric(12,2)", 1234.5, TFieldType::ftFloat, 1234.5, "1234.50"},
        {"numeric", 0.1, TFieldType::ftFloat, 0.1, "0.1"},
        {"numeric(30)", QStringLiteral("123456789012345678901234567890"), TFieldType::ftFloat,
         1.2345678901234568e29, "123456789012345678901234567890"},
        {"double precision", -2.5e-7, TFieldType::ftFloat, -2.5e-7, "-2.5e-07"},
        {"varchar(100)", QStringLiteral("Ação çñ 日本 €"), TFieldType::ftString,
         QStringLiteral("Ação çñ 日本 €"), "Ação çñ 日本 €"},
        {"varchar(100)", QString(""), TFieldType::ftString, QString(""), ""},
        {"char(1)", QStringLiteral("D"), TFieldType::ftString, QStringLiteral("D"), "D"},
        {"text", QStringLiteral("linha 1\nlinha 2 '; --"), TFieldType::ftMemo,
         QStringLiteral("linha 1\nlinha 2 '; --"), "linha 1\nlinha 2 '; --"},
        {"timestamp(0)", when, TFieldType::ftDateTime, when, "2024-02-29 13:45:07"},
        {"date", QDate(1999, 12, 31), TFieldType::ftDateTime,
         QDateTime(QDate(1999, 12, 31), QTime(0, 0)), "1999-12-31"},
        {"bytea", bytes, TFieldType::ftBlob, bytes, "\\x0001ff7f275c78"},
        {"integer", QVariant(), TFieldType::ftInteger, QVariant(), "<null>"},
        {"varchar(10)", QVariant(), TFieldType::ftString, QVariant(), "<null>"},
        {"timestamp", QVariant(), TFieldType::ftDateTime, QVariant(), "<null>"},
    };
    int n = 0;
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.value.toString().toStdString());
        const QByteArray table = "v" + QByteArray::number(++n);
        Run("CREATE TABLE " + table + " (id integer, v " + c.column + ")");
        auto ins = Query(QStringLiteral("INSERT INTO %1 (id, v) VALUES (1, :v)")
                             .arg(QString::fromLatin1(table)));
        ins->ParamByName(QStringLiteral("v")).SetValue(c.value);
        ins->ExecSQL();
        EXPECT_EQ(ins->RowsAffected(), 1);
        EXPECT_EQ(Other("SELECT v::text FROM " + table), QString::fromUtf8(c.stored));

        auto q = Query(QStringLiteral("SELECT v FROM %1").arg(QString::fromLatin1(table)));
        q->Open();
        EXPECT_EQ(q->Fields(0)->DataType(), c.type);
        const QVariant v = q->Fields(0)->Value();
        EXPECT_EQ(v.isNull(), c.read.isNull());
        if (!c.read.isNull()) {
            EXPECT_EQ(v, c.read) << v.toString().toStdString();
        }
    }

    // An expression has no declared type, as on the embedded engine: the layer takes the
    // kind of its first value (a whole number here, though the server calls it numeric).
    auto q = Query(QStringLiteral("SELECT max(code), count(*) FROM item"));
    q->Open();
    EXPECT_EQ(q->Fields(0)->DataType(), TFieldType::ftInteger);
    EXPECT_EQ(q->Fields(0)->Value(), QVariant(qint64(30)));
    EXPECT_EQ(q->Fields(1)->Value(), QVariant(qint64(3)));
}

TEST_F(PgDriverTest, TransactionsCommitRollBackAndAFailedOneIsNeverReportedAsCommitted) {
    database_->Open();
    EXPECT_FALSE(database_->InTransaction());
    database_->StartTransaction();
    EXPECT_TRUE(database_->InTransaction());
    EXPECT_THROW(database_->StartTransaction(), EDatabaseError);
    Query(QStringLiteral("UPDATE item SET name = 'x' WHERE id = 1"))->ExecSQL();
    EXPECT_EQ(Other("SELECT name FROM item WHERE id = 1"), QStringLiteral("caixa"));
    database_->Rollback();
    EXPECT_FALSE(database_->InTransaction());
    EXPECT_EQ(Other("SELECT name FROM item WHERE id = 1"), QStringLiteral("caixa"));

    database_->StartTransaction();
    Query(QStringLiteral("UPDATE item SET name = 'novo' WHERE id = 1"))->ExecSQL();
    database_->Commit();
    EXPECT_EQ(Other("SELECT name FROM item WHERE id = 1"), QStringLiteral("novo"));

    // A statement that fails inside the transaction undoes only itself, as on the embedded
    // engine: the transaction goes on and commits the rest.
    database_->StartTransaction();
    Query(QStringLiteral("UPDATE item SET name = 'mantido' WHERE id = 2"))->ExecSQL();
    EXPECT_THROW(Query(QStringLiteral("UPDATE item SET code = 10 WHERE id = 2"))->ExecSQL(),
                 EDatabaseError);
    EXPECT_THROW(Query(QStringLiteral("SELECT nope FROM item"))->Open(), EDatabaseError);
    EXPECT_TRUE(database_->InTransaction());
    Query(QStringLiteral("UPDATE item SET name = 'depois' WHERE id = 3"))->ExecSQL();
    database_->Commit();
    EXPECT_EQ(Other("SELECT string_agg(name, ',' ORDER BY id) FROM item"),
              QStringLiteral("novo,mantido,depois"));

    // A transaction the server failed (a host's own statement on the connection) can only
    // be rolled back: a commit must say so rather than succeed.
    database_->StartTransaction();
    Query(QStringLiteral("UPDATE item SET name = 'perdido' WHERE id = 2"))->ExecSQL();
    PQclear(PQexec(LayerConn(), "SELECT 1 / 0"));
    EXPECT_THROW(database_->Commit(), EDatabaseError);
    EXPECT_FALSE(database_->InTransaction());
    EXPECT_EQ(Other("SELECT name FROM item WHERE id = 2"), QStringLiteral("mantido"));
}

TEST_F(PgDriverTest, TheServersErrorTextReachesTheCallerUnchanged) {
    auto dup = Query(QStringLiteral("INSERT INTO item (id, code) VALUES (7, 10)"));
    try {
        dup->ExecSQL();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("duplicate key value violates unique constraint \"item_code_key\""));
        const auto* pg = dynamic_cast<const EPgError*>(&e);
        ASSERT_NE(pg, nullptr);
        EXPECT_EQ(pg->SqlState(), QLatin1String(EPgError::kUniqueViolation));
    }
    auto bad = Query(QStringLiteral("SELECT nope FROM item"));
    try {
        bad->Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("column \"nope\" does not exist"));
    }
    // The connection is still usable after both.
    auto q = Query(QStringLiteral("SELECT count(*) FROM item"));
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsInteger(), 3);
}

TEST_F(PgDriverTest, ARowHeldByAnotherSessionFailsClearlyAfterTheLockTimeout) {
    database_->Params().SetValues(QStringLiteral("PATH"),
                                  conninfo_ + QStringLiteral(" options='-c lock_timeout=300'"));
    Run("BEGIN; UPDATE item SET name = 'outro' WHERE id = 1");
    auto upd = Query(QStringLiteral("UPDATE item SET name = 'meu' WHERE id = 1"));
    QElapsedTimer timer;
    timer.start();
    try {
        upd->ExecSQL();
        FAIL() << "wrote a row that another session holds";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("O banco de dados está em uso")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("lock timeout")));
        const auto* pg = dynamic_cast<const EPgError*>(&e);
        ASSERT_NE(pg, nullptr);
        EXPECT_EQ(pg->SqlState(), QLatin1String(EPgError::kLockNotAvailable));
    }
    EXPECT_GE(timer.elapsed(), 250);
    EXPECT_LT(timer.elapsed(), 4000);
    Run("ROLLBACK");
    upd->ExecSQL(); // free again
    EXPECT_EQ(Other("SELECT name FROM item WHERE id = 1"), QStringLiteral("meu"));

    // Without a limit of its own the session waits five seconds, not forever.
    TDatabase plain;
    plain.SetDatabaseName(QStringLiteral("plain"));
    plain.Params().Add(QStringLiteral("ENGINE=POSTGRESQL"));
    plain.Params().Add(QStringLiteral("PATH=") + conninfo_);
    auto show = std::make_unique<TQuery>();
    show->SetDatabaseName(QStringLiteral("plain"));
    show->SQL().SetText(QStringLiteral("SHOW lock_timeout"));
    show->Open();
    EXPECT_EQ(show->Fields(0)->AsString(), QStringLiteral("5s"));
}

TEST_F(PgDriverTest, ParametersTravelApartFromTheText) {
    const QString evil = QStringLiteral("x'); DROP TABLE item; --");
    auto ins = Query(QStringLiteral("INSERT INTO item (id, code, name) VALUES (9, 90, :n)"));
    ins->ParamByName(QStringLiteral("n")).SetAsString(evil);
    ins->ExecSQL();
    EXPECT_EQ(Other("SELECT name FROM item WHERE id = 9"), evil);
    EXPECT_EQ(Other("SELECT count(*) FROM item"), QStringLiteral("4"));

    // Question marks inside literals and comments are not parameters.
    auto q = Query(QStringLiteral("SELECT '?1' AS a, :p AS b /* ?2 */ FROM item WHERE id = 9"));
    q->ParamByName(QStringLiteral("p")).SetAsString(QStringLiteral("valor"));
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsString(), QStringLiteral("?1"));
    EXPECT_EQ(q->Fields(1)->AsString(), QStringLiteral("valor"));
    // A parameter that nothing around it types takes its value's type, in or out of a
    // transaction.
    for (const bool inTransaction : {false, true}) {
        if (inTransaction) database_->StartTransaction();
        auto untyped = Query(QStringLiteral("SELECT count(*) FROM item WHERE :a IS NULL"));
        untyped->ParamByName(QStringLiteral("a")).Clear();
        untyped->Open();
        EXPECT_EQ(untyped->Fields(0)->AsInteger(), 4);
        if (inTransaction) database_->Commit();
    }
    // One parameter in two places the server would type apart: the value's own type.
    auto twice = Query(QStringLiteral("SELECT :n + 1, 'DOC' || :n FROM item WHERE id = 9"));
    twice->ParamByName(QStringLiteral("n")).SetAsInteger(41);
    twice->Open();
    EXPECT_EQ(twice->Fields(0)->AsInteger(), 42);
    EXPECT_EQ(twice->Fields(1)->AsString(), QStringLiteral("DOC41"));

    // The statement the server saw holds placeholders, not the value.
    EXPECT_FALSE(Other("SELECT string_agg(query, ' ') FROM pg_stat_activity WHERE "
                       "query LIKE '%DROP TABLE%' AND pid <> pg_backend_pid()")
                     .contains(QStringLiteral("DROP TABLE item")));
}

namespace {

// A dialect that moves a value out of the text into a hidden parameter, as the Oracle
// dialect does with a role's password, and counts its translations.
class HidingDialect : public TPgDialect {
public:
    static inline int translations = 0;
    QString Name() const override { return QStringLiteral("HIDING"); }
    std::vector<TPgStatementText> Translate(const QString& sql, PGconn*) override {
        ++translations;
        QString text = sql;
        QStringList hidden;
        const int at = text.indexOf(QStringLiteral("SECRET("));
        if (at >= 0) {
            const int end = text.indexOf(QLatin1Char(')'), at);
            hidden << text.mid(at + 7, end - at - 7);
            // The caller's text has ?1 at most here: the hidden value is ?2.
            text.replace(at, end - at + 1, QStringLiteral("?2"));
        }
        // " ;; " splits a text into statements run as one.
        std::vector<TPgStatementText> out;
        for (const QString& part : text.split(QStringLiteral(" ;; ")))
            out.push_back({part, hidden});
        return out;
    }
    bool EmptyStringIsNull() const override { return true; }
};

} // namespace

TEST_F(PgDriverTest, HiddenValuesFollowTheCallersAndTranslationsAreCachedPerConnection) {
    PgDialects::Register(QStringLiteral("HIDING"),
                         [] { return std::make_shared<HidingDialect>(); });
    database_->SetDriverName(QStringLiteral("HIDING"));
    HidingDialect::translations = 0;
    for (int pass = 0; pass < 3; ++pass) {
        auto q = Query(QStringLiteral("SELECT :a || '/' || SECRET(pa55word) AS v"));
        q->ParamByName(QStringLiteral("a")).SetAsString(QStringLiteral("user"));
        q->Open();
        EXPECT_EQ(q->Fields(0)->AsString(), QStringLiteral("user/pa55word"));
    }
    EXPECT_EQ(HidingDialect::translations, 1);
    EXPECT_EQ(Other("SELECT count(*) FROM pg_stat_activity WHERE query LIKE '%pa55word%' "
                    "AND pid <> pg_backend_pid()"),
              QStringLiteral("0"));

    // Statements of one text are one statement: when the second fails the first is undone.
    auto block = Query(QStringLiteral("INSERT INTO item (id, code) VALUES (20, 200) ;; "
                                      "INSERT INTO item (id, code) VALUES (21, 10)"));
    EXPECT_THROW(block->ExecSQL(), EDatabaseError);
    EXPECT_EQ(Other("SELECT count(*) FROM item"), QStringLiteral("3"));

    // The dialect stores an empty text as NULL.
    auto ins = Query(QStringLiteral("UPDATE item SET name = :n WHERE id = 1"));
    ins->ParamByName(QStringLiteral("n")).SetAsString(QString());
    ins->ExecSQL();
    EXPECT_EQ(Other("SELECT name FROM item WHERE id = 1"), QStringLiteral("<null>"));
}

// A table changed by another session (an upgrade while workstations run) under a statement
// this connection already prepared: the statement is prepared again and runs.
TEST_F(PgDriverTest, AStatementRunsAgainAfterItsTableChanged) {
    const QString sql = QStringLiteral("SELECT * FROM item WHERE id = :id");
    auto read = [&] {
        auto q = Query(sql);
        q->ParamByName(QStringLiteral("id")).SetAsInteger(1);
        q->Open();
        return q->FieldCount();
    };
    // Read behind a cursor, and whole inside the user's transaction.
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "behind a cursor");
        auto inside = [&](const std::function<int()>& work) {
            if (inTransaction) database_->StartTransaction();
            const int n = work();
            if (inTransaction) database_->Commit();
            return n;
        };
        const int before = inside(read);
        Run("ALTER TABLE item ADD COLUMN extra integer DEFAULT 7");
        EXPECT_EQ(inside(read), before + 1);
        Run("ALTER TABLE item DROP COLUMN extra");
        EXPECT_EQ(inside(read), before);
    }
}

TEST_F(PgDriverTest, ManyDistinctStatementsKeepTheCacheAndTheServersPreparedStatementsBounded) {
    database_->Open();
    const int capacity = int(TPgConnection::kTranslationCacheCapacity);
    auto* connection = dynamic_cast<TPgConnection*>(&database_->Connection());
    ASSERT_NE(connection, nullptr);
    auto run = [&](int i) {
        auto q = Query(QStringLiteral("SELECT name || '%1' FROM item WHERE id = 1").arg(i));
        q->Open();
        const QString value = q->Fields(0)->AsString();
        q->Close();
        q->Open(); // a second run of the same text uses what the first prepared
        return value;
    };
    auto prepared = [&] {
        const PgApi::TResult count =
            PgApi::Exec(LayerConn(), "SELECT count(*) FROM pg_prepared_statements");
        return QByteArray(PQgetvalue(count.get(), 0, 0)).toInt();
    };
    ASSERT_EQ(run(-1), QStringLiteral("caixa-1"));
    const int perText = prepared(); // what one text leaves prepared on the server
    for (int i = 0; i < capacity + 200; ++i)
        ASSERT_EQ(run(i), QStringLiteral("caixa%1").arg(i));
    EXPECT_EQ(connection->TranslationCacheSize(), capacity);
    EXPECT_LE(prepared(), perText * capacity);
    // A text pushed out long ago runs again.
    EXPECT_EQ(run(0), QStringLiteral("caixa0"));
}
