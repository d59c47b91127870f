// The suite's statements, exactly as the system writes them, against a demo database.
#include "../support/SuiteDbFixture.h"
#include "platform/db/TUpdateSQL.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>

namespace {

// The register's browse statement and its update statements.
const char* const kBrowse = R"(SELECT * FROM (
 SELECT
    T.ID_HISTORICO ,
    T.CODIGO_HISTORICO "Código",
    T.DESCRICAO "Descrição",
    T.TIPO "Tipo",
    decode(T.TIPO, 'D', 'Débito', 'C', 'Crédito', 'A', 'Ambos') "Descrição Tipo",
    decode(T.PERMITE_PARTIDA_SIMPLES,0,'Não','Sim') "Descrição Partida",
    T.PERMITE_PARTIDA_SIMPLES "Permite Partida Simples",
    T.ID_HISTORICO_ESTORNO,
    nvl(T.ENVIA_NUM_LANC_ECD,0) ENVIA_NUM_LANC_ECD,
    H.CODIGO_HISTORICO CODIGO_HISTORICO_ESTORNO,
    H.DESCRICAO DESCRICAO_ESTORNO
 FROM QUIRA_FIS.HISTORICO T,
      QUIRA_FIS.HISTORICO H
WHERE T.ID_HISTORICO_ESTORNO = H.ID_HISTORICO(+)
))";

// Parameters carry the list's own column names, and a name with accents, spaces or mixed case
// needs the quotes. OLD_ID_HISTORICO is the key as it was read. Only the key is compared, so an
// entry deleted elsewhere matches no row, and the save reports that as a change by another user.
// NVL stores an emptied ECD flag as 0.
const char* const kModify = R"(update QUIRA_FIS.HISTORICO
set
  CODIGO_HISTORICO = :"Código",
  DESCRICAO = :"Descrição",
  TIPO = :"Tipo",
  PERMITE_PARTIDA_SIMPLES = :"Permite Partida Simples",
  ID_HISTORICO_ESTORNO = :ID_HISTORICO_ESTORNO,
  ENVIA_NUM_LANC_ECD   = NVL(:ENVIA_NUM_LANC_ECD,0)
where
  ID_HISTORICO = :OLD_ID_HISTORICO)";

// The key is bound like any other field, so ID_HISTORICO must be filled before the save; the
// register takes it from SQ_HISTORICO. There is no NVL here, unlike in the update: the flag goes
// in as the list holds it.
const char* const kInsert = R"(insert into QUIRA_FIS.HISTORICO
  (ID_HISTORICO, CODIGO_HISTORICO, DESCRICAO, TIPO, 
   PERMITE_PARTIDA_SIMPLES,ID_HISTORICO_ESTORNO,
   ENVIA_NUM_LANC_ECD)
values
  (:ID_HISTORICO, :"Código", :"Descrição", :"Tipo",
   :"Permite Partida Simples",:ID_HISTORICO_ESTORNO,
   :ENVIA_NUM_LANC_ECD ))";

const char* const kDelete = R"(delete from QUIRA_FIS.HISTORICO
where
  ID_HISTORICO = :OLD_ID_HISTORICO)";

// The statements hold accented names such as "Código" in UTF-8. Read as Latin-1 they would name
// other columns, and no FieldByName or Locate would match them.
QString Text(const char* s) {
    return QString::fromUtf8(s);
}

} // namespace

class ServerStatementsTest : public SuiteDbEngineFixture {
protected:
    // Runs a statement with at most one parameter and gives its rows as one text. An empty param
    // means that nothing is bound. A second row would show as a second line, so a comparison with
    // a single value also proves that there was just one row.
    QString One(const QString& sql, const QString& param = {}, const QVariant& value = {}) {
        auto q = Query(sql);
        if (!param.isEmpty()) q->ParamByName(param).SetValue(value);
        const QStringList rows = Rows(*q);
        return rows.isEmpty() ? QStringLiteral("<none>") : rows.join(QLatin1Char('\n'));
    }

    // Sets the company for this connection's session. It stays set for the following statements
    // until the next call, so the order of calls within a test matters.
    void SetEmpresa(double company) {
        auto q = Query(QStringLiteral("BEGIN QUIRA.PKG_QUIRA.SET_EMPRESA(:empresa); END;"));
        q->ParamByName(QStringLiteral("empresa")).SetAsFloat(company);
        q->ExecSQL();
    }

    // The register's list as its screen holds it: changes cached, written by the register's
    // update statements.
    std::unique_ptr<TQuery> RegisterList() {
        update_.ModifySQL().SetText(Text(kModify));
        update_.InsertSQL().SetText(Text(kInsert));
        update_.DeleteSQL().SetText(Text(kDelete));
        auto list = Query(Text(kBrowse));
        // With cached updates, Post changes only the list in memory. The database sees nothing,
        // and takes no lock, until ApplyUpdates runs the three statements above.
        list->SetCachedUpdates(true);
        // The list is given the address of the fixture's member. The list must therefore go first,
        // which holds while a test keeps it in a local variable; two lists made in one test would
        // share the same statements.
        list->SetUpdateObject(&update_);
        list->Open();
        return list;
    }
    // Saves the list's changes as the screen does: in one transaction, undone if it fails.
    void Save(TQuery& list) {
        // All pending changes go in one transaction, so a refusal on one of them leaves none of
        // the others written.
        database_->StartTransaction();
        try {
            list.ApplyUpdates();
            database_->Commit();
        } catch (...) {
            // The failure may already have ended the transaction, hence the question first. An
            // exception thrown by Rollback here would take the place of the one the caller has to
            // see.
            if (database_->InTransaction()) database_->Rollback();
            throw;
        }
        // Reached only after the database has committed. After a failure the changes are still
        // pending, so the user can save again or call CancelUpdates; clearing them earlier would
        // lose what was typed.
        list.CommitUpdates();
    }

    TUpdateSQL update_;
};

TEST_P(ServerStatementsTest, TheUserReadsTheSameMessageForTheSameFaultOnEitherEngine) {
    // Picks an entry that another entry names as its reversal and that no ledger row uses, so that
    // deleting it can break only the reversal link. A ledger row on the same entry could bring up
    // a different refusal.
    const QString reversalOnly =
        Rows(QStringLiteral(
                 "select min(ID_HISTORICO) from QUIRA_FIS.HISTORICO H where exists (select 1 from "
                 "QUIRA_FIS.HISTORICO E where E.ID_HISTORICO_ESTORNO = H.ID_HISTORICO) and not "
                 "exists "
                 "(select 1 from QUIRA_FIS.LANCAMENTO_CONTABIL L where L.ID_HISTORICO = "
                 "H.ID_HISTORICO)"))
            .value(0);
    // min() returns a row even when nothing matches, with a null that reads as empty text. The
    // delete below would then end in "ID_HISTORICO = " and fail for its syntax instead of the
    // link.
    ASSERT_FALSE(reversalOnly.isEmpty());
    // The entry that holds the link, as the refusal names it (the first by code).
    const QString holder =
        Rows(QStringLiteral("select CODIGO_HISTORICO || ' - ' || DESCRICAO from "
                            "QUIRA_FIS.HISTORICO where ID_HISTORICO_ESTORNO = ") +
             reversalOnly + QStringLiteral(" order by CODIGO_HISTORICO"))
            .value(0);
    ASSERT_FALSE(holder.isEmpty());
    // Each statement breaks one rule. In the first, key 9999 is free, so code 101 is the value
    // that collides. The second breaks a unique rule too, but on EMPRESA, and gets the general
    // wording instead of one that names a field.
    struct Case {
        QString sql;
        QString message;
    } cases[] = {
        {QStringLiteral(
             "insert into QUIRA_FIS.HISTORICO (ID_HISTORICO, CODIGO_HISTORICO, "
             "DESCRICAO, TIPO, PERMITE_PARTIDA_SIMPLES) values (9999, 101, 'X', 'A', 0)"),
         QStringLiteral("O código informado já é usado por outro histórico.\n"
                        "Informe outro código no campo Código.")},
        {QStringLiteral(
             "insert into QUIRA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) values (1, 'X')"),
         QStringLiteral("Já existe um registro com este valor. Informe um valor que ainda não "
                        "tenha sido usado.")},
        {QStringLiteral(
             "update QUIRA_FIS.HISTORICO set DESCRICAO = null where CODIGO_HISTORICO = 101"),
         QStringLiteral("O campo Descrição está vazio.\nInforme a descrição do histórico.")},
        {QStringLiteral("delete QUIRA_FIS.HISTORICO where ID_HISTORICO = ") + reversalOnly,
         QStringLiteral("Este histórico não pode ser excluído: ele é o histórico de estorno do "
                        "histórico %1.\nAltere antes o campo Histórico Estorno desse histórico "
                        "(ou exclua-o) e tente de novo.")
             .arg(holder)},
    };
    for (const auto& c : cases) {
        // The engine's own words, then what the message table makes of them for the user.
        const QString error = Error(c.sql);
        // Stops the whole test, since a statement that went through has changed the rows that the
        // next cases count on.
        ASSERT_NE(error, QStringLiteral("<no error>")) << c.sql.toStdString();
        auto q =
            Query(QStringLiteral("select quira.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        // The parameter's name is the digit itself. Binding the error spares any escaping, which
        // matters because engine texts can contain quotes.
        q->ParamByName(QStringLiteral("1")).SetAsString(error);
        q->Open();
        EXPECT_EQ(q->FieldByName(QStringLiteral("mensagem"))->AsString(), c.message)
            << error.toStdString();
    }
}

// What a column's declared type cannot hold is refused on both engines, the same values
// alike, and the user reads one text for it: in the suite's tables and in a table the
// dialect creates.
TEST_P(ServerStatementsTest, AValueItsColumnCannotHoldIsRefusedAlikeOnEitherEngine) {
    // The limits these types set: TEXTO holds 3 characters, VALOR 5 digits of which 2 are decimals
    // (up to 999.99), INTEIRO 2 digits (up to 99). The table has to exist before the cases run.
    Exec(QStringLiteral("create table QUIRA_FIS.LIMITES (TEXTO VARCHAR2(3), VALOR NUMBER(5,2), "
                        "INTEIRO NUMBER(2))"));
    const QString tooLong = QStringLiteral(
        "Um texto informado é mais longo do que o campo aceita. Encurte-o e grave novamente.");
    const QString tooLarge = QStringLiteral(
        "Um número informado tem mais dígitos do que o campo aceita. Informe um número menor.");
    // The cases run in order and build on each other: the last update needs the 'ABC' row stored
    // earlier, since an update that matches no row would raise no error. On rounding, 999.994
    // becomes 999.99 and fits, while 999.996 becomes 1000.00, six digits where five are allowed.
    const struct {
        const char* sql;
        QString shown; // empty: stored
    } cases[] = {
        {"update QUIRA_FIS.HISTORICO set DESCRICAO = RPAD('X', 100, 'X') where ID_HISTORICO = 1",
         {}},
        {"update QUIRA_FIS.HISTORICO set DESCRICAO = RPAD('X', 101, 'X') where ID_HISTORICO = 1",
         tooLong},
        // Characters count, not bytes.
        {"update QUIRA_FIS.HISTORICO set DESCRICAO = RPAD('Ç', 100, 'Ç') where ID_HISTORICO = 2",
         {}},
        {"update QUIRA_FIS.HISTORICO set CODIGO_HISTORICO = 999999999 where ID_HISTORICO = 3", {}},
        {"update QUIRA_FIS.HISTORICO set CODIGO_HISTORICO = 1000000000 where ID_HISTORICO = 4",
         tooLarge},
        {"update QUIRA_FIS.HISTORICO set CODIGO_HISTORICO = -1000000000 where ID_HISTORICO = 4",
         tooLarge},
        {"update QUIRA_FIS.HISTORICO set CODIGO_HISTORICO = 12345678901 where ID_HISTORICO = 4",
         tooLarge},
        {"update QUIRA_FIS.HISTORICO set PERMITE_PARTIDA_SIMPLES = 10 where ID_HISTORICO = 4",
         tooLarge},
        {"insert into QUIRA_FIS.HISTORICO (ID_HISTORICO, CODIGO_HISTORICO, DESCRICAO, TIPO, "
         "PERMITE_PARTIDA_SIMPLES) values (900, 900, RPAD('N', 120, 'N'), 'A', 0)",
         tooLong},
        {"insert into QUIRA_FIS.LIMITES (TEXTO) values ('ABC')", {}},
        {"insert into QUIRA_FIS.LIMITES (TEXTO) values ('ABCD')", tooLong},
        // Extra decimals are rounded, not refused; what rounds past the precision is.
        {"insert into QUIRA_FIS.LIMITES (VALOR) values (999.994)", {}},
        {"insert into QUIRA_FIS.LIMITES (VALOR) values (999.996)", tooLarge},
        {"insert into QUIRA_FIS.LIMITES (INTEIRO) values (-99.4)", {}},
        {"insert into QUIRA_FIS.LIMITES (INTEIRO) values (100)", tooLarge},
        {"update QUIRA_FIS.LIMITES set TEXTO = 'ABCDE' where TEXTO = 'ABC'", tooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString error = Error(QString::fromUtf8(c.sql));
        // An empty expected text marks a value that fits; it has no error to translate, so the
        // message table is not asked.
        if (c.shown.isEmpty()) {
            EXPECT_EQ(error, QStringLiteral("<no error>"));
            continue;
        }
        auto q =
            Query(QStringLiteral("select quira.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        q->ParamByName(QStringLiteral("1")).SetAsString(error);
        EXPECT_EQ(Rows(*q), QStringList{c.shown}) << error.toStdString();
    }
    // Stored rounded to the scale, as the server stores them.
    EXPECT_EQ(Rows(QStringLiteral("select TEXTO, VALOR, INTEIRO from QUIRA_FIS.LIMITES")),
              (QStringList{QStringLiteral("ABC||"), QStringLiteral("|999.99|"),
                           QStringLiteral("||-99")}));
    // Both lengths are 100 for different reasons. Row 1 keeps its first text because the update
    // with 101 characters was refused, and row 2 holds 100 'Ç', which are 200 bytes in UTF-8 but
    // 100 characters.
    EXPECT_EQ(Rows(QStringLiteral("select length(DESCRICAO) from QUIRA_FIS.HISTORICO where "
                                  "ID_HISTORICO in (1, 2) order by ID_HISTORICO")),
              (QStringList{QStringLiteral("100"), QStringLiteral("100")}));
}

TEST_P(ServerStatementsTest, ASaveMeetsAnotherSessionsLockAndThenItsDelete) {
    // Another workstation: its own session on the same database.
    TDatabase& other = OtherSession();

    auto main = RegisterList();
    auto save = [&] { Save(*main); };
    // Turns a refused save into its message and a successful one into the same marker that Error()
    // gives. Other kinds of exception are not caught and fail the test.
    auto saveError = [&]() -> QString {
        try {
            save();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return QStringLiteral("<no error>");
    };
    const QString description =
        QStringLiteral("select DESCRICAO from QUIRA_FIS.HISTORICO where CODIGO_HISTORICO = 102");

    // The other session holds the row (a change that leaves its values as they were).
    ASSERT_TRUE(main->Locate(QStringLiteral("Código"), {102}));
    // Edited and posted before the other session takes its lock. This touches only the cache, so
    // the lock is first met inside saveError().
    main->Edit();
    main->FieldByName(QStringLiteral("Descrição"))->SetAsString(QStringLiteral("RECEBIDO"));
    main->Post();
    // The explicit transaction keeps the lock held after the update has run. Without it the update
    // would be committed at once and the save below would find nothing in its way.
    other.StartTransaction();
    OtherExec(QStringLiteral(
        "update QUIRA_FIS.HISTORICO set DESCRICAO = DESCRICAO where CODIGO_HISTORICO = 102"));
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(saveError().startsWith(
        QStringLiteral("O banco de dados está em uso por outro usuário. Tente novamente")));
    // A save refused at once would give the same message but fail here: the user must get the
    // benefit of a wait in case the other session finishes soon.
    EXPECT_GE(timer.elapsed(), 4500); // waited for the lock before giving up
    // Save rolled back and rethrew before its CommitUpdates, so the new description is still
    // pending. That is what lets the same save succeed after the other session's commit.
    EXPECT_TRUE(main->UpdatesPending());
    other.Commit();
    // Once the other session is done, the same save goes through.
    EXPECT_EQ(saveError(), QStringLiteral("<no error>"));
    EXPECT_EQ(Rows(description), QStringList{QStringLiteral("RECEBIDO")});

    // The other session deletes an entry this one is changing: the save says so and writes
    // nothing, and the change stays in the screen.
    ASSERT_TRUE(main->Locate(QStringLiteral("Código"), {160}));
    main->Edit();
    main->FieldByName(QStringLiteral("Descrição"))->SetAsString(QStringLiteral("OUTRO"));
    main->Post();
    // Runs outside a transaction, so it is committed at once. The list was read earlier and still
    // shows entry 160; the save then updates by a key that no longer exists and affects no row.
    OtherExec(QStringLiteral("delete QUIRA_FIS.HISTORICO where CODIGO_HISTORICO = 160"));
    EXPECT_TRUE(saveError().contains(QStringLiteral("alterado ou excluído por outro usuário")));
    EXPECT_TRUE(main->UpdatesPending());
    // Still 0: the failed save did not bring the deleted entry back.
    EXPECT_EQ(Rows(QStringLiteral(
                  "select count(*) from QUIRA_FIS.HISTORICO where CODIGO_HISTORICO = 160")),
              QStringList{QStringLiteral("0")});

    main.reset();
}

// The message table read with the embedded engine's own error texts (the server's are read
// by TheUserReadsTheSameMessageForTheSameFaultOnEitherEngine): embedded engine only.
class ServerStatementsEmbeddedTest : public ServerStatementsTest {};

TEST_P(ServerStatementsTest, CommonRoutinesStatements) {
    // NomeEmpresa: the name as stored, column NOME.
    auto nome = Query(QStringLiteral(
        "select RAZAO_SOCIAL NOME from QUIRA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    nome->ParamByName(QStringLiteral("empresa")).SetAsFloat(2);
    EXPECT_EQ(Rows(*nome), QStringList{"Indústria e Comércio São João Ltda"});
    EXPECT_EQ(nome->Fields(0)->FieldName(), QStringLiteral("NOME"));

    // A block sets the company that get_empresa then returns; EmpresaAtual and the logo
    // follow it.
    const QString logo = QStringLiteral("SELECT LOGOTIPO FROM QUIRA_FIS.EMPRESA\n WHERE "
                                        "CODIGO_EMPRESA = QUIRA.PKG_QUIRA.GET_EMPRESA");
    // A row with a null, not a missing row: the session has no company until one is set. This
    // check must come before the first SetEmpresa.
    EXPECT_EQ(One(QStringLiteral("select QUIRA.PKG_QUIRA.Get_Empresa EMPRESA from dual")),
              QStringLiteral(""));
    SetEmpresa(1);
    EXPECT_EQ(One(QStringLiteral("select QUIRA.PKG_QUIRA.Get_Empresa EMPRESA from dual")),
              QStringLiteral("1"));
    auto bitmap = Query(logo);
    bitmap->Open();
    // Data that is not a readable BMP gives a null image of size 0 by 0, so the size check also
    // proves that the bytes came back from the database whole enough to decode.
    const QImage image = QImage::fromData(bitmap->Fields(0)->Value().toByteArray(), "BMP");
    EXPECT_EQ(image.size(), QSize(240, 96));
    // The logo statement stays the same text; GET_EMPRESA inside it is evaluated at each run, so
    // only the session's company decides which row it reads.
    SetEmpresa(2);
    EXPECT_EQ(One(QStringLiteral("select QUIRA.PKG_QUIRA.Get_Empresa EMPRESA from dual")),
              QStringLiteral("2"));
    EXPECT_EQ(One(logo), QStringLiteral("")); // the second company has no logo

    // BuscaValor: the key as text, one line or two.
    EXPECT_EQ(
        One(QStringLiteral("SELECT descricao FROM QUIRA_FIS.HISTORICO WHERE codigo_historico = :1"),
            QStringLiteral("1"), QStringLiteral("117")),
        QStringLiteral("VENDA DE MERCADORIAS À VISTA"));
    // Code 117 exists, as the statement before found it by the same text key. The empty result
    // therefore comes from the condition on the second line, which shows that the line break does
    // not cut the statement short.
    EXPECT_EQ(One(QStringLiteral("SELECT id_historico FROM QUIRA_FIS.HISTORICO WHERE "
                                 "codigo_historico = :1\nAND (tipo = 'D')"),
                  QStringLiteral("1"), QStringLiteral("117")),
              QStringLiteral("<none>"));

    // ProximaSequencia: NEXTVAL grows past the demo rows.
    const QString next =
        QStringLiteral("SELECT QUIRA_FIS.SQ_HISTORICO.NEXTVAL SEQUENCIAL FROM DUAL");
    // Every reading of NEXTVAL uses up a number, so these two checks depend on their order and on
    // nothing in this test having drawn from the sequence before.
    EXPECT_EQ(One(next), QStringLiteral("61"));
    EXPECT_EQ(One(next), QStringLiteral("62"));
    EXPECT_EQ(Error(QStringLiteral("SELECT QUIRA_FIS.SQ_NADA.NEXTVAL SEQUENCIAL FROM DUAL")),
              QStringLiteral("ORA-02289: a sequência QUIRA_FIS.SQ_NADA não existe"));

    // ProximoCodigo: the highest code plus one; 1 on an empty table.
    EXPECT_EQ(One(QStringLiteral(
                  "SELECT NVL(MAX(CODIGO_HISTORICO),0)+1 SEQUENCIAL FROM QUIRA_FIS.HISTORICO")),
              QStringLiteral("161"));
    // MAX over no rows is null, NVL makes it 0, and adding one gives 1. In the filled table above,
    // 160 gives 161.
    EXPECT_EQ(One(QStringLiteral("SELECT NVL(MAX(CODIGO_EMPRESA),0)+1 SEQUENCIAL FROM "
                                 "QUIRA_FIS.INCONSISTENCIA_CONTABILIZACAO")),
              QStringLiteral("1"));
    // A missing table must be an error and not pass for an empty one, which would give 1. Only the
    // refusal is checked, not its words.
    EXPECT_NE(Error(QStringLiteral("SELECT NVL(MAX(CODIGO),0)+1 SEQUENCIAL FROM QUIRA_FIS.NADA")),
              QStringLiteral("<no error>"));

    // DataServidor: SYSDATE as a date, the quoted alias keeping its case.
    auto clock = Query(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    clock->Open();
    EXPECT_EQ(clock->Fields(0)->FieldName(), QStringLiteral("Data"));
    // secsTo is signed, hence the absolute value. The engine's clock and this process must agree
    // on the time zone too: a SYSDATE in UTC would be whole hours off wherever local time is not
    // UTC.
    EXPECT_LE(std::abs(clock->Fields(0)->AsDateTime().secsTo(QDateTime::currentDateTime())), 2);
}

TEST_P(ServerStatementsTest, RestrictionsAreNullUntilAHostSetsThem) {
    const QString sql = QStringLiteral("SELECT NVL(quira.pkg_quira.get_NO_INSERT,0) NO_INSERT, "
                                       "NVL(quira.pkg_quira.get_NO_UPDATE,0) NO_UPDATE, "
                                       "NVL(quira.pkg_quira.get_NO_DELETE,0) NO_DELETE from DUAL");
    EXPECT_EQ(Rows(sql), QStringList{"0|0|0"});
    // Without NVL the flag reads as empty, so the zeros above come from NVL and not from a stored
    // 0.
    EXPECT_EQ(Rows(QStringLiteral("select quira.pkg_quira.get_NO_INSERT x from dual")),
              QStringList{""});
    char error[256];
    // The -1 does not come back as a number: the flag reads 0 through NVL, between the two that
    // were set to 1.
    ASSERT_EQ(quira_connection_set_restrictions(host_, 1, -1, 1, error, sizeof error), QUIRA_OK)
        << error;
    EXPECT_EQ(Rows(sql), QStringList{"1|0|1"});
    // Replaces all three flags together. The third was 1 and reads 0 afterwards, so a NULL clears
    // a flag and does not leave it as it was.
    Exec(QStringLiteral("BEGIN QUIRA.PKG_QUIRA.SET_RESTRICOES(0, 1, NULL); END;"));
    EXPECT_EQ(Rows(sql), QStringList{"0|1|0"});
}

// The (+) in the browse statement is what keeps all 60 entries: 52 of them have no reversal, and a
// plain join would return only the other 8.
TEST_P(ServerStatementsTest, BrowseStatementKeepsEntriesWithoutReversal) {
    auto q = Query(Text(kBrowse));
    q->Open();
    // Reads to the end first, so that the count does not depend on how many rows have been fetched
    // so far.
    q->FetchAll();
    EXPECT_EQ(q->RecordCount(), 60);
    EXPECT_EQ(q->FieldNames(),
              (QStringList{"ID_HISTORICO", "Código", "Descrição", "Tipo", "Descrição Tipo",
                           "Descrição Partida", "Permite Partida Simples", "ID_HISTORICO_ESTORNO",
                           "ENVIA_NUM_LANC_ECD", "CODIGO_HISTORICO_ESTORNO", "DESCRICAO_ESTORNO"}));
    // Joins the current row's fields from index 1, leaving out ID_HISTORICO. That makes ten
    // values, and nothing between two bars is a null. Entry 101 shows both sides of the link: key
    // 54 is the entry with code 154.
    auto row = [&](int code) {
        EXPECT_TRUE(q->Locate(QStringLiteral("Código"), {code}));
        QStringList v;
        for (int c = 1; c < q->FieldCount(); ++c)
            v << q->Fields(c)->AsString();
        return v.join(QLatin1Char('|'));
    };
    EXPECT_EQ(row(101),
              QStringLiteral("101|PAGAMENTO A FORNECEDORES|D|Débito|Não|0|54|0|154|ESTORNO DE "
                             "PAGAMENTO A FORNECEDORES"));
    EXPECT_EQ(row(104), QStringLiteral("104|SAQUE EM CONTA CORRENTE|C|Crédito|Não|0||0||"));
    // decode has 'Não' for 0 and takes its default, 'Sim', for other values, so the 1 stored here
    // reads as 'Sim'.
    EXPECT_EQ(row(134), QStringLiteral("134|DEPRECIAÇÃO DO MÊS|A|Ambos|Sim|1||0||"));
    EXPECT_EQ(row(140),
              QStringLiteral(
                  "140|ADIANTAMENTO DE SALÁRIOS|D|Débito|Não|0||0||")); // empty ECD flag reads 0

    // The browse form's filter and sort lines after the markers; the search forms' word search.
    const QString filtered =
        Text(kBrowse) + QStringLiteral("\n/* Clausula WHERE */\nWHERE \n  \"Descrição\" LIKE "
                                       "'%ESTORNO%' \nOR  \"Código\" BETWEEN 101 AND 102"
                                       "\n/* Clausula ORDER BY */\nORDER BY \"Código\" DESC");
    // Seven entries, 154 to 160, contain the word, and the OR adds 101 and 102. The statement is
    // wrapped once more, with its markers inside the parentheses, and must keep the descending
    // order of the inner ORDER BY.
    EXPECT_EQ(Rows(QStringLiteral("SELECT \"Código\" FROM (%1)").arg(filtered)),
              (QStringList{"160", "159", "158", "157", "156", "155", "154", "102", "101"}));
    EXPECT_EQ(Rows(Text(kBrowse) +
                   QStringLiteral(
                       "\n/* Clausula WHERE */\nWHERE \n  \"CODIGO_HISTORICO_ESTORNO\" IS NULL "))
                  .size(),
              52);
    // The filter builder's test: the same text with a false condition opens with no row.
    EXPECT_EQ(
        Rows(Text(kBrowse) +
             QStringLiteral("\n/* Clausula WHERE */\nWHERE \n  \"Código\" = 101 \nAND 1 = 0")),
        QStringList{});
    EXPECT_EQ(Rows(Text(kBrowse) + QStringLiteral("\n/* Clausula WHERE */\nWHERE 1 = 0")),
              QStringList{});
}

TEST_P(ServerStatementsTest, SearchStatementsMindLetterCaseAndAccents) {
    // The register editor's pick list, wrapped as the search form wraps it.
    const QString picklist = QStringLiteral("SELECT codigo_historico \"Código\",descricao "
                                            "\"Descrição\", tipo \"Tipo\" FROM QUIRA_FIS.HISTORICO "
                                            "WHERE CODIGO_HISTORICO <> 154");
    auto wrapped = [&](const QString& where) {
        // Both texts go in one arg() call, which does not look for placeholders inside what it has
        // just inserted. Search texts are full of percent signs, and one followed by a digit could
        // be taken for a placeholder in a chain of calls.
        return QStringLiteral(
                   "SELECT * FROM (\n%1\n)\n/* Clausula WHERE */\n%2\n/* Clausula ORDER BY */\n"
                   "ORDER BY \"Código\"")
            .arg(picklist, where);
    };
    // The last case compares the code with a text and must do so by number: codes 150 to 160 are
    // eleven, less the excluded 154, which leaves 10.
    struct Case {
        const char* where;
        int rows;
    } cases[] = {
        {"WHERE Upper(\"Descrição\") LIKE '%ESTORNO DE%' ", 6}, // its own entry 154 left out
        {"WHERE Lower(\"Descrição\") LIKE 'estorno%' ", 6},
        {"WHERE \"Descrição\" LIKE '%estorno%' ", 0}, // LIKE minds letter case
        {"WHERE Upper(\"Descrição\") LIKE '%DEPÓSITO%' ", 2},
        {"WHERE Lower(\"Descrição\") LIKE '%depósito%' ", 2},
        {"WHERE \"Código\" >= '150' ", 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rows(wrapped(Text(c.where))).size(), c.rows) << c.where;
    // A row without a code leaves the statement ending in "<> ": the server refuses it.
    EXPECT_NE(Error(picklist.left(picklist.size() - 3)), QStringLiteral("<no error>"));

    // The multi-selection search: its wrapper, and the active/inactive line after the markers.
    const QString multi = QStringLiteral(
        "SELECT T.*  FROM (\nSELECT 0 SEL, codigo_historico \"Código\", descricao \"Descrição\", "
        "decode(tipo, 'A', 0, 1) ATIVO FROM QUIRA_FIS.HISTORICO\n) T \n/* Clausula WHERE */\n"
        "WHERE Upper(\"Descrição\") LIKE '%ESTORNO%' \n/* Clausula ORDER BY */\n AND ATIVO = 1 ");
    // The marker before the last line is only a comment, so "AND ATIVO = 1" still belongs to the
    // WHERE. Of the seven entries with the word, one is of type 'A', gets ATIVO 0 from decode and
    // drops out.
    EXPECT_EQ(Rows(multi).size(), 6);
    // The parameter-bound search and its title-click order.
    auto bound = Query(QStringLiteral(
        "select codigo_historico \"Código\", descricao \"Descrição\" from QUIRA_FIS.HISTORICO "
        "where upper(descricao) like :WordSearch order by \"Código\" DESC /* ORDER DESC */"));
    // The percent signs are part of the bound value, so the statement itself holds no pattern. The
    // comment after DESC must not disturb the order, which the expected rows show from the highest
    // code down.
    bound->ParamByName(QStringLiteral("WordSearch")).SetAsString(QStringLiteral("%JUROS%"));
    EXPECT_EQ(Rows(*bound), (QStringList{"159|ESTORNO DE JUROS PAGOS", "128|JUROS RECEBIDOS",
                                         "127|JUROS PAGOS"}));
}

TEST_P(ServerStatementsTest, FilterBuilderStatements) {
    // The criteria table: no rows, five text columns named in upper case.
    auto criteria = Query(QStringLiteral("select  rpad(' ',2) conector, \n           rpad(' ',30) "
                                         "campo,\n           rpad(' ',15) operador,\n"
                                         "           rpad(' ',40) valor1,\n           rpad(' ',40) "
                                         "valor2\n    from dual\nwhere 1 = 0"));
    // The false condition still yields the columns, which is all the criteria grid needs. Their
    // unquoted lower-case aliases come back in upper case.
    criteria->Open();
    EXPECT_TRUE(criteria->IsEmpty());
    EXPECT_EQ(criteria->FieldNames(),
              (QStringList{"CONECTOR", "CAMPO", "OPERADOR", "VALOR1", "VALOR2"}));

    // A date criterion: TO_DATE with the builder's mask against a DATE column.
    const QString dated = QStringLiteral(
        "SELECT * FROM (\nSELECT DATA, ESPECIE, DOCUMENTO FROM QUIRA_FIS.LANCAMENTO_CONTABIL\n)\n"
        "/* Clausula WHERE */\nWHERE \n  \"DATA\" = TO_DATE('05/03/2024', 'DD-MM-YYYY') \n"
        "AND  \"ESPECIE\" IN ('NF-E','RECIBO')\n/* Clausula ORDER BY */\nORDER BY \"DOCUMENTO\"");
    // The date is written with slashes and the mask with hyphens, and it must still be read as day
    // 5 of month 3. DOCUMENTO sorts as text: "004511" comes before "77" because '0' precedes '7',
    // and its leading zeros are kept.
    EXPECT_EQ(Rows(dated), (QStringList{"05/03/2024|NF-E|004511", "05/03/2024|RECIBO|77"}));
    EXPECT_EQ(Rows(QStringLiteral(
                  "SELECT COUNT(*) FROM QUIRA_FIS.LANCAMENTO_CONTABIL WHERE DATA BETWEEN "
                  "TO_DATE('01/03/2024', 'DD-MM-YYYY') AND TO_DATE('09/03/2024', 'DD-MM-YYYY')")),
              QStringList{"9"});
}

TEST_P(ServerStatementsTest, RegisterChangesThroughTheCachedUpdates) {
    auto main = RegisterList();
    auto apply = [&] { Save(*main); };

    // A new entry as the register fills it, linked to an existing reversal entry.
    main->Append();
    // The key is drawn from the sequence while the entry is being filled, because the insert
    // statement binds it and has no other source for it. With 60 demo entries the first number is
    // 61, which the checks below rely on.
    main->FieldByName(QStringLiteral("ID_HISTORICO"))
        ->SetAsFloat(
            Rows(QStringLiteral("SELECT QUIRA_FIS.SQ_HISTORICO.NEXTVAL SEQUENCIAL FROM DUAL"))[0]
                .toDouble());
    main->FieldByName(QStringLiteral("Código"))->SetAsInteger(161);
    main->FieldByName(QStringLiteral("Descrição"))
        ->SetAsString(QStringLiteral("ESTORNO DE TARIFA BANCÁRIA"));
    main->FieldByName(QStringLiteral("Tipo"))->SetAsString(QStringLiteral("A"));
    main->FieldByName(QStringLiteral("Permite Partida Simples"))->SetAsInteger(0);
    // Must be the key of an existing entry, or the foreign key refuses the save, as the case with
    // 999 shows further down.
    main->FieldByName(QStringLiteral("ID_HISTORICO_ESTORNO"))->SetAsInteger(26);
    main->FieldByName(QStringLiteral("ENVIA_NUM_LANC_ECD"))->SetAsInteger(1);
    main->Post();
    apply();
    EXPECT_EQ(Rows(QStringLiteral(
                  "select ID_HISTORICO, TIPO, ID_HISTORICO_ESTORNO, ENVIA_NUM_LANC_ECD from "
                  "QUIRA_FIS.HISTORICO where CODIGO_HISTORICO = 161")),
              QStringList{"61|A|26|1"});

    // Edit: an empty ECD flag is written as 0.
    ASSERT_TRUE(main->Locate(QStringLiteral("Código"), {161}));
    main->Edit();
    main->FieldByName(QStringLiteral("Descrição"))
        ->SetAsString(QStringLiteral("ESTORNO DE TARIFAS"));
    // An invalid QVariant is a null. The update statement's NVL turns it into the 0 that is read
    // back below.
    main->FieldByName(QStringLiteral("ENVIA_NUM_LANC_ECD"))->SetValue(QVariant());
    main->Post();
    apply();
    EXPECT_EQ(Rows(QStringLiteral("select DESCRICAO, ENVIA_NUM_LANC_ECD from QUIRA_FIS.HISTORICO "
                                  "where ID_HISTORICO = 61")),
              QStringList{"ESTORNO DE TARIFAS|0"});

    // The database's own rules: a taken code, a missing description, an unknown link, in
    // each engine's own words.
    struct Case {
        // Each value breaks one rule of the entry with key 61: a code already taken, a null text,
        // a link to no entry, a type outside the allowed letters, and a link to the entry itself.
        const char* field;
        QVariant value;
        const char* embedded;
        const char* server;
    } cases[] = {
        {"Código", 101, "UNIQUE constraint failed: QUIRA_FIS.HISTORICO.CODIGO_HISTORICO",
         "duplicate key value violates unique constraint \"uk_historico_codigo\""},
        {"Descrição", QString(), "NOT NULL constraint failed: QUIRA_FIS.HISTORICO.DESCRICAO",
         "null value in column \"descricao\" of relation \"historico\" violates not-null "
         "constraint"},
        {"ID_HISTORICO_ESTORNO", 999, "FOREIGN KEY constraint failed",
         "insert or update on table \"historico\" violates foreign key constraint "
         "\"fk_historico_estorno\""},
        {"Tipo", QStringLiteral("X"), "CHECK constraint failed: CK_HISTORICO_TIPO",
         "new row for relation \"historico\" violates check constraint \"ck_historico_tipo\""},
        {"ID_HISTORICO_ESTORNO", 61, "CHECK constraint failed: CK_HISTORICO_ESTORNO",
         "new row for relation \"historico\" violates check constraint "
         "\"ck_historico_estorno\""},
    };
    for (const auto& c : cases) {
        // No Locate here: the list is still on entry 161 from the edit above, and each round
        // counts on CancelUpdates leaving it there.
        main->Edit();
        main->FieldByName(QString::fromUtf8(c.field))->SetValue(c.value);
        main->Post();
        try {
            apply();
            // Reached only if the save was accepted; without it a rule that is no longer enforced
            // would pass unnoticed.
            ADD_FAILURE() << c.field;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(OnServer() ? c.server : c.embedded));
        }
        // The refused value is still pending after the failed save. Left there, it would be sent
        // again with the next case, and the error would be that of an earlier rule.
        main->CancelUpdates();
    }
    // Read from the database and not from the list, to show that none of the five refused saves
    // left a trace.
    EXPECT_EQ(Rows(QStringLiteral("select CODIGO_HISTORICO, DESCRICAO, TIPO from "
                                  "QUIRA_FIS.HISTORICO where ID_HISTORICO = 61")),
              QStringList{"161|ESTORNO DE TARIFAS|A"});

    // Delete: an entry nothing uses goes; one that another entry names as its reversal stays.
    ASSERT_TRUE(main->Locate(QStringLiteral("Código"), {157}));
    main->Delete();
    EXPECT_THROW(apply(), EDatabaseError);
    // Takes back the pending delete of 157. Otherwise the next save would send it again and fail
    // before or after removing 161.
    main->CancelUpdates();
    ASSERT_TRUE(main->Locate(QStringLiteral("Código"), {161}));
    main->Delete();
    apply();
    // 60 demo entries, one added and the same one removed; 157 is still among them.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO")), QStringList{"60"});
}

TEST_P(ServerStatementsEmbeddedTest, ErrorMessagesForTheUser) {
    // The errors are given as plain text and none is provoked, so rare ones such as a disk error
    // can be checked. A known table and column picks a particular text, an unknown error keeps its
    // own words on a second line after the general sentence, and an empty one gives that sentence
    // alone.
    struct Case {
        const char* error;
        const char* message;
    } cases[] = {
        {"UNIQUE constraint failed: QUIRA_FIS.HISTORICO.CODIGO_HISTORICO",
         "O código informado já é usado por outro histórico.\n"
         "Informe outro código no campo Código."},
        {"UNIQUE constraint failed: QUIRA_FIS.EMPRESA.CODIGO_EMPRESA",
         "Já existe um registro com este valor. Informe um valor que ainda não tenha sido usado."},
        {"FOREIGN KEY constraint failed", "O registro está ligado a outro registro: não pode ser "
                                          "excluído enquanto for usado, nem pode apontar "
                                          "para um registro que não existe."},
        {"NOT NULL constraint failed: QUIRA_FIS.HISTORICO.DESCRICAO",
         "O campo Descrição está vazio.\nInforme a descrição do histórico."},
        {"O registro foi alterado ou excluído por outro usuário: o comando de alteração não afetou "
         "nenhuma linha",
         "O registro foi alterado ou excluído por outro usuário depois de lido.\n"
         "Pressione F5 (Atualiza) para ler a lista novamente e refaça a alteração."},
        {"disk I/O error",
         "Não foi possível concluir a operação no banco de dados.\ndisk I/O error"},
        {"", "Não foi possível concluir a operação no banco de dados."},
    };
    for (const auto& c : cases) {
        auto q =
            Query(QStringLiteral("select quira.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        q->ParamByName(QStringLiteral("1")).SetAsString(QString::fromUtf8(c.error));
        q->Open();
        EXPECT_EQ(q->FieldByName(QStringLiteral("mensagem"))->AsString(),
                  QString::fromUtf8(c.message))
            << c.error;
    }
}

// TEST_P bodies run only through an instantiation. This one runs each test of ServerStatementsTest
// once per engine, so a new test there must hold on both or ask OnServer().
INSTANTIATE_TEST_SUITE_P(Engines, ServerStatementsTest, SuiteEngines::Both(), SuiteEngines::Name);
// The derived suite inherits the helpers but not the tests, which GoogleTest registers by suite
// name. Only ErrorMessagesForTheUser runs here, and only on SQLite, whose wording its cases use.
INSTANTIATE_TEST_SUITE_P(Embedded, ServerStatementsEmbeddedTest,
                         ::testing::Values(SuiteEngines::kSqlite), SuiteEngines::Name);
