/*
 * These tests run the routines of data/U_QUIRA.h against a live suite database, once per engine.
 * The fixture's database_ is the object the routines query and host_ is the connection behind it,
 * so a test can change session state through host_ and watch the effect through a routine.
 * Expected values are either written out or read back with Rows, so demo data is not hard-coded
 * where it might differ. Tests that switch the handle or the time zone have to mind the order of
 * restoring them.
 */
#include "../support/SuiteDbFixture.h"
#include "data/U_QUIRA.h"

#include <cstdlib>
#include <ctime>

class CommonRoutinesTest : public SuiteDbEngineFixture {
protected:
    // The assertion leaves only this helper when it fails, so the calling test carries on with the
    // old company and its own checks then fail too.
    void SetCompany(double company) {
        char error[256];
        ASSERT_EQ(quira_connection_set_company(host_, company, error, sizeof error), QUIRA_OK)
            << error;
    }
};

TEST_P(CommonRoutinesTest, CompanyNameAndLogo) {
    Exec(QStringLiteral("insert into QUIRA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) "
                        "values (9, 'açúcar união ltda')"));
    // Zero and negative codes stand for all companies, while a positive code without a row (777)
    // gives an empty string.
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(-3), QStringLiteral("<Todas>"));
    // The stored 'açúcar união ltda' comes back with ç, ú and ã still small, because only the 26
    // plain letters are raised.
    EXPECT_EQ(NomeEmpresa(9), QStringLiteral("AçúCAR UNIãO LTDA")); // a to z only
    EXPECT_EQ(NomeEmpresa(777), QString());

    SetCompany(1);
    EXPECT_EQ(EmpresaAtual(), QVariant(qint32(1)));
    const QImage logo = LogotipoEmpresa();
    EXPECT_FALSE(logo.isNull());
    SetCompany(9); // no logo stored
    EXPECT_TRUE(LogotipoEmpresa().isNull());
    EXPECT_EQ(EmpresaAtual().toInt(), 9);
    // Keep this step last: the null handle is not put back, so a later query in this test would
    // have no session.
    database_->SetHandle(QStringLiteral("SQLITE"), nullptr); // any failure gives no logo
    EXPECT_TRUE(LogotipoEmpresa().isNull());
}

TEST_P(CommonRoutinesTest, SequencesCodesAndLookups) {
    // Blanks around the name are trimmed, and both spellings reach the same sequence: the second
    // call returns exactly one more than the first. The error below also shows the trimmed name.
    const double first = ProximaSequencia(QStringLiteral("  QUIRA_FIS.SQ_HISTORICO "));
    EXPECT_EQ(ProximaSequencia(QStringLiteral("QUIRA_FIS.SQ_HISTORICO")), first + 1);
    try {
        ProximaSequencia(QStringLiteral(" QUIRA_FIS.SQ_NADA "));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Sequence QUIRA_FIS.SQ_NADA não existe!"));
    }

    const double next =
        ProximoCodigo(QStringLiteral(" CODIGO_HISTORICO "), QStringLiteral("QUIRA_FIS.HISTORICO"));
    // Reading the maximum after the call is sound because ProximoCodigo only computes a code and
    // stores no row.
    EXPECT_EQ(next,
              Rows(QStringLiteral("select max(codigo_historico) + 1 from QUIRA_FIS.HISTORICO"))[0]
                  .toDouble());
    EXPECT_EQ(ProximoCodigo(QStringLiteral("CODIGO_EMPRESA"),
                            QStringLiteral("QUIRA_FIS.INCONSISTENCIA_CONTABILIZACAO")),
              1);
    // A missing table gives 0 here instead of an exception, unlike ProximaSequencia and
    // BuscaValor, so callers can't rely on a throw.
    EXPECT_EQ(ProximoCodigo(QStringLiteral("X"), QStringLiteral("QUIRA_FIS.NAO_EXISTE")), 0);

    // The smallest existing code guarantees a row to look up whatever the demo data holds.
    const QString code =
        Rows(QStringLiteral("select min(codigo_historico) from QUIRA_FIS.HISTORICO"))[0];
    const QVariant description =
        BuscaValor(QStringLiteral("QUIRA_FIS.HISTORICO"), QStringLiteral("descricao"),
                   QStringLiteral("codigo_historico"), QString(), code.toDouble());
    EXPECT_EQ(
        description.toString(),
        Rows(QStringLiteral("select descricao from QUIRA_FIS.HISTORICO where codigo_historico = ") +
             code)[0]);
    EXPECT_TRUE(BuscaValor(QStringLiteral("QUIRA_FIS.HISTORICO"), QStringLiteral("descricao"),
                           QStringLiteral("codigo_historico"), QString(), 99999)
                    .isNull());
    // The fourth argument narrows the search further: the same code found a row above, but with
    // this condition none is left and the result is null.
    EXPECT_TRUE(BuscaValor(QStringLiteral("QUIRA_FIS.HISTORICO"), QStringLiteral("descricao"),
                           QStringLiteral("codigo_historico"), QStringLiteral("TIPO = 'X'"),
                           code.toDouble())
                    .isNull());
    EXPECT_THROW(BuscaValor(QStringLiteral("QUIRA_FIS.NADA"), QStringLiteral("a"),
                            QStringLiteral("b"), QString(), 1),
                 EDatabaseError);
}

TEST_P(CommonRoutinesTest, ServerClockFollowsItsOffset) {
    char error[256];
    ASSERT_EQ(quira_connection_set_clock_offset(host_, 3 * 3600, error, sizeof error), QUIRA_OK);
    const qint64 ahead = QDateTime::currentDateTime().secsTo(DataServidor());
    // Three hours is 10800 seconds; the 5 seconds of slack cover the time that passes between the
    // two clock readings.
    EXPECT_NEAR(double(ahead), 3 * 3600, 5);
}

TEST_P(CommonRoutinesTest, ServerClockAgreesWithAWorkstationInAnotherZone) {
    // Workstations west and east of the server's zone (the tests' cluster runs in the
    // machine's, UTC here): only a real clock difference may count.
    const QByteArray saved = qgetenv("TZ");
    for (const char* zone : {"America/Sao_Paulo", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        // The C library has to reread TZ before the session is opened, or the workstation would
        // still start in the previous zone.
        tzset();
        // A workstation in that zone opens its session and binds it, as the module does.
        QuiraConnection* workstation = OpenHost(SuiteEngines::OpenFlags(Engine()));
        ASSERT_NE(workstation, nullptr);
        database_->SetHandle(QString::fromLatin1(workstation->driver), workstation->native);
        const qint64 apart = QDateTime::currentDateTime().secsTo(DataServidor());
        // The host's handle goes back before the workstation is closed, so database_ never points
        // at a closed connection.
        database_->SetHandle(QString::fromLatin1(host_->driver), host_->native);
        quira_connection_close(workstation);
        // A zone mistaken for a clock difference would show as hours, for example 10800 seconds
        // for São Paulo against UTC. The absolute value catches zones on both sides.
        EXPECT_LE(std::llabs(apart), 5);
    }
    // A null array means TZ was not set at all, which differs from set but empty, so it is removed
    // instead of being written back as an empty value.
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
}

TEST_P(CommonRoutinesTest, ChangedRecordTest) {
    EXPECT_FALSE(RegistroAlterado(nullptr));
    auto q =
        Query(QStringLiteral("select ID_HISTORICO, CODIGO_HISTORICO, DESCRICAO, ENVIA_NUM_LANC_ECD "
                             "from QUIRA_FIS.HISTORICO order by ID_HISTORICO"));
    q->SetCachedUpdates(true);
    EXPECT_FALSE(RegistroAlterado(q.get())); // closed
    q->Open();
    EXPECT_FALSE(RegistroAlterado(q.get())); // browsing
    q->Edit();
    const QString description = q->FieldByName(QStringLiteral("DESCRICAO"))->AsString();
    // Assigning a field its own value must not count, so the result has to come from comparing
    // values, not from whether a field was written.
    q->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(description);
    q->FieldByName(QStringLiteral("CODIGO_HISTORICO"))
        ->SetAsString(q->FieldByName(QStringLiteral("CODIGO_HISTORICO"))->AsString());
    EXPECT_FALSE(RegistroAlterado(q.get())); // typed over with the same values
    q->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(description + QStringLiteral(" X"));
    EXPECT_TRUE(RegistroAlterado(q.get()));
    q->Cancel();

    q->Insert();
    // A new record is unchanged until some field is assigned; after that even a 0 counts.
    EXPECT_FALSE(RegistroAlterado(q.get()));
    q->FieldByName(QStringLiteral("ENVIA_NUM_LANC_ECD"))->SetAsInteger(0); // a default filled in
    EXPECT_TRUE(RegistroAlterado(q.get()));
    q->Cancel();

    auto empty = Query(QStringLiteral("select * from QUIRA_FIS.HISTORICO where 1 = 0"));
    empty->Open();
    EXPECT_FALSE(RegistroAlterado(empty.get()));
    EXPECT_EQ(Iif(true, 1, 2), QVariant(1));
    EXPECT_EQ(Iif(false, QStringLiteral("DESC"), QStringLiteral("ASC")),
              QVariant(QStringLiteral("ASC")));
}

TEST_P(CommonRoutinesTest, SessionHandOverReadsAndDeletesItsRows) {
    // The order number is given separately from the order of writing, so the first two rows,
    // written as 2 then 1, prove that the result is sorted by n_value.
    auto write = [&](const QString& name, const QVariant& value, int order) {
        auto q = Query(QStringLiteral(
            "insert into quira.quira_session (name, c_value, n_value) values (:n, :v, :o)"));
        q->ParamByName(QStringLiteral("n")).SetAsString(name);
        q->ParamByName(QStringLiteral("v")).SetValue(value);
        q->ParamByName(QStringLiteral("o")).SetAsInteger(order);
        q->ExecSQL();
    };
    write(QStringLiteral("*BDE*language"), QStringLiteral("3"), 2);
    write(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    write(QStringLiteral("*BDE*USER NAME"), QVariant(), 3);
    write(QStringLiteral("*BDE*NOTE"), QStringLiteral("linha 1\nlinha 2"), 4);
    write(QStringLiteral("*bde*LOWER"), QStringLiteral("x"), 5); // not the prefix
    write(QStringLiteral("OTHER*BDE*"), QStringLiteral("y"), 6);

    // Each matching row becomes its name without the prefix, '=', the value and a line end. A null
    // value leaves nothing after '=', and a line break inside a value is passed on as it is, so
    // four rows give five lines.
    EXPECT_EQ(ParametrosSessao(),
              QStringLiteral("LANGUAGE=2\nlanguage=3\nUSER NAME=\nNOTE=linha 1\nlinha 2\n"));
    // Only the rows that were handed over are deleted; a prefix in small letters or further along
    // the name does not match. The second call therefore finds nothing and returns an empty text.
    EXPECT_EQ(Rows(QStringLiteral("select name from quira.quira_session order by n_value")),
              (QStringList{"*bde*LOWER", "OTHER*BDE*"}));
    EXPECT_EQ(ParametrosSessao(), QString());
}

INSTANTIATE_TEST_SUITE_P(Engines, CommonRoutinesTest, SuiteEngines::Both(), SuiteEngines::Name);
