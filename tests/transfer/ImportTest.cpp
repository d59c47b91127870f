// Register entries brought in from spreadsheets with quira-db, as an administrator does it.
#include "../support/Spreadsheet.h"
#include "../support/SuiteDbFixture.h"
#include "platform/db/Driver.h"
#include "register/HistoricoStatements.h"
#include "transfer/RowExport.h"

#include <QProcess>
#include <QStringEncoder>

namespace {

// What one run of the tool gave: its exit code and its standard output as text.
struct TRun {
    int code = -1;
    QString out;
};

// Every entry with what the import writes, the reversal entry by its code.
const char* const kEntries =
    "select T.CODIGO_HISTORICO, T.DESCRICAO, T.TIPO, T.PERMITE_PARTIDA_SIMPLES, "
    "H.CODIGO_HISTORICO, nvl(T.ENVIA_NUM_LANC_ECD, 0) from QUIRA_FIS.HISTORICO T, "
    "QUIRA_FIS.HISTORICO H where T.ID_HISTORICO_ESTORNO = H.ID_HISTORICO(+) "
    "order by T.CODIGO_HISTORICO";

} // namespace

class ImportTest : public SuiteDbEngineFixture {
protected:
    // Passes command, database and file in the order the tool expects them, with further options
    // last.
    TRun Tool(const QString& command, const QString& file, const QStringList& more = {}) {
        QProcess p;
        p.start(QStringLiteral(QUIRA_DB_TOOL), QStringList{command, path_, file} + more);
        EXPECT_TRUE(p.waitForFinished(60000));
        // Verdicts on bad lines are results and go to standard output, so text on standard error
        // means the tool itself failed, even in a run that ends with code 1.
        EXPECT_TRUE(p.readAllStandardError().isEmpty());
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
    }
    // The file is closed when f goes out of scope, so its bytes are on disk before the tool
    // starts. ASSERT_TRUE needs a function returning void and leaves just this helper, not the
    // test.
    void WriteFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// Exports the register, empties it, imports the file and compares the result with the snapshot
// taken first. The second format starts from what the first import restored, so before serves both
// passes.
TEST_P(ImportTest, AnExportOfEveryColumnImportsIntoAnEmptyRegisterAsItWas) {
    // Some entries with every kind of value: types, flags, a reversal pair both ways.
    Exec(QStringLiteral("update QUIRA_FIS.HISTORICO set TIPO = 'D', PERMITE_PARTIDA_SIMPLES = 1, "
                        "ENVIA_NUM_LANC_ECD = 1 where CODIGO_HISTORICO = 102"));
    // The semicolon and the quotes make the CSV writer quote this text and the reader undo it.
    Exec(QStringLiteral("update QUIRA_FIS.HISTORICO set DESCRICAO = 'AJUSTE; \"A MAIOR\"' "
                        "where CODIGO_HISTORICO = 103"));
    const QStringList before = Rows(QString::fromLatin1(kEntries));
    ASSERT_GT(before.size(), 3);
    // Field 4, counted from 0, is the reversal entry's code; it is empty for an entry without one.
    // Without such an entry the round trip would not test the links.
    ASSERT_TRUE(std::any_of(before.begin(), before.end(), [](const QString& r) {
        return !r.section(QLatin1Char('|'), 4, 4).isEmpty();
    })) << "the demo data has reversal entries";

    // The first name is the list's field, the second the title the import looks for. The two
    // differ for the last three columns.
    const TTransferColumns columns{
        {QStringLiteral("Código"), QStringLiteral("Código")},
        {QStringLiteral("Descrição"), QStringLiteral("Descrição")},
        {QStringLiteral("Tipo"), QStringLiteral("Tipo")},
        {QStringLiteral("Descrição Partida"), QStringLiteral("Permite Partida Simples")},
        {QStringLiteral("CODIGO_HISTORICO_ESTORNO"), QStringLiteral("Histórico Estorno")},
        {QStringLiteral("ENVIA_NUM_LANC_ECD"), QStringLiteral("ECD")}};
    for (const char* name : {"todos.xlsx", "todos.csv"}) {
        SCOPED_TRACE(name);
        const QString file = folder_.Path(QString::fromLatin1(name));
        {
            // The block ends the forward read before the tables are emptied and another process
            // writes to the same database.
            auto q = Query(HistoricoStatements::Browse().join(QLatin1Char('\n')));
            auto rows = q->OpenForward();
            ASSERT_EQ(ExportRows(*rows, columns, file), before.size());
        }
        // What refers to the entries goes first: the accounting entries, then the links between
        // entries, which can point both ways within a pair.
        Exec(QStringLiteral("delete from QUIRA_FIS.LANCAMENTO_CONTABIL"));
        Exec(QStringLiteral("update QUIRA_FIS.HISTORICO set ID_HISTORICO_ESTORNO = NULL"));
        Exec(QStringLiteral("delete from QUIRA_FIS.HISTORICO"));
        const TRun run = Tool(QStringLiteral("import-historico"), file);
        EXPECT_EQ(run.code, 0) << run.out.toStdString();
        // One verdict for each line comes before the total, so just the end of the output is
        // compared.
        EXPECT_TRUE(
            run.out.endsWith(QStringLiteral("%1 histórico(s) importado(s).\n").arg(before.size())))
            << run.out.toStdString();
        EXPECT_EQ(Rows(QString::fromLatin1(kEntries)), before);
    }
}

// Two good lines stand among eight bad ones, each wrong in its own way, to show that the good ones
// are not stored either. Entries 900 and 901 name each other as reversal, so a code from elsewhere
// in the same file counts as existing, even one on a later line.
TEST_P(ImportTest, AFileWithBadLinesStoresNothingAndNamesEachLineAndWhy) {
    const QStringList before = Rows(QString::fromLatin1(kEntries));
    // As a spreadsheet program on Windows writes it: commas, Windows-1252.
    const QString text =
        QStringLiteral("Código,Descrição,Tipo,Permite Partida Simples,Histórico Estorno,ECD\r\n"
                       "900,CORRETO,Débito,Sim,901,Não\r\n"
                       "901,CORRETO TAMBÉM,C,0,900,1\r\n"
                       "9x,NÚMERO ERRADO,A,,,\r\n"
                       "902,%1,A,,,\r\n"
                       "903,TIPO ERRADO,X,,,\r\n"
                       "101,JÁ CADASTRADO,A,,,\r\n"
                       "900,REPETIDO,A,,,\r\n"
                       "904,ESTORNO QUE NÃO EXISTE,A,,99999,\r\n"
                       "905,ESTORNO DE SI MESMO,A,,905,\r\n"
                       "906,\"SEM VALOR, DE PARTIDA\",A,Talvez,,\r\n")
            .arg(QString(101, QLatin1Char('D')));
    const QString file = folder_.Path(QStringLiteral("ruim.csv"));
    // In Windows-1252 the ó of Código is the single byte F3, which is not valid UTF-8 before a d,
    // so the reader has to tell the encodings apart.
    WriteFile(file, QStringEncoder("Windows-1252").encode(text));
    const TRun run = Tool(QStringLiteral("import-historico"), file);
    // Code 1 means the file was read and refused; an error of the tool itself gives 2.
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(
        run.out,
        QStringLiteral("Linha 2: OK\n"
                       "Linha 3: OK\n"
                       "Linha 4: código \"9x\" não é um número inteiro de 1 a 999999999\n"
                       "Linha 5: descrição com 101 caracteres (no máximo 100)\n"
                       "Linha 6: tipo \"X\" desconhecido (D, C ou A: Débito, Crédito ou Ambos)\n"
                       "Linha 7: código 101 já cadastrado\n"
                       "Linha 8: código 900 repetido (já na linha 2)\n"
                       "Linha 9: histórico de estorno 99999 não existe\n"
                       "Linha 10: o histórico de estorno não pode ser o próprio histórico\n"
                       "Linha 11: \"Talvez\" em Permite Partida Simples não é Sim nem Não\n"
                       "8 de 10 linha(s) com erro: nada foi gravado.\n"));
    EXPECT_EQ(Rows(QString::fromLatin1(kEntries)), before);
    // In the user's language when told.
    const TRun english =
        Tool(QStringLiteral("import-historico"), file, {QStringLiteral("--idioma"), QStringLiteral("3")});
    EXPECT_EQ(english.code, 1);
    const QStringList lines = english.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 11) << english.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Line 2: OK"));
    EXPECT_EQ(lines[6], QStringLiteral("Line 8: code 900 repeated (already on line 2)"));
    EXPECT_EQ(lines[8], QStringLiteral("Line 10: the reversal entry cannot be the entry itself"));
    EXPECT_EQ(lines[10], QStringLiteral("8 of 10 line(s) wrong: nothing was stored."));
    EXPECT_EQ(Rows(QString::fromLatin1(kEntries)), before);
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportTest, SuiteEngines::Both(), SuiteEngines::Name);
