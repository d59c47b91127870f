// quira-db create --entries: a large register made for trying the screens, on a file or on
// the server, as the register screen then shows it and as the database holds it.
#include "../support/ModalDriver.h"
#include "../support/ModuleHostFixture.h"
#include "../support/QStringPrinter.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/TQuery.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "platform/db/sqlite/SqliteStmt.h"
#include "server/RegisterGenerator.h"
#include "server/SuiteDatabase.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The result of one run of the tool. A code of -1 stands for a run with no normal exit, so a check
// for 0 or 2 fails on a crash too.
struct TRun {
    int code = -1;
    QString out;
    QString err;
};

TRun QuiraDb(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(QUIRA_DB_TOOL), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Reads the display text, not the raw value, and covers only the rows the model reports at the
// moment of the call. A caller that wants the whole register moves the grid to its end first.
QStringList Column(QTableView* grid, int column) {
    QStringList values;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        values << grid->model()->index(r, column).data().toString();
    return values;
}

} // namespace

// Runs each test once per engine. SetUp has the tool, as a separate process, fill a database with
// generated entries beside the demo ones, then opens it and publishes the connection under the
// name "Large". The base fixture's own database stays available as "Host" for comparison.
class GeneratedRegisterTest : public ModuleHostFixture {
protected:
    void SetUp() override {
        ModuleHostFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure()) return;
        // Beside the demo entries, so that the generated ones must avoid their keys and codes:
        // a new file with them, or a server's database that holds them already.
        const bool server =
            QString::fromLatin1(GetParam()) == QLatin1String(SuiteEngines::kPostgres);
        QString reason;
        // The server's database comes with the demo entries already in it. For a file only a path
        // is made, and the tool creates the file itself.
        path_ = server ? SuiteEngines::NewDemoDatabase(GetParam(), folder_, reason)
                       : folder_.Path(QStringLiteral("large.db"));
        ASSERT_FALSE(path_.isEmpty()) << reason.toStdString();
        QStringList args = {QStringLiteral("create"), path_, QStringLiteral("--entries"),
                            QString::number(kEntries)};
        // Only a new file asks for the demo entries. Either way the register ends with 60 demo and
        // 3000 generated entries.
        if (!server) args << QStringLiteral("--demo");
        const TRun run = QuiraDb(args);
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("%1 históricos gerados").arg(kEntries)))
            << run.out.toStdString();
        char error[256] = "";
        ASSERT_EQ(
            quira_connection_open(path_.toUtf8().constData(), 0, &large_, error, sizeof error),
            QUIRA_OK)
            << error;
        largeDb_.SetDatabaseName(QStringLiteral("Large"));
        largeDb_.SetDriverName(QStringLiteral("ORACLE"));
        // TDatabase works on the same native handle that large_ opened, so large_ has to stay open
        // as long as queries use "Large".
        largeDb_.SetHandle(QString::fromLatin1(large_->driver), large_->native);
    }

    void TearDown() override {
        ModuleHostFixture::TearDown();
        // The handle is taken away before the connection closes, so that largeDb_ never points at
        // a closed one. large_ is still null when SetUp stopped early, hence the test.
        if (large_) largeDb_.SetHandle(QString::fromLatin1(large_->driver), nullptr);
        quira_connection_close(large_);
    }

    // Returns the first row of a query, its fields joined by a bar, so several values can be
    // compared at once: three counts come back as "3|2|2".
    QString One(const QString& sql, const QString& database = QStringLiteral("Large")) {
        TQuery q;
        q.SetDatabaseName(database);
        q.SQL().Add(sql);
        q.Open();
        QStringList fields;
        for (int i = 0; i < q.FieldCount(); ++i)
            fields << q.Fields(i)->AsString();
        return fields.join(QLatin1Char('|'));
    }

    static constexpr int kEntries = 3000;
    static constexpr int kDemoEntries = 60;
    QString path_;
    QuiraConnection* large_ = nullptr;
    TDatabase largeDb_;
};

TEST_P(GeneratedRegisterTest, TheRegisterListsEveryEntryWithItsOwnCodeAndTakesANewOne) {
    // The large connection is handed over before the screen opens, so that the screen lists its
    // 3060 entries and not those of the fixture's own database.
    dbSync_(nullptr, large_, nullptr);
    open_(nullptr, 0);
    QWidget* screen = nullptr;
    // The visible window is wanted: a hidden one of the same name is passed over.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_Historico") && w->isVisible()) screen = w;
    ASSERT_NE(screen, nullptr);
    auto* grid = screen->findChild<QTableView*>(QStringLiteral("DBGrid1"));
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    // Going to the last row makes a model that loads on demand fetch everything before Column
    // counts the rows.
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);

    const QStringList codes = Column(grid, 0);
    EXPECT_EQ(codes.size(), kEntries + kDemoEntries);
    // A set drops duplicates, so equal sizes mean that no code occurs twice.
    EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), codes.size());
    const QStringList descriptions = Column(grid, 1);
    EXPECT_FALSE(descriptions.contains(QString()));
    // The starting values lie outside the possible lengths, so the first description replaces
    // both. Lengths are counted in UTF-8 bytes, where an accented letter such as "ã" takes two.
    int shortest = 1000, longest = 0;
    for (const QString& d : descriptions) {
        shortest = std::min(shortest, int(d.toUtf8().size()));
        longest = std::max(longest, int(d.toUtf8().size()));
    }
    EXPECT_LT(shortest, 20);
    EXPECT_GT(longest, 90);
    EXPECT_LE(longest, 100); // the column's size

    // A new entry draws its key from the register's sequence: past every generated key.
    const QString next = QString::number(
        One(QStringLiteral("select max(CODIGO_HISTORICO) from QUIRA_FIS.HISTORICO")).toInt() + 1);
    ModalDriver driver;
    // The handler is registered before the click on B_Novo that brings up the editor. A failed
    // ASSERT inside it leaves only the handler, not the test.
    driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [&](QWidget* editor) {
        auto* description = editor->findChild<QLineEdit*>(QStringLiteral("DBEdit1"));
        ASSERT_NE(description, nullptr);
        description->setFocus();
        QTest::keyClicks(description, QStringLiteral("DEPOIS DOS GERADOS"));
        ModalDriver::Click(editor, QStringLiteral("B_Grava"));
    });
    ModalDriver::Click(screen, QStringLiteral("B_Novo"));
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(One(QStringLiteral("select DESCRICAO from QUIRA_FIS.HISTORICO where "
                                 "CODIGO_HISTORICO = ") +
                  next),
              QStringLiteral("DEPOIS DOS GERADOS"));
    // The open grid must show the new entry as well, without the screen being opened again.
    EXPECT_TRUE(Column(grid, 0).contains(next));
    ModalDriver::Click(screen, QStringLiteral("B_Sair"));
}

TEST_P(GeneratedRegisterTest, ReversalLinksNameOtherEntriesAndTheFlagsTakeEveryValue) {
    // Counts the links that name their own entry or an entry that does not exist; neither may
    // occur.
    EXPECT_EQ(One(QStringLiteral(
                  "select count(*) from QUIRA_FIS.HISTORICO T where T.ID_HISTORICO_ESTORNO is "
                  "not null and (T.ID_HISTORICO_ESTORNO = T.ID_HISTORICO or not exists (select 1 "
                  "from QUIRA_FIS.HISTORICO H where H.ID_HISTORICO = T.ID_HISTORICO_ESTORNO))")),
              QStringLiteral("0"));
    // The generated entries are those with codes beyond the demo's (the fixture's own demo
    // database holds the same demo entries).
    const QString generated =
        QStringLiteral(" from QUIRA_FIS.HISTORICO where CODIGO_HISTORICO > ") +
        One(QStringLiteral("select max(CODIGO_HISTORICO) from QUIRA_FIS.HISTORICO"),
            QStringLiteral("Host"));
    EXPECT_EQ(One(QStringLiteral("select count(*)") + generated), QString::number(kEntries));
    // count of a column skips nulls, so this is the number of entries with a link: more than 60 of
    // the 3000.
    EXPECT_GT(One(QStringLiteral("select count(ID_HISTORICO_ESTORNO)") + generated).toInt(),
              kEntries / 50);
    // count(distinct) leaves nulls out, so the last 2 means two real values; the nulls of that
    // column are checked separately below.
    EXPECT_EQ(One(QStringLiteral("select count(distinct TIPO), count(distinct "
                                 "PERMITE_PARTIDA_SIMPLES), count(distinct ENVIA_NUM_LANC_ECD)") +
                  generated),
              QStringLiteral("3|2|2"));
    EXPECT_GT(
        One(QStringLiteral("select count(*) - count(ENVIA_NUM_LANC_ECD)") + generated).toInt(), 0);
    // The demo entries are as they were.
    EXPECT_EQ(One(QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO")),
              QString::number(kEntries + kDemoEntries));
    EXPECT_EQ(One(QStringLiteral("select DESCRICAO from QUIRA_FIS.HISTORICO where "
                                 "CODIGO_HISTORICO = 101")),
              QStringLiteral("PAGAMENTO A FORNECEDORES"));
}

TEST(GeneratedRegisterOption, ACountThatIsNoWholeNumberInRangeIsRefusedAndNothingIsCreated) {
    TempFolder folder;
    for (const char* count : {"0", "-5", "abc", "2.5", "100000001", ""}) {
        SCOPED_TRACE(count);
        const QString path = folder.Path(QStringLiteral("x.db"));
        QStringList args = {QStringLiteral("create"), path, QStringLiteral("--entries")};
        // An empty count is not passed at all, which leaves --entries as the last argument with no
        // value.
        if (*count) args << QString::fromLatin1(count);
        const TRun run = QuiraDb(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.err.contains(QStringLiteral("--entries"))) << run.err.toStdString();
        // The path is the same on every pass, so a file left by one count would also show up in
        // the next.
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST(RegisterGenerator, CodesEndAtTheColumnsLimitAndARegisterWithoutRoomGetsNothing) {
    TempFolder folder;
    sqlite3* db = TSuiteDatabase::Create(folder.Path(QStringLiteral("x.db")), true);
    auto count = [db] {
        TSqliteStmt q(db, "SELECT count(*), max(CODIGO_HISTORICO) FROM \"QUIRA_FIS.HISTORICO\"");
        q.StepRow();
        return q.ColumnText(0) + QLatin1Char('|') + q.ColumnText(1);
    };
    // Moves one demo entry up to 999999990, which leaves exactly nine codes, 999999991 to
    // 999999999, above the highest.
    SqliteApi::Exec(db, "UPDATE \"QUIRA_FIS.HISTORICO\" SET CODIGO_HISTORICO = 999999990 "
                        "WHERE CODIGO_HISTORICO = 160");
    // Ten entries need one code too many. The call must add none of them, rather than the nine
    // that would fit.
    EXPECT_THROW(TRegisterGenerator::Add(db, 10), EDatabaseError);
    EXPECT_EQ(count(), QStringLiteral("60|999999990"));
    // Nine fit exactly: 60 + 9 = 69 rows, and the last one takes the limit itself.
    TRegisterGenerator::Add(db, 9);
    EXPECT_EQ(count(), QStringLiteral("69|999999999"));
    SqliteApi::Close(db);
}

// The parameter is the engine's name, which SetUp compares with kPostgres. The plain TEST cases
// above take no parameter and run once.
INSTANTIATE_TEST_SUITE_P(Engines, GeneratedRegisterTest, SuiteEngines::Both(), SuiteEngines::Name);
