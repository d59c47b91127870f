// "Contendo" over the register's descriptions, as the search dialogs write it, in each case
// mode: the entries a user expects, accents and case as typed, on both engines. On the
// server the planner is kept from reading the whole table, so the answer comes from the
// descriptions' trigram indexes.
#include "../support/SuiteDbFixture.h"
#include "search/LocateStatement.h"
#include "search/SearchStatement.h"

#include <QRegularExpression>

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
                                            "ÁGUA E ESGOTO",    "Sem relação",
                                            "DESCONTO 10% À VISTA", "CONTA_CORRENTE 105",
                                            "Depósito bancário"};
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

    // The register's statement with the search box's test, written as the box writes it.
    std::unique_ptr<TQuery> SearchBox() {
        const QStringList lines = LocateStatement::Apply(
            {QStringLiteral("SELECT * FROM (SELECT T.CODIGO_HISTORICO \"Código\", T.DESCRICAO "
                            "\"Descrição\" FROM QUIRA_FIS.HISTORICO T)")},
            {{QStringLiteral("Código"), true}, {QStringLiteral("Descrição"), false}}, QStringLiteral("x"));
        return Query(QStringLiteral("SELECT \"Código\" FROM (") + lines.join(QLatin1Char('\n')) +
                     QStringLiteral(")"));
    }

    // The codes the box's statement finds for a typed text, bound as the box binds it.
    static QList<int> Located(TQuery& q, const QString& typed) {
        q.Close();
        q.ParamByName(LocateStatement::Parameter()).SetValue(LocateStatement::Pattern(typed));
        QList<int> codes;
        for (const QString& code : Rows(q))
            codes << code.toInt();
        std::sort(codes.begin(), codes.end());
        return codes;
    }

    QList<int> Located(const QString& typed) { return Located(*SearchBox(), typed); }

    void Store(const QString& sql, int code, const QString& description) {
        auto q = Query(sql);
        q->ParamByName(QStringLiteral("c")).SetValue(code);
        if (!description.isNull()) q->ParamByName(QStringLiteral("d")).SetValue(description);
        q->ExecSQL();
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
        // A wildcard typed is a wildcard, as it always was: "%" and "_" stand for any text
        // and any one character, also inside a text long enough for the index.
        {TCaseMode::Upper, "10% à",
         [](const QString& d) { return d.toUpper().contains(QRegularExpression("10.*À")); }},
        {TCaseMode::Upper, "conta_corr",
         [](const QString& d) { return d.toUpper().contains(QRegularExpression("CONTA.CORR")); }},
        {TCaseMode::Exact, "a_ã", [](const QString& d) { return d.contains(QRegularExpression("a.ã")); }},
        {TCaseMode::Upper, "%", [](const QString&) { return true; }},
        {TCaseMode::Lower, "o b", [](const QString& d) { return d.toLower().contains("o b"); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.typed);
        const QList<int> expected = Where(c.matches);
        EXPECT_EQ(Found(c.mode, QString::fromUtf8(c.typed)), expected);
    }
    // Not vacuous: the entries added above are found.
    EXPECT_GE(Found(TCaseMode::Upper, QStringLiteral("ação")).size(), 5);
}

// The text as the search box compares it: capitals, accents off (by Unicode's decomposition,
// not the box's own table).
QString Folded(const QString& text) {
    QString plain;
    for (const QChar c : text.toUpper().normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing) plain += c;
    return plain;
}

// The entries whose code or folded description holds a typed text, its LIKE wildcards as a
// regular expression's.
QList<int> BoxFinds(const QMap<int, QString>& entries, const QString& typed) {
    QString pattern;
    for (const QChar c : Folded(typed))
        pattern += c == QLatin1Char('%')   ? QStringLiteral(".*")
                   : c == QLatin1Char('_') ? QStringLiteral(".")
                                           : QRegularExpression::escape(QString(c));
    const QRegularExpression re(pattern);
    QList<int> found;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        if (QString::number(it.key()).contains(re) || Folded(it.value()).contains(re))
            found << it.key();
    return found;
}

TEST_P(ContainsSearchTest, TheSearchBoxFindsCodeOrDescriptionIgnoringCaseAndAccents) {
    const char* const typed[] = {"deposito", "AÇÃO JUD", "acao", "Agua", "férias c", "10%",
                                 "a_a", "_", "90", "900", "9005", "ta_c", "zzqy", "ã", "o b"};
    for (const char* t : typed) {
        const QString text = QString::fromUtf8(t);
        SCOPED_TRACE(t);
        EXPECT_EQ(Located(text), BoxFinds(entries_, text));
    }
    EXPECT_GE(Located(QStringLiteral("acao")).size(), 5);
}

// The index follows what is stored: a new entry, a changed description and a deleted entry,
// through the register's kind of statements, each seen by the next search.
TEST_P(ContainsSearchTest, TheSearchFollowsInsertsUpdatesAndDeletes) {
    Store(QStringLiteral("insert into QUIRA_FIS.HISTORICO (ID_HISTORICO, CODIGO_HISTORICO, "
                         "DESCRICAO, TIPO, PERMITE_PARTIDA_SIMPLES) values "
                         "(QUIRA_FIS.SQ_HISTORICO.NEXTVAL, :c, :d, 'A', 0)"),
          77001, QStringLiteral("Tarifa ÚNICA de câmbio"));
    EXPECT_EQ(Located(QStringLiteral("unica de cam")), QList<int>{77001});
    EXPECT_EQ(Found(TCaseMode::Upper, QStringLiteral("única de")), QList<int>{77001});
    Store(QStringLiteral("update QUIRA_FIS.HISTORICO set DESCRICAO = :d where CODIGO_HISTORICO = :c"),
          77001, QStringLiteral("Juros WQX sobre capital próprio"));
    EXPECT_EQ(Located(QStringLiteral("unica de cam")), QList<int>{});
    EXPECT_EQ(Located(QStringLiteral("wqx sobre")), QList<int>{77001});
    Store(QStringLiteral("update QUIRA_FIS.HISTORICO set CODIGO_HISTORICO = 77002 where "
                         "CODIGO_HISTORICO = :c"),
          77001, QString());
    EXPECT_EQ(Located(QStringLiteral("7700")), QList<int>{77002});
    Store(QStringLiteral("delete QUIRA_FIS.HISTORICO where CODIGO_HISTORICO = :c"), 77002,
          QString());
    EXPECT_EQ(Located(QStringLiteral("wqx sobre")), QList<int>{});
    EXPECT_EQ(Found(TCaseMode::Lower, QStringLiteral("WQX")), QList<int>{});
}

// A search that thousands of entries match and one that few match, typed one after the
// other into the same box: the engine reads them in different ways (reading on through the
// list, or led by the index), and each finds exactly its entries, whichever came before.
TEST_P(ContainsSearchTest, ManyMatchesAndFewFindTheirEntriesOneAfterTheOther) {
    // The 13 entries above, four times over, number 13^4 rows to take 6,000 from.
    const QString digit = QStringLiteral("(%1.CODIGO_HISTORICO - 9001)");
    const QString number = QStringLiteral("%1 + 13 * %2 + 169 * %3 + 2197 * %4")
                               .arg(digit.arg('A'), digit.arg('B'), digit.arg('C'), digit.arg('D'));
    QString from = QStringLiteral("QUIRA_FIS.HISTORICO A, QUIRA_FIS.HISTORICO B, "
                                  "QUIRA_FIS.HISTORICO C, QUIRA_FIS.HISTORICO D where ");
    for (const char t : {'A', 'B', 'C', 'D'})
        from += QStringLiteral("%1.CODIGO_HISTORICO between 9001 and 9013 and ").arg(t);
    Exec(QStringLiteral("insert into QUIRA_FIS.HISTORICO (ID_HISTORICO, CODIGO_HISTORICO, "
                        "DESCRICAO, TIPO, PERMITE_PARTIDA_SIMPLES) select "
                        "QUIRA_FIS.SQ_HISTORICO.NEXTVAL, 20001 + %1, 'Rateio recorrente nº ' || "
                        "(20001 + %1), 'A', 0 from %2 %1 < 6000")
             .arg(number, from));
    for (int code = 20001; code <= 26000; ++code)
        entries_.insert(code, QStringLiteral("Rateio recorrente nº %1").arg(code));
    auto box = SearchBox();
    const char* const typed[] = {"recorrente", "açao jud", "RECORRENTE Nº 2599", "zzqy",
                                 "ecorr", "2", "Rateio"};
    for (const char* t : typed) {
        const QString text = QString::fromUtf8(t);
        SCOPED_TRACE(t);
        EXPECT_EQ(Located(*box, text), BoxFinds(entries_, text));
    }
    EXPECT_EQ(Located(*box, QStringLiteral("recorrente")).size(), 6000);
    // The search dialogs' literal texts too.
    EXPECT_EQ(Found(TCaseMode::Upper, QStringLiteral("rateio rec")).size(), 6000);
    const QList<int> few = Where([](const QString& d) { return d.toLower().contains("nº 2599"); });
    EXPECT_EQ(few.size(), 10);
    EXPECT_EQ(Found(TCaseMode::Lower, QStringLiteral("Nº 2599")), few);
}

INSTANTIATE_TEST_SUITE_P(Engines, ContainsSearchTest, SuiteEngines::Both(), SuiteEngines::Name);

} // namespace
