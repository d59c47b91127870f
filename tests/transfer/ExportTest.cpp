// A list's rows written to spreadsheet files and read back by programs that are not ours.
#include "../support/Spreadsheet.h"
#include "../support/SuiteDbFixture.h"
#include "platform/db/Driver.h"
#include "platform/db/TField.h"
#include "register/HistoricoStatements.h"
#include "transfer/RowExport.h"

#include <QDir>
#include <QJsonArray>
#include <QProcess>

namespace {

// Accounting entries: a date, an amount with cents, texts that may be empty.
const char* const kEntries =
    "select L.DATA \"Data\", L.VALOR \"Valor\", L.DOCUMENTO \"Documento\", "
    "L.COMPLEMENTO \"Complemento\" from QUIRA_FIS.LANCAMENTO_CONTABIL L "
    "order by L.ID_LANCAMENTO";

// Each column is the query's field name, the title written to the file and the width in pixels.
// The third title holds a semicolon and quotes so that a CSV file has to quote a title too, and
// the four widths differ so that swapped columns would show.
TTransferColumns EntryColumns() {
    return {{QStringLiteral("Data"), QStringLiteral("Data do lançamento"), 80},
            {QStringLiteral("Valor"), QStringLiteral("Valor (R$)"), 100},
            {QStringLiteral("Documento"), QStringLiteral("Doc; \"nº\""), 120},
            {QStringLiteral("Complemento"), QStringLiteral("Complemento"), 300}};
}

} // namespace

class ExportTest : public SuiteDbEngineFixture {
protected:
    // Returns what ExportRows returns: the count of rows written without the title row, or -1 when
    // proceed answered false. Without a proceed the export runs to its end.
    qint64 Export(const QString& sql, const TTransferColumns& columns, const QString& path,
                  const std::function<bool(qint64)>& proceed = {}) {
        auto q = Query(sql);
        auto rows = q->OpenForward();
        return ExportRows(*rows, columns, path, proceed);
    }
};

// Opens the same ordered query as a dataset and walks it beside the workbook, so row r of the
// sheet is compared with the r-th record.
TEST_P(ExportTest, AWorkbookHoldsNumbersAsNumbersDatesAsDatesUnderABoldFrozenTitleRow) {
    auto shown = Query(QString::fromLatin1(kEntries));
    shown->Open();
    ASSERT_FALSE(shown->IsEmpty());
    // The query is ordered by ID_LANCAMENTO, so the lowest id is the first record; its missing
    // document gives the loop below at least one NULL to check.
    Exec(QStringLiteral("update QUIRA_FIS.LANCAMENTO_CONTABIL set DOCUMENTO = NULL "
                        "where ID_LANCAMENTO = (select min(ID_LANCAMENTO) from "
                        "QUIRA_FIS.LANCAMENTO_CONTABIL)"));
    // The dataset was opened before the update, so it is opened again to hold the NULL that the
    // export will read.
    shown->Close();
    shown->Open();
    const QString path = folder_.Path(QStringLiteral("lancamentos.xlsx"));
    const qint64 written = Export(QString::fromLatin1(kEntries), EntryColumns(), path);
    const QJsonObject book = Spreadsheet::ReadXlsx(path);

    EXPECT_EQ(book[QStringLiteral("freeze")].toString(), QStringLiteral("A2"));
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    // The title row adds one to the count of records. The check stops the test here on a mismatch,
    // because the loops below index into rows.
    ASSERT_EQ(rows.size(), written + 1);
    QStringList titles;
    for (const QJsonValue& c : rows[0].toArray())
        titles << c.toObject()[QStringLiteral("value")].toString();
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Data do lançamento"), QStringLiteral("Valor (R$)"),
                           QStringLiteral("Doc; \"nº\""), QStringLiteral("Complemento")}));
    for (const QJsonValue& bold : book[QStringLiteral("bold")].toArray())
        EXPECT_TRUE(bold.toBool());
    QList<int> widths;
    for (const QJsonValue& w : book[QStringLiteral("widths")].toArray())
        widths << w.toInt();
    // ReadXlsx turns characters back into pixels: 80 pixels are about 11.43 characters of 7
    // pixels, and 11.43 * 7 rounds to 80 again.
    EXPECT_EQ(widths, (QList<int>{80, 100, 120, 300}));

    // Row 0 holds the titles, so the first record is compared with row 1.
    int r = 1;
    for (shown->First(); !shown->Eof(); shown->Next(), ++r) {
        SCOPED_TRACE(r);
        const QJsonArray cells = rows[r].toArray();
        const QJsonObject date = cells[0].toObject();
        // openpyxl gives a datetime only for a cell whose number format is a date's, so this fails
        // when a date is stored as a bare number or as text.
        EXPECT_EQ(date[QStringLiteral("type")].toString(), QStringLiteral("d"));
        EXPECT_EQ(QDateTime::fromString(date[QStringLiteral("value")].toString(), Qt::ISODate),
                  shown->Fields(0)->AsDateTime());
        const QJsonObject value = cells[1].toObject();
        EXPECT_EQ(value[QStringLiteral("type")].toString(), QStringLiteral("n"));
        EXPECT_DOUBLE_EQ(value[QStringLiteral("value")].toDouble(), shown->Fields(1)->AsFloat());
        for (int c = 2; c < 4; ++c) {
            const QJsonObject text = cells[c].toObject();
            // A NULL must be an empty cell, not a cell with an empty text in it.
            if (shown->Fields(c)->IsNull())
                EXPECT_EQ(text[QStringLiteral("type")].toString(), QStringLiteral("null"));
            else
                EXPECT_EQ(text[QStringLiteral("value")].toString(), shown->Fields(c)->AsString());
        }
    }
    // After the loop r is 1 plus the records walked, so equality means neither side has rows left
    // over.
    EXPECT_EQ(r, rows.size());
}

// Rebuilds the expected lines from each field's DisplayText and compares the whole file with them.
TEST_P(ExportTest, ACsvFileIsUtf8WithAMarkSeparatedBySemicolonsAndShowsValuesAsTheGridDoes) {
    // Puts quotes and a semicolon into the first record, the two characters that force a value to
    // be quoted.
    Exec(QStringLiteral("update QUIRA_FIS.LANCAMENTO_CONTABIL set COMPLEMENTO = 'diz \"sim\"; "
                        "paga' where ID_LANCAMENTO = (select min(ID_LANCAMENTO) from "
                        "QUIRA_FIS.LANCAMENTO_CONTABIL)"));
    const QString path = folder_.Path(QStringLiteral("lancamentos.csv"));
    Export(QString::fromLatin1(kEntries), EntryColumns(), path);
    const QByteArray bytes = Spreadsheet::Bytes(path);
    // The mark takes three bytes, which mid(3) below cuts off before decoding.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Splitting at CR LF means a bare LF would leave lines joined and fail the comparison. The
    // empty piece after the last line end is dropped.
    const QStringList lines =
        QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);

    // What a grid shows of each field, quoted where the text holds the separator or quotes.
    QStringList expected{
        QStringLiteral("Data do lançamento;Valor (R$);\"Doc; \"\"nº\"\"\";Complemento")};
    // The cells are joined without quoting, so this relies on no record but the first holding a
    // separator or quotes.
    auto shown = Query(QString::fromLatin1(kEntries));
    for (shown->Open(); !shown->Eof(); shown->Next()) {
        QStringList cells;
        for (int c = 0; c < shown->FieldCount(); ++c)
            cells << shown->Fields(c)->DisplayText();
        expected << cells.join(QLatin1Char(';'));
    }
    // Index 0 is the title line, so index 1 is the record changed above; its text is wrapped in
    // quotes and its inner quotes are doubled.
    expected[1].replace(QStringLiteral("diz \"sim\"; paga"),
                        QStringLiteral("\"diz \"\"sim\"\"; paga\""));
    EXPECT_EQ(lines, expected);
    // Checks the quoted form directly, so a replace that found nothing to change could not hide a
    // missing quote.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(";\"diz \"\"sim\"\"; paga\"")));
}

// Writes a small file first, then stops an export to the same path at the first question and
// expects the old bytes back.
TEST_P(ExportTest, AStoppedExportLeavesNoFileAndAnEarlierOneAsItWas) {
    for (const char* name : {"lista.xlsx", "lista.csv"}) {
        SCOPED_TRACE(name);
        const QString path = folder_.Path(QString::fromLatin1(name));
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("anterior");
        earlier.close();
        // No row count is negative, so a proceed that was never called leaves -1 and fails the
        // check below.
        qint64 asked = -1;
        const qint64 written = Export(HistoricoStatements::Browse().join(QLatin1Char('\n')),
                                      HistoricoStatements::ListColumns(1), path, [&](qint64 rows) {
                                          asked = rows;
                                          return false;
                                      });
        EXPECT_EQ(written, -1);
        // The question must come after some rows were read, so the export is stopped midway and
        // not before it began.
        EXPECT_GT(asked, 0);
        EXPECT_EQ(Spreadsheet::Bytes(path), QByteArray("anterior"));
        // With the earlier file gone the listing below must be empty. The pattern has a star on
        // both sides and hidden files are included, so a temporary name built around the file's
        // name is caught, while suite.db in the same folder is not.
        QFile::remove(path);
        // Nothing else was left in the folder either.
        EXPECT_EQ(
            QDir(folder_.Path()).entryList({QStringLiteral("*lista*")}, QDir::Files | QDir::Hidden),
            QStringList());
    }
}

// Covers the test declared below it as well, since googletest expands the parameters when it is
// initialised and not at this line.
INSTANTIATE_TEST_SUITE_P(Engines, ExportTest, SuiteEngines::Both(), SuiteEngines::Name);

// Runs quira-db as a separate process on the test's database and compares its workbook with a
// direct query.
TEST_P(ExportTest, QuiraDbExportsTheRegistersListAsTheScreenOpensIt) {
    const QString path = folder_.Path(QStringLiteral("historicos.xlsx"));
    QProcess tool;
    tool.start(QStringLiteral(QUIRA_DB_TOOL), {QStringLiteral("export-historico"), path_, path});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QStringList listed = Rows(QStringLiteral(
        "select CODIGO_HISTORICO, DESCRICAO from QUIRA_FIS.HISTORICO order by CODIGO_HISTORICO"));
    EXPECT_EQ(
        QString::fromUtf8(tool.readAllStandardOutput()),
        QStringLiteral("%1 histórico(s) exportado(s) para %2.\n").arg(listed.size()).arg(path));
    QStringList rows = Spreadsheet::XlsxRows(Spreadsheet::ReadXlsx(path));
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.takeFirst(), QStringLiteral("Código|Descrição"));
    // Both sides are sorted as text because the list's own order need not be by code; what is
    // compared is the content, not the order.
    rows.sort();
    QStringList expected = listed;
    expected.sort();
    EXPECT_EQ(rows, expected);

    // Titled and told in the language asked for, as a Spanish screen titles them.
    tool.start(QStringLiteral(QUIRA_DB_TOOL), {QStringLiteral("export-historico"), path_, path,
                                               QStringLiteral("--idioma"), QStringLiteral("2")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()),
              QStringLiteral("%1 histórico(s) exportado(s) a %2.\n").arg(listed.size()).arg(path));
    // This run wrote over the first workbook, so Portuguese titles here would mean the file was
    // not replaced. value(0) gives an empty text when there are no rows, which fails the
    // comparison without an index out of range.
    EXPECT_EQ(Spreadsheet::XlsxRows(Spreadsheet::ReadXlsx(path)).value(0),
              QStringLiteral("Codigo|Nombre"));
}
