// quira-db as an administrator runs it.
#include "server/SuiteSchema.h"
#include "../support/QStringPrinter.h"
#include "../support/ScratchDb.h"
#include "../support/TempFolder.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct TRun {
    int code = -1;
    QString out;
    QString err;
};

// Runs the tool with the script on its standard input and the role password in its environment. An
// empty password leaves the variable unset, which is how the tests create a database whose role
// has none.
TRun QuiraDb(const QStringList& args, const QString& input = {}, const QString& password = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A password set in the environment of whoever runs the tests would otherwise reach the tool
    // and change its warnings and the role.
    env.remove(QStringLiteral("QUIRA_ROLE_PASSWORD"));
    if (!password.isEmpty()) env.insert(QStringLiteral("QUIRA_ROLE_PASSWORD"), password);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUIRA_DB_TOOL), args);
    p.write(input.toUtf8());
    // Closing the channel gives the tool the end of its input; a tool reading to the end would
    // otherwise wait until the timeout.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    // Exit codes tell failures apart in these tests: 1 when a statement of the script failed, 2
    // when the tool refused the request as a whole, and -1 for a crash.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// Each test gets a fresh folder with a newly created file of 60 demo entries and the role password
// "segredo", so tests may change or damage it freely. What one run of the tool stores is seen by
// the next run in the same test, since every run is a new process on the same path.
class QuiraDbToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = folder_.Path(QStringLiteral("suite.db"));
        const TRun created = QuiraDb({QStringLiteral("create"), path_, QStringLiteral("--demo")},
                                     {}, QStringLiteral("segredo"));
        ASSERT_EQ(created.code, 0) << created.err.toStdString();
        EXPECT_EQ(
            created.out,
            QStringLiteral("Banco de dados criado em %1 com dados de demonstração.\n").arg(path_));
        EXPECT_EQ(created.err, QString()); // a password was given: no warning
    }

    // The options go after the path, and the script goes through standard input.
    TRun Sql(const QString& script, QStringList options = {}) {
        return QuiraDb(QStringList{QStringLiteral("sql"), path_} + options, script);
    }

    TempFolder folder_;
    QString path_;
};

TEST_F(QuiraDbToolTest, SplitsLikeSqlPlusAndWritesTabSeparatedResults) {
    // The script mixes the cases that make splitting hard: a semicolon inside quotes, a literal
    // that runs over two lines, a block whose inner semicolons do not end it and which a slash
    // line closes, and a last statement with no semicolon.
    const QString script = QStringLiteral(
        "-- comment lines and blank lines between statements are skipped\n"
        "\n"
        "select codigo_historico, descricao\n"
        "  from quira_fis.historico\n"
        " where codigo_historico in (101, 104) order by 1;\n"
        "select 'a;b' texto, null nada, 'linha\n"
        "nova;' dois from dual;\n"
        "BEGIN\n"
        "  QUIRA.PKG_QUIRA.SET_EMPRESA(3);\n"
        "END;\n"
        "/\n"
        "select quira.pkg_quira.get_empresa empresa, quira.pkg_quira.get_no_delete d from dual;\n"
        "update quira_fis.historico set descricao = 'X' where codigo_historico = 999;\n"
        "select count(*) from dual\n");
    // The value 1 given to --no-delete comes back through get_no_delete, next to the company 3 set
    // by the block. Both are still in force in a later statement, so the script runs in one
    // session.
    const TRun run =
        Sql(script, {QStringLiteral("--tsv"), QStringLiteral("--no-delete"), QStringLiteral("1")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QString());
    // A null is an empty field between two tabs, and a line break inside a value is written as a
    // backslash and an n, so each row stays on one line. A blank line ends each result. The block
    // and the update write nothing in this form.
    EXPECT_EQ(run.out, QStringLiteral("CODIGO_HISTORICO\tDESCRICAO\n"
                                      "101\tPAGAMENTO A FORNECEDORES\n"
                                      "104\tSAQUE EM CONTA CORRENTE\n"
                                      "\n"
                                      "TEXTO\tNADA\tDOIS\n"
                                      "a;b\t\tlinha\\nnova;\n"
                                      "\n"
                                      "EMPRESA\tD\n"
                                      "3\t1\n"
                                      "\n"
                                      "count(*)\n"
                                      "1\n"
                                      "\n"));
}

TEST_F(QuiraDbToolTest, AnErrorGoesToStandardErrorAndTheNextStatementStillRuns) {
    const TRun run =
        Sql(QStringLiteral("select nada from dual;\n"
                           "delete from quira_fis.historico where codigo_historico = 160;\n"
                           "select count(*) total from quira_fis.historico;\n"),
            {QStringLiteral("--company"), QStringLiteral("1")});
    // One failed statement is enough for exit code 1, although the two after it succeed.
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, QStringLiteral("Erro no comando da linha 1: no such column: nada\n"));
    // Without --tsv the result is a table: the column is as wide as its heading, here five
    // characters, and the number is set to the right. The count is 60 - 1 = 59, so the delete is
    // visible to the next statement.
    EXPECT_EQ(run.out, QStringLiteral("1 linha(s) excluída(s).\n\n"
                                      "TOTAL\n"
                                      "-----\n"
                                      "   59\n"
                                      "\n"
                                      "1 linha(s) selecionada(s).\n\n"));
}

TEST_F(QuiraDbToolTest, RoleClockAndBadInput) {
    // The role password given at creation; SET ROLE checks it.
    EXPECT_EQ(Sql(QStringLiteral("SET ROLE QUIRA_USER IDENTIFIED BY segredo;\n")).code, 0);
    // Only the case of the first letter differs, so the password is compared exactly.
    const TRun wrong = Sql(QStringLiteral("SET ROLE QUIRA_USER IDENTIFIED BY Segredo;\n"));
    EXPECT_EQ(wrong.code, 1);
    EXPECT_EQ(
        wrong.err,
        QStringLiteral("Erro no comando da linha 1: ORA-01979: senha ausente ou inválida para a "
                       "atribuição 'QUIRA_USER'\n"));

    // The clock offset stays in the database.
    EXPECT_EQ(Sql(QString(), {QStringLiteral("--clock-offset"), QStringLiteral("-3h")}).code, 0);
    // This run is given no offset, so the -3 must come from the file. The difference in days times
    // 24 gives hours, and rounding absorbs the moment between the two clock readings.
    const TRun clock = Sql(
        QStringLiteral("select round((julianday(sysdate) - julianday('now', 'localtime')) * 24) "
                       "h from dual;\n"),
        {QStringLiteral("--tsv")});
    EXPECT_EQ(clock.out, QStringLiteral("H\n-3\n\n"));

    // Without a password the role has none, and the tool says so.
    const QString bare = folder_.Path(QStringLiteral("bare.db"));
    // No password is passed, so the variable is absent. That brings a warning but not a failure:
    // the code is still 0.
    const TRun created = QuiraDb({QStringLiteral("create"), bare});
    EXPECT_EQ(created.code, 0);
    EXPECT_TRUE(
        created.err.startsWith(QStringLiteral("Aviso: a atribuição QUIRA_USER ficou sem senha")));
    // Without --demo the register exists but holds no entries.
    EXPECT_EQ(QuiraDb({QStringLiteral("sql"), bare},
                      QStringLiteral("select count(*) from quira_fis.historico;"))
                  .out,
              QStringLiteral("count(*)\n--------\n       0\n\n1 linha(s) selecionada(s).\n\n"));

    // Bad input: an existing path is not created over, an unknown option is refused.
    const QByteArray before = [&] {
        QFile f(path_);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // With --demo an existing file is refused. Without it, create on an existing file is the way
    // to upgrade it, as a later test does.
    const TRun again = QuiraDb({QStringLiteral("create"), path_, QStringLiteral("--demo")});
    EXPECT_EQ(again.code, 2);
    EXPECT_EQ(again.err, QStringLiteral("quira-db: O arquivo '%1' já existe\n").arg(path_));
    QFile f(path_);
    f.open(QIODevice::ReadOnly);
    // Comparing all the bytes shows that the refusal came before anything was written.
    EXPECT_EQ(f.readAll(), before);
    const TRun unknown =
        QuiraDb({QStringLiteral("sql"), path_, QStringLiteral("--password"), QStringLiteral("x")});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(
        unknown.err.startsWith(QStringLiteral("quira-db: opção desconhecida: --password\nUso:")));
    // The sql command works only on a database that exists; a mistyped path is an error, not a new
    // empty file.
    const TRun missing = QuiraDb({QStringLiteral("sql"), folder_.Path(QStringLiteral("nada.db"))},
                                 QStringLiteral("select 1 from dual;"));
    EXPECT_EQ(missing.code, 2);
    EXPECT_EQ(missing.err, QStringLiteral("quira-db: O banco de dados '%1' não existe\n")
                               .arg(folder_.Path(QStringLiteral("nada.db"))));
}

// A file made before the columns' limits were enforced: no trigger refuses what Oracle
// refuses, no message for it, the schema's second version.
void MakeSecondVersion(const QString& path) {
    const SqliteApi::THandle db = SqliteApi::Open(path, SqliteApi::kOpenExisting);
    // The DROP statements are collected first and run together at the end, since the loops below
    // are still reading the schema that they would change.
    QStringList drops;
    TSqliteStmt triggers(db.get(), "SELECT name FROM sqlite_schema WHERE type = 'trigger' AND "
                                   "(sql LIKE '%ORA-12899%' OR sql LIKE '%ORA-01438%')");
    while (triggers.StepRow())
        drops << QStringLiteral("DROP TRIGGER \"%1\";").arg(triggers.ColumnText(0));
    // Replacing the statement ends its read. SQLite refuses to drop a table while a query is still
    // open on the same connection.
    triggers = {};
    // If the search by message text found nothing, the file would not really be an old one and the
    // upgrade test would prove little.
    ASSERT_FALSE(drops.isEmpty());
    // The searches' indexes came later too: their tables and the triggers that keep them.
    TSqliteStmt indexes(db.get(), "SELECT upper(type), name FROM sqlite_schema WHERE name LIKE "
                                  "'%$TRGM%' AND (type = 'trigger' OR sql LIKE 'CREATE VIRTUAL%')");
    // upper(type) gives the word that DROP needs, TABLE or TRIGGER. Ordinary tables with such a
    // name are left out, because SQLite removes a virtual table's own storage tables along with
    // it.
    while (indexes.StepRow())
        drops << QStringLiteral("DROP %1 \"%2\";").arg(indexes.ColumnText(0), indexes.ColumnText(1));
    indexes = {};
    // Dropping a table in SQLite also drops the triggers on it. The three triggers named after
    // HISTORICO_ALTERACAO are dropped after that table, so they must belong to another one and
    // need their own statements.
    SqliteApi::Exec(db.get(),
                    drops.join(QLatin1Char('\n')) +
                        QStringLiteral("DELETE FROM \"QUIRA.MENSAGEM_ERRO\" WHERE PADRAO "
                                       "IN ('ORA-12899', 'ORA-01438');"
                                       "DROP TABLE \"QUIRA_FIS.HISTORICO_ALTERACAO\";"
                                       "DROP TRIGGER \"QUIRA_FIS.TRG_HISTORICO_ALTERACAO_I\";"
                                       "DROP TRIGGER \"QUIRA_FIS.TRG_HISTORICO_ALTERACAO_U\";"
                                       "DROP TRIGGER \"QUIRA_FIS.TRG_HISTORICO_ALTERACAO_D\";"
                                       "PRAGMA user_version = 2;"));
}

// Reads the file directly and not through the tool, so that looking at it does not start an
// upgrade.
QString FileValue(const QString& path, const char* sql) {
    const SqliteApi::THandle db = SqliteApi::Open(path, SqliteApi::kOpenExisting);
    return ScratchDb::Value(db.get(), sql);
}

TEST_F(QuiraDbToolTest, AFileOfTheSecondVersionIsUpgradedOnceItsRowsFit) {
    MakeSecondVersion(path_);
    // 120 characters against a limit of 100. The update below is accepted only because the
    // triggers that refuse such a value have just been dropped.
    const QString longText(120, QLatin1Char('L'));
    ScratchDb::Exec(path_, QStringLiteral("UPDATE \"QUIRA_FIS.HISTORICO\" SET DESCRICAO = '%1' "
                                          "WHERE CODIGO_HISTORICO = 101")
                               .arg(longText));
    // A row the columns cannot hold stops the upgrade, named, whether a program opens the
    // file or quira-db create brings it up to date; the file stays as it was.
    const QString named = QStringLiteral("QUIRA_FIS.HISTORICO.DESCRICAO (1 linhas)");
    // Merely opening the file with sql needs the upgrade, so the code is 2 and the harmless select
    // never runs.
    const TRun old = Sql(QStringLiteral("select count(*) from dual;\n"));
    EXPECT_EQ(old.code, 2);
    EXPECT_TRUE(old.err.contains(named)) << old.err.toStdString();
    const TRun refused = QuiraDb({QStringLiteral("create"), path_});
    EXPECT_EQ(refused.code, 2);
    EXPECT_TRUE(refused.err.contains(named)) << refused.err.toStdString();
    // The version and the messages are both checked, so that a refused upgrade that had done part
    // of its work would be noticed.
    EXPECT_EQ(FileValue(path_, "PRAGMA user_version"), QStringLiteral("2"));
    EXPECT_EQ(FileValue(path_, "SELECT count(*) FROM \"QUIRA.MENSAGEM_ERRO\" WHERE ID IN (43, 44)"),
              QStringLiteral("0"));

    ScratchDb::Exec(path_, QStringLiteral("UPDATE \"QUIRA_FIS.HISTORICO\" SET DESCRICAO = "
                                          "'CORRIGIDA' WHERE CODIGO_HISTORICO = 101"));
    const TRun upgraded = QuiraDb({QStringLiteral("create"), path_});
    EXPECT_EQ(upgraded.code, 0) << upgraded.err.toStdString();
    EXPECT_TRUE(upgraded.out.contains(QStringLiteral("atualizado para a versão %1").arg(TSuiteSchema::kVersion)))
        << upgraded.out.toStdString();
    // The inner query sorts the rows first, because group_concat joins them in the order in which
    // it receives them.
    EXPECT_EQ(FileValue(path_, "SELECT group_concat(PADRAO, ' ') FROM (SELECT PADRAO FROM "
                               "\"QUIRA.MENSAGEM_ERRO\" WHERE ID IN (43, 44) ORDER BY ID)"),
              QStringLiteral("ORA-12899 ORA-01438"));
    // Its rows are still there, and what the columns cannot hold is refused from now on.
    const TRun after =
        Sql(QStringLiteral("select count(*) from quira_fis.historico;\n"
                           "update quira_fis.historico set descricao = '%1' where "
                           "codigo_historico = 102;\n"
                           "update quira_fis.historico set codigo_historico = 1000000000 where "
                           "codigo_historico = 102;\n")
                .arg(longText),
            {QStringLiteral("--tsv")});
    // Only the count reaches standard output; the two refused updates show up in the errors alone.
    // The code 1000000000 has ten digits, one more than the column takes.
    EXPECT_EQ(after.out, QStringLiteral("count(*)\n60\n\n"));
    EXPECT_EQ(after.err,
              QStringLiteral("Erro no comando da linha 2: ORA-12899: value too large for column "
                             "\"QUIRA_FIS\".\"HISTORICO\".\"DESCRICAO\" (maximum: 100)\n"
                             "Erro no comando da linha 3: ORA-01438: value larger than specified "
                             "precision allowed for this column "
                             "(\"QUIRA_FIS\".\"HISTORICO\".\"CODIGO_HISTORICO\")\n"));
    // Once up to date, running it again changes nothing.
    const TRun again = QuiraDb({QStringLiteral("create"), path_});
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains(QStringLiteral("já está na versão"))) << again.out.toStdString();
}

TEST_F(QuiraDbToolTest, AStatementHoldingANulIsRefusedAndTheRestOfTheScriptRuns) {
    // The text before the NUL is a complete statement by itself. If the command were cut there, it
    // would delete the whole register instead of one entry.
    const TRun run = Sql(QStringLiteral("delete from quira_fis.historico") + QChar(u'\0') +
                             QStringLiteral(" where codigo_historico = 160;\n"
                                            "select count(*) total from quira_fis.historico;\n"),
                         {QStringLiteral("--tsv")});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err,
              QStringLiteral("Erro no comando da linha 1: O comando SQL contém um caractere nulo "
                             "(NUL) e não foi executado\n"));
    // All 60 entries are left, so neither the cut statement nor the full one ran.
    EXPECT_EQ(run.out, QStringLiteral("TOTAL\n60\n\n"));
}

TEST_F(QuiraDbToolTest, AClockOffsetBeyondAFewYearsIsRefused) {
    const QString refused =
        QStringLiteral("quira-db: Deslocamento do relógio fora do limite: são aceitos até 5 anos "
                       "para mais ou para menos\n");
    // The first has no unit and is too large for a 64-bit integer, the second is about five and a
    // half years back, and the third is over eleven thousand years ahead.
    for (const char* offset : {"1000000000000000000000000000000", "-2000d", "99999999h"}) {
        SCOPED_TRACE(offset);
        const TRun sql = Sql(QStringLiteral("select 1 from dual;\n"),
                             {QStringLiteral("--clock-offset"), QString::fromUtf8(offset)});
        EXPECT_EQ(sql.code, 2);
        EXPECT_EQ(sql.err, refused);
        const QString other = folder_.Path(QStringLiteral("outro.db"));
        const TRun created = QuiraDb({QStringLiteral("create"), other,
                                      QStringLiteral("--clock-offset"), QString::fromUtf8(offset)},
                                     {}, QStringLiteral("segredo"));
        EXPECT_EQ(created.code, 2);
        EXPECT_EQ(created.err, refused);
        // The offset must be checked before the file is made, or a refused create would leave a
        // database behind.
        EXPECT_FALSE(QFile::exists(other));
    }
    // Within the limit the clock moves; an offset stored around the tool is refused on use.
    EXPECT_EQ(Sql(QString(), {QStringLiteral("--clock-offset"), QStringLiteral("-1800d")}).code, 0);
    // The update writes the setting directly, past the check of the option, so the following
    // sysdate has to notice the bad value itself. The first select has already used the valid
    // offset.
    const TRun sysdate = Sql(
        QStringLiteral(
            "select to_char(sysdate, 'YYYY') - to_char(current_date, 'YYYY') from dual;\n"
            "update quira.server_setting set value = 1e30 where name = 'CLOCK_OFFSET_SECONDS';\n"
            "select sysdate from dual;\n"),
        {QStringLiteral("--tsv")});
    EXPECT_EQ(sysdate.code, 1);
    // The pattern skips the heading line. Going back 1800 days takes four years of 1461 days and
    // 339 more, so the year differs by 5 for most of the year and by 4 only in the last weeks of
    // December.
    EXPECT_TRUE(sysdate.out.contains(QRegularExpression(QStringLiteral("^[^\n]*\n-[45]\n"))))
        << sysdate.out.toStdString();
    EXPECT_EQ(sysdate.err,
              QStringLiteral("Erro no comando da linha 3: O deslocamento do relógio guardado no "
                             "banco de dados está fora do limite (até 5 anos para mais ou para "
                             "menos); corrija-o com quira-db --clock-offset\n"));
}
