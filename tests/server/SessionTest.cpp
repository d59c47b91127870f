// Database sessions: the hand-over rows, per-session package state, the accounting
// inconsistencies and the module's own connection with its after-connect step.
#include "../support/ScratchDb.h"
#include "../support/SuiteDbFixture.h"
#include "server/QuiraEngine.h"

#include <cmath>

// Adds to the engine fixture a second connection to the same database, reached through the alias
// "Other". A test that needs it calls OpenSecond first, then compares Rows, which asks the first
// session, with OtherRows. Each test runs once per engine.
class SessionTest : public SuiteDbEngineFixture {
protected:
    // A second session on the same file, with its own alias.
    void OpenSecond() {
        second_ = OpenHost();
        ASSERT_NE(second_, nullptr);
        other_ = std::make_unique<TDatabase>();
        other_->SetDatabaseName(QStringLiteral("Other"));
        other_->SetDriverName(QStringLiteral("ORACLE"));
        // The TDatabase works on the native handle of a connection that is already open, so
        // second_ has to outlive other_.
        other_->SetHandle(QString::fromLatin1(second_->driver), second_->native);
    }

    // The order matters: other_ goes first because it uses the handle of second_, then the
    // connection is closed, and the base fixture cleans up last. In a test that never called
    // OpenSecond both are still null here.
    void TearDown() override {
        other_.reset();
        quira_connection_close(second_);
        SuiteDbFixture::TearDown();
    }

    // Asks the same kind of question as Rows, but in the second session.
    QStringList OtherRows(const QString& sql) {
        auto q = Query(sql, QStringLiteral("Other"));
        return Rows(*q);
    }

    // Owned by the fixture as a raw handle and released in TearDown, not by a destructor.
    QuiraConnection* second_ = nullptr;
    std::unique_ptr<TDatabase> other_;
};

// Four rows go in and two match. In LIKE the asterisk is an ordinary character and case counts, so
// '*bde*LOWER' is left alone along with 'OTHER'. Columns are joined with '|' and a null shows as
// nothing, hence "*BDE*USER NAME||1".
TEST_P(SessionTest, HandOverRowsAreReadAndDeletedLeavingOtherRows) {
    Exec(
        QStringLiteral("insert into quira.quira_session (name, c_value, n_value) values "
                       "('*BDE*LANGUAGE', '2', 2), ('*BDE*USER NAME', NULL, 1), ('OTHER', 'x', 0), "
                       "('*bde*LOWER', 'y', 3)"));
    EXPECT_EQ(Rows(QStringLiteral(
                  "select * from quira.quira_session where name like '*BDE*%' order by n_value")),
              (QStringList{"*BDE*USER NAME||1", "*BDE*LANGUAGE|2|2"}));
    // Oracle lets DELETE go without FROM, and both engines have to accept that form.
    Exec(QStringLiteral("delete quira.quira_session where name like '*BDE*%'"));
    EXPECT_EQ(Rows(QStringLiteral("select name from quira.quira_session order by name")),
              (QStringList{"*bde*LOWER", "OTHER"}));
}

TEST_P(SessionTest, TwoConnectionsNeverSeeEachOthersState) {
    OpenSecond();
    char error[256];
    // Company 1 set through the C interface is replaced by 7 in the block below, so reading 7
    // later shows that both ways write the same session variable.
    ASSERT_EQ(quira_connection_set_company(host_, 1, error, sizeof error), QUIRA_OK) << error;
    ASSERT_EQ(quira_connection_set_restrictions(host_, 1, 1, 1, error, sizeof error), QUIRA_OK)
        << error;
    Exec(QStringLiteral("BEGIN QUIRA.PKG_QUIRA.SET_EMPRESA(7); END;"));
    Exec(QStringLiteral("insert into quira.quira_session (name, c_value, n_value) values "
                        "('*BDE*LANGUAGE', '3', 1)"));
    // One query reads three kinds of session state: the company, a restriction and the hand-over
    // rows. The first session gives "7|1|1". The second, where nothing was set, gives "||0": two
    // nulls and an empty table.
    const QString state =
        QStringLiteral("select QUIRA.PKG_QUIRA.GET_EMPRESA, quira.pkg_quira.get_NO_INSERT, "
                       "(select count(*) from quira.quira_session) from dual");
    EXPECT_EQ(Rows(state), QStringList{"7|1|1"});
    EXPECT_EQ(OtherRows(state), QStringList{"||0"});
    // Shared data is shared: the register is one table.
    Exec(QStringLiteral(
        "update QUIRA_FIS.HISTORICO set DESCRICAO = 'AJUSTE' where CODIGO_HISTORICO = 151"));
    // The update ran outside an explicit transaction, so the other session sees it straight away,
    // unlike the state above.
    EXPECT_EQ(OtherRows(QStringLiteral(
                  "select DESCRICAO from QUIRA_FIS.HISTORICO where CODIGO_HISTORICO = 151")),
              QStringList{"AJUSTE"});
}

// Follows one refused delete through its stages: the inconsistencies it finds stay pending in the
// session, outlive the rollback, and reach the table only when grava_inconsistencia is called.
TEST_P(SessionTest, AccountingInconsistenciesSurviveTheRollbackAndAreStoredOnRequest) {
    OpenSecond();
    // Sorted by date and then by kind, so the two rows expected below come in a fixed order. The
    // extra DESCRICAO column holds the first 250 characters of the full text.
    const QString inconsistencies =
        QStringLiteral("select i.*,\n       substr(i.descricao_erro, 1, 250) descricao\n"
                       "  from quira_fis.inconsistencia_contabilizacao i\norder by i.data,\n       "
                       "  i.especie\n ");
    // The register's delete, in a transaction as the editor runs it.
    database_->StartTransaction();
    const QString error =
        Error(QStringLiteral("delete from QUIRA_FIS.HISTORICO\nwhere\n  ID_HISTORICO = 1"));
    // The rollback comes before every check, so whatever is found afterwards did not depend on the
    // transaction.
    database_->Rollback();
    EXPECT_TRUE(error.contains(QLatin1String("CTB_ONLINE"))) << error.toStdString();
    EXPECT_EQ(
        Rows(QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO where ID_HISTORICO = 1")),
        QStringList{"1"});
    EXPECT_EQ(Rows(inconsistencies), QStringList{}); // pending, not yet stored

    // The pieces are joined without a space before END, giving "...grava_inconsistencia;END;", and
    // the engines must read that as a block.
    Exec(QStringLiteral("BEGIN") +
         QStringLiteral("  QUIRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
         QStringLiteral("END;"));
    auto q = Query(inconsistencies);
    const QStringList rows = Rows(*q);
    // Fatal on purpose: with fewer than two rows the indexing below would run out of range.
    ASSERT_EQ(rows.size(), 2);
    // Only the beginning is compared; the rest of the message and the shortened column that
    // follows it are left open.
    EXPECT_TRUE(rows[0].startsWith(
        QStringLiteral("1|04/03/2024|2|BOLETO|84512|O lançamento 2 de 04/03/2024 usa o "
                       "histórico 101 - PAGAMENTO A FORNECEDORES")))
        << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith(QLatin1String("2|09/03/2024|14|BOLETO|55301|")))
        << rows[1].toStdString();
    // Both sides count characters, not bytes, so accented letters before position 250 do not move
    // the cut.
    EXPECT_EQ(q->FieldByName(QStringLiteral("DESCRICAO"))->AsString(),
              q->FieldByName(QStringLiteral("DESCRICAO_ERRO"))->AsString().left(250));
    EXPECT_EQ(OtherRows(inconsistencies), QStringList{}); // the other session found none

    // Storing again adds nothing: what was stored is no longer pending.
    Exec(QStringLiteral("BEGIN  QUIRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    // Still two rows: had the pending entries stayed after the first store, the second would have
    // added them again.
    EXPECT_EQ(Rows(inconsistencies).size(), 2);
    // A block may mix a package call with a plain DELETE. This one clears both places, the pending
    // entries and the stored rows, so the next step starts from nothing.
    Exec(QStringLiteral("BEGIN") +
         QStringLiteral("  QUIRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
         QStringLiteral("  DELETE QUIRA_FIS.INCONSISTENCIA_CONTABILIZACAO;") +
         QStringLiteral("END;"));
    EXPECT_EQ(Rows(inconsistencies), QStringList{});

    // zera_inconsistencia drops what is pending.
    Error(QStringLiteral("delete from QUIRA_FIS.HISTORICO where ID_HISTORICO = 19"));
    // The clearing call has to come before the storing one; the other way round, anything pending
    // would already be in the table.
    Exec(QStringLiteral("BEGIN QUIRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia; END;"));
    Exec(QStringLiteral("BEGIN QUIRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;"));
    EXPECT_EQ(Rows(inconsistencies), QStringList{});
}

TEST_P(SessionTest, RoutinesRefuseBadArguments) {
    // A call with the wrong number of arguments, in each engine's own words.
    const char* const wrongCount = "wrong number of arguments to function "
                                   "QUIRA.PKG_QUIRA.SET_EMPRESA()";
    // PostgreSQL finds a function by name and argument types, so its error quotes the signature
    // that was tried. The embedded engine has one message for both wrong counts.
    const char* const twoArguments =
        OnServer() ? "function quira.pkg_quira$set_empresa(integer, integer) does not exist"
                   : wrongCount;
    const char* const noArgument =
        OnServer() ? "function quira.pkg_quira$set_empresa() does not exist" : wrongCount;
    // The cases run in this order in one session. The fourth sets company 2 before its second call
    // fails, and the fifth calls no existing routine, so the company read after the loop is what
    // the fourth case left.
    struct Case {
        const char* sql;
        const char* error;
    } cases[] = {
        {"BEGIN QUIRA.PKG_QUIRA.SET_EMPRESA(1, 2); END;", twoArguments},
        {"BEGIN QUIRA.PKG_QUIRA.SET_EMPRESA; END;", noArgument},
        {"BEGIN QUIRA.PKG_QUIRA.SET_EMPRESA('um'); END;",
         "ORA-06502: PL/SQL: erro numérico ou de valor"},
        {"BEGIN QUIRA.PKG_QUIRA.SET_EMPRESA(2); QUIRA.PKG_QUIRA.SET_EMPRESA('x'); END;",
         "ORA-06502: PL/SQL: erro numérico ou de valor"},
        {"BEGIN QUIRA.PKG_QUIRA.NAO_EXISTE; END;",
         "PLS-00201: o identificador 'QUIRA.PKG_QUIRA.NAO_EXISTE' deve ser declarado"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Error(QString::fromUtf8(c.sql)), QString::fromUtf8(c.error)) << c.sql;
    // A block is one statement: what it wrote before failing is undone (the package's
    // variables are not data, and keep what the first call set, as on Oracle; the server
    // keeps them as session settings, which go back with the failing statement).
    EXPECT_EQ(Rows(QStringLiteral("select QUIRA.PKG_QUIRA.GET_EMPRESA from dual")),
              QStringList{OnServer() ? "" : "2"});
    // The DELETE succeeds before the call fails, so finding row 160 afterwards shows that the
    // whole block was undone.
    EXPECT_EQ(Error(QStringLiteral("BEGIN DELETE QUIRA_FIS.HISTORICO WHERE CODIGO_HISTORICO = 160; "
                                   "QUIRA.PKG_QUIRA.SET_EMPRESA('x'); END;")),
              QStringLiteral("ORA-06502: PL/SQL: erro numérico ou de valor"));
    EXPECT_EQ(Rows(QStringLiteral(
                  "select count(*) from QUIRA_FIS.HISTORICO where CODIGO_HISTORICO = 160")),
              QStringList{"1"});
    // Also inside the caller's transaction, which stays open and keeps its own work.
    database_->StartTransaction();
    // Row 160 is the caller's own work, deleted before the failing block, which deletes 159. After
    // the commit one of the two must remain: 0 would mean the block's delete survived, and 2 that
    // the caller's was lost as well.
    Exec(QStringLiteral("delete QUIRA_FIS.HISTORICO where CODIGO_HISTORICO = 160"));
    // Error gives "<no error>" when a statement succeeds, so this accepts any failure, whatever
    // its wording.
    EXPECT_NE(Error(QStringLiteral("BEGIN DELETE QUIRA_FIS.HISTORICO WHERE CODIGO_HISTORICO = 159; "
                                   "QUIRA.PKG_QUIRA.SET_EMPRESA('x'); END;")),
              QStringLiteral("<no error>"));
    // PostgreSQL by itself rejects further work in a transaction after an error until a rollback,
    // so the failed block has to be undone separately for the commit to keep the first delete.
    EXPECT_TRUE(database_->InTransaction());
    database_->Commit();
    EXPECT_EQ(Rows(QStringLiteral(
                  "select count(*) from QUIRA_FIS.HISTORICO where CODIGO_HISTORICO in (159, 160)")),
              QStringList{"1"});
}

// Oracle takes one statement per text; so does either engine: what followed a ';' would
// run unseen by whoever checked the first statement.
TEST_P(SessionTest, ATextHoldsOneStatement) {
    const QString count = QStringLiteral("select count(*) from quira.mensagem_erro");
    const QStringList before = Rows(count);
    // The table must hold rows to begin with, or a delete that did run would leave the count
    // unchanged and go unnoticed.
    ASSERT_NE(before, QStringList{QStringLiteral("0")});
    // The first statement is a query, a delete that matches no negative id, and an update that
    // changes nothing, so only the delete hidden behind it could alter the count.
    for (const char* sql : {"select 1 from dual; delete from quira.mensagem_erro",
                            "delete from quira.mensagem_erro where id < 0; "
                            "delete from quira.mensagem_erro",
                            "update quira.mensagem_erro set mensagem = mensagem where id = 1;\n"
                            "delete from quira.mensagem_erro;"})
        EXPECT_NE(Error(QString::fromUtf8(sql)), QStringLiteral("<no error>")) << sql;
    // An error alone would not prove enough, since it might come after the second statement had
    // run; the unchanged count does.
    EXPECT_EQ(Rows(count), before);
    // A block of calls is one text, and so is a statement with its closing ';'.
    EXPECT_EQ(Error(QStringLiteral("BEGIN QUIRA.PKG_QUIRA.SET_EMPRESA(2); "
                                   "QUIRA.PKG_QUIRA.SET_EMPRESA(3); END;")),
              QStringLiteral("<no error>"));
    // The closing ';' is accepted here, and the value is 3 because the later of the two calls in
    // the block wins.
    EXPECT_EQ(Rows(QStringLiteral("select QUIRA.PKG_QUIRA.GET_EMPRESA from dual;")),
              QStringList{QStringLiteral("3")});
}

// A company's code has nine digits at most: anything beyond, not a number or infinite, is
// refused when it is set and the session keeps its company.
TEST_P(SessionTest, TheCompanyIsRefusedBeyondNineDigits) {
    // A known company to start from, so the last checks can tell that each refusal left it in
    // place.
    Exec(QStringLiteral("BEGIN QUIRA.PKG_QUIRA.SET_EMPRESA(2); END;"));
    // The values are pasted into the SQL text. The quoted ones arrive as strings that a numeric
    // conversion might accept as special values; 1000000000 is the first whole number past the
    // limit of 999999999.
    for (const char* value : {"'NaN'", "'Infinity'", "1e300", "-1e10", "1000000000"})
        EXPECT_NE(Error(QStringLiteral("BEGIN QUIRA.PKG_QUIRA.SET_EMPRESA(%1); END;")
                            .arg(QLatin1String(value))),
                  QStringLiteral("<no error>"))
            << value;
    // The same limit through the C interface, where NaN and the infinities arrive as real doubles.
    // NaN compares false with everything, so a plain range test has to be written with that in
    // mind.
    for (double value : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, 1e9}) {
        // Cleared on each turn, so the message checked below cannot be left over from the previous
        // value.
        char error[256] = "";
        EXPECT_EQ(quira_connection_set_company(host_, value, error, sizeof error), QUIRA_ERROR)
            << value;
        EXPECT_TRUE(QString::fromUtf8(error).contains(QLatin1String("empresa"))) << error;
    }
    const QString company = QStringLiteral("select QUIRA.PKG_QUIRA.GET_EMPRESA from dual");
    EXPECT_EQ(Rows(company), QStringList{QStringLiteral("2")});
    // The sign is not counted as a digit: the lowest nine-digit number is still accepted.
    Exec(QStringLiteral("BEGIN QUIRA.PKG_QUIRA.SET_EMPRESA(-999999999); END;"));
    EXPECT_EQ(Rows(company), QStringList{QStringLiteral("-999999999")});
}

// The module's own connection: ENGINE=QUIRA, then SET ROLE, SET_NLS_PARAMETERS and the
// default company in the after-connect step.
class QuiraEngineTest : public SuiteDbEngineFixture {
protected:
    void SetUp() override {
        SuiteDbFixture::SetUp();
        // A skip or a fatal failure inside the base SetUp returns only from that function, so it
        // is checked here before host_ is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // The engine has to be known before own_ opens, since its parameters choose it by name
        // with ENGINE=QUIRA.
        QuiraEngine::Register();
        char error[256];
        // The role's password is set through the host's connection, and own_ must present it later
        // from a different session.
        ASSERT_EQ(quira_connection_set_role_password(host_, "QUIRA_USER", "s3nh@ Forte", error,
                                                     sizeof error),
                  QUIRA_OK)
            << error;
        own_ = std::make_unique<TDatabase>();
        own_->SetDatabaseName(QStringLiteral("Own"));
        own_->SetDriverName(QStringLiteral("ORACLE"));
        // Nothing is opened yet. DEFAULT COMPANY is read back by the after-connect step, and each
        // test opens own_ either directly or through a query.
        own_->Params().SetText(
            QStringLiteral("ENGINE=QUIRA\nPATH=%1\nDEFAULT COMPANY=2").arg(path_));
    }

    // The module's after-connect step, with the role password of its settings.
    void AfterConnect(const QString& password) {
        // The password is captured by value because the step runs when the connection opens, after
        // this method has returned.
        own_->AfterConnect = [password](TDatabase* db) {
            // Returns the query prepared but not run, so that the company call can be given its
            // parameter before ExecSQL.
            auto exec = [](const QString& sql) {
                auto q = std::make_unique<TQuery>();
                q->SetDatabaseName(QStringLiteral("Own"));
                q->SQL().SetText(sql);
                return q;
            };
            // The password holds a space and '@', so it has to stand in double quotes. This comes
            // first: when it throws, the remaining steps are not reached.
            exec(QStringLiteral("SET ROLE QUIRA_USER IDENTIFIED BY \"%1\"").arg(password))
                ->ExecSQL();
            exec(QStringLiteral("BEGIN QUIRA.SET_NLS_PARAMETERS; END;"))->ExecSQL();
            auto company =
                exec(QStringLiteral("BEGIN QUIRA.PKG_QUIRA.SET_EMPRESA(:empresa); END;"));
            // The parameter text "2" becomes the number 2.0 and is bound, not pasted into the
            // block.
            company->ParamByName(QStringLiteral("empresa"))
                .SetAsFloat(db->Params().Values(QStringLiteral("DEFAULT COMPANY")).toDouble());
            company->ExecSQL();
        };
    }

    std::unique_ptr<TDatabase> own_;
};

// A file's own check: embedded only.
class QuiraEngineEmbeddedTest : public QuiraEngineTest {};

// There is no call to Open: reading through the alias "Own" is what connects the database, and the
// company of 2 can only come from the after-connect step.
TEST_P(QuiraEngineTest, ConnectsByItselfAndRunsTheAfterConnectStep) {
    AfterConnect(QStringLiteral("s3nh@ Forte"));
    auto q = Query(QStringLiteral("select QUIRA.PKG_QUIRA.Get_Empresa EMPRESA from dual"),
                   QStringLiteral("Own"));
    EXPECT_EQ(Rows(*q), QStringList{"2"});
    EXPECT_TRUE(own_->Connected());
    // Unlike the second database of SessionTest, this one was not handed a handle with SetHandle.
    EXPECT_FALSE(own_->Bound());
    // Its session is its own.
    EXPECT_EQ(Rows(QStringLiteral("select QUIRA.PKG_QUIRA.Get_Empresa EMPRESA from dual")),
              QStringList{""});
}

TEST_P(QuiraEngineTest, AWrongPasswordFailsTheConnectionLikeOracle) {
    // Differs from the stored password only in the small f, so the comparison must respect case.
    AfterConnect(QStringLiteral("s3nh@ forte"));
    auto q = Query(QStringLiteral("select 1 from dual"), QStringLiteral("Own"));
    try {
        // Opening the query opens the connection, and the error thrown by SET ROLE inside the
        // after-connect step has to travel out through this call.
        q->Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("ORA-01979: senha ausente ou inválida para a atribuição 'QUIRA_USER'"));
    }
    // A failed after-connect step must leave the database closed, not open without its role.
    EXPECT_FALSE(own_->Connected());
    // The password is nowhere in the database in the clear.
    QByteArray stored;
    // The server's data is examined through a dump, the embedded engine's through the raw bytes of
    // its file.
    if (OnServer()) {
        stored = PgCluster::Shared()->Dump(SuiteEngines::ServerDatabaseName(path_));
        EXPECT_TRUE(stored.contains("quira_fis.historico")); // the dump holds the database
    } else {
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        stored = file.readAll();
    }
    // Searches for the right password, which SetUp stored, not for the wrong one this test typed.
    EXPECT_FALSE(stored.contains("s3nh@ Forte"));
}

TEST_P(QuiraEngineTest, ARoleWithoutPasswordIsRefusedLikeAWrongPassword) {
    char error[256];
    // A null password takes away the one SetUp gave the role.
    ASSERT_EQ(quira_connection_set_role_password(host_, "QUIRA_USER", nullptr, error, sizeof error),
              QUIRA_OK);
    // Whatever is typed, the message must be the same as for a wrong password, so it does not
    // reveal that the role has none.
    AfterConnect(QStringLiteral("qualquer"));
    try {
        own_->Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("ORA-01979: senha ausente ou inválida para a atribuição 'QUIRA_USER'"));
    }
}

TEST_P(QuiraEngineEmbeddedTest, AForeignFileIsRefused) {
    const QString foreign = folder_.Path(QStringLiteral("foreign.db"));
    // A valid SQLite file with an unrelated table, so the refusal must come from what the file
    // holds and not from a failure to read it.
    ScratchDb::Exec(foreign, QStringLiteral("CREATE TABLE T (X)"));
    // Replaces all the parameters, and no after-connect step is set, so the error can only come
    // from opening the file.
    own_->Params().SetText(QStringLiteral("ENGINE=QUIRA\nPATH=") + foreign);
    try {
        own_->Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("'%1' não é um banco de dados da suíte Quira").arg(foreign));
    }
}

// Each TEST_P of the suite runs once for every engine listed, with Name supplying the ending of
// the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, SessionTest, SuiteEngines::Both(), SuiteEngines::Name);
INSTANTIATE_TEST_SUITE_P(Engines, QuiraEngineTest, SuiteEngines::Both(), SuiteEngines::Name);
// Only the embedded engine opens a file by path. The derived fixture does not repeat the tests of
// QuiraEngineTest, because GoogleTest ties a TEST_P to the suite it names.
INSTANTIATE_TEST_SUITE_P(Embedded, QuiraEngineEmbeddedTest,
                         ::testing::Values(SuiteEngines::kSqlite), SuiteEngines::Name);
