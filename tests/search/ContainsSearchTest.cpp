// "Contendo" over the register's descriptions, as the search dialogs write it, in each case
// mode: the entries a user expects, accents and case as typed, on both engines. On the
// server the planner is kept from reading the whole table, so the answer comes from the
// descriptions' trigram indexes.
#include "../support/SuiteDbFixture.h"
#include "search/SearchStatement.h"

#include <QMap>

namespace {

using SearchStatement::TCaseMode;

class ContainsSearchTest : public SuiteDbEngineFixture {
protected:
    void SetUp() override {
        SuiteDbEngineFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const char* const descriptions[] = {"AÇÃO JUDICIAL",    "ação judicial trabalhista",
                                            "Ação Judicial",    "ACAO SEM ACENTO",
                                            "REAÇÃO EM CADEIA", "FÉRIAS DO MÊS",
                                            "férias coletivas", "água mineral",
                                            "ÁGUA E ESGOTO",    "Sem relação"};
        int code = 9000;
        for (const char* d : descriptions) {
            auto q = Query(QStringLiteral(
                "insert into QUIRA_FIS.HISTORICO (ID_HISTORICO, CODIGO_HISTORICO, DESCRICAO, "
                "TIPO, PERMITE_PARTIDA_SIMPLES) values (QUIRA_FIS.SQ_HISTORICO.NEXTVAL, :c, :d, "
                "'A', 0)"));
            q->ParamByName(QStringLiteral("c")).SetValue(++code);
            q->ParamByName(QStringLiteral("d")).SetValue(QString::fromUtf8(d));
            q->ExecSQL();
        }
        for (const QString& row :
             Rows(QStringLiteral("select CODIGO_HISTORICO, DESCRICAO from QUIRA_FIS.HISTORICO"))) {
            const qsizetype bar = row.indexOf(QLatin1Char('|'));
            entries_.insert(row.left(bar).toInt(), row.mid(bar + 1));
        }
        if (!OnServer()) return;
        // A new session of this database plans without reading the table from end to end.
        ServerSql(QStringLiteral("ALTER DATABASE %1 SET enable_seqscan = off")
                      .arg(SuiteEngines::ServerDatabaseName(path_)));
        database_.reset();
        quira_connection_close(host_);
        host_ = OpenHost();
        ASSERT_NE(host_, nullptr);
        database_ = std::make_unique<TDatabase>();
        database_->SetDatabaseName(QStringLiteral("Data_Base"));
        database_->SetDriverName(QStringLiteral("ORACLE"));
        database_->SetHandle(QString::fromLatin1(host_->driver), host_->native);
    }

    // The codes the register's search finds, as the dialogs wrap its statement.
    QList<int> Found(TCaseMode mode, const QString& typed) {
        auto q = Query(QStringLiteral("SELECT \"Código\" FROM (SELECT T.CODIGO_HISTORICO "
                                      "\"Código\", T.DESCRICAO \"Descrição\" FROM "
                                      "QUIRA_FIS.HISTORICO T)\n") +
                       SearchStatement::WhereLine(QStringLiteral("Descrição"),
                                                  QStringLiteral("Contendo"), typed, mode));
        QList<int> codes;
        for (const QString& code : Rows(*q))
            codes << code.toInt();
        std::sort(codes.begin(), codes.end());
        return codes;
    }

    QList<int> Where(const std::function<bool(const QString&)>& matches) const {
        QList<int> codes;
        for (auto it = entries_.cbegin(); it != entries_.cend(); ++it)
            if (matches(it.value())) codes << it.key();
        return codes;
    }

    QMap<int, QString> entries_;
};

TEST_P(ContainsSearchTest, EachCaseModeFindsWhatItsUserExpects) {
    struct TCase {
        TCaseMode mode;
        const char* typed;
        std::function<bool(const QString&)> matches;
    };
    const TCase cases[] = {
        {TCaseMode::Upper, "ação", [](const QString& d) { return d.toUpper().contains("AÇÃO"); }},
        {TCaseMode::Lower, "AÇÃO", [](const QString& d) { return d.toLower().contains("ação"); }},
        {TCaseMode::Exact, "Ação", [](const QString& d) { return d.contains("Ação"); }},
        // Accents count: a text typed without them finds only what is written without them.
        {TCaseMode::Upper, "acao", [](const QString& d) { return d.toUpper().contains("ACAO"); }},
        {TCaseMode::Upper, "ferias", [](const QString&) { return false; }},
        {TCaseMode::Lower, "Férias",
         [](const QString& d) { return d.toLower().contains("férias"); }},
        {TCaseMode::Exact, "ÁGUA", [](const QString& d) { return d.contains("ÁGUA"); }},
        {TCaseMode::Upper, "judicial trab",
         [](const QString& d) { return d.toUpper().contains("JUDICIAL TRAB"); }},
        // Shorter than a trigram, and nothing at all.
        {TCaseMode::Upper, "çã", [](const QString& d) { return d.toUpper().contains("ÇÃ"); }},
        {TCaseMode::Upper, "xyzw", [](const QString&) { return false; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.typed);
        const QList<int> expected = Where(c.matches);
        EXPECT_EQ(Found(c.mode, QString::fromUtf8(c.typed)), expected);
    }
    // Not vacuous: the entries added above are found.
    EXPECT_GE(Found(TCaseMode::Upper, QStringLiteral("ação")).size(), 5);
}

INSTANTIATE_TEST_SUITE_P(Engines, ContainsSearchTest, SuiteEngines::Both(), SuiteEngines::Name);

} // namespace
