// Opening and creating the suite database through the C API a host uses.
#include "server/SuiteDatabase.h"
#include "server/SuiteSchema.h"
#include "platform/db/sqlite/SqliteStmt.h"
#include "../support/ScratchDb.h"
#include "../support/SuiteDbFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <unistd.h>

namespace {

// An absent or unreadable file gives a marker instead of empty bytes, so a file that was deleted
// and one that was emptied both differ from the snapshot taken before.
QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// What quira_connection_open says for a path, and whether it handed out a connection.
QString OpenError(const QString& path, int flags = 0) {
    // Starts as null because the close below runs whatever the open answered. After a refusal that
    // leaves it null, the close has nothing to do, which the API accepts.
    QuiraConnection* c = nullptr;
    char error[512] = "";
    const int rc = quira_connection_open(path.toUtf8().constData(), flags, &c, error, sizeof error);
    quira_connection_close(c);
    // Success gives a fixed marker and not the buffer, so a refusal that forgot to write a message
    // shows up as an empty string and is not mistaken for a good open.
    return rc == QUIRA_OK ? QStringLiteral("<ok>") : QString::fromUtf8(error);
}

} // namespace

TEST(SuiteDatabase, PathsThatAreNoWritableSuiteDatabaseAreRefusedAndLeftAsTheyWere) {
    TempFolder folder;
    const QString foreign = folder.Path(QStringLiteral("foreign.db"));
    // A sound SQLite file with a table of its own but nothing of the suite. Its refusal must come
    // from looking inside, unlike that of the text file, where SQLite itself fails and its reason
    // is appended to the message.
    ScratchDb::Exec(foreign, QStringLiteral("CREATE TABLE T (X); INSERT INTO T VALUES (1)"));
    const QString text = folder.Path(QStringLiteral("notes.txt"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 67 bytes repeated 20 times make 1340, well past SQLite's 100-byte file header, so the
        // content is what gets refused and not a file too short to judge.
        f.write(QByteArray("this is no database, just some text that is long enough to look at\n")
                    .repeated(20));
    }
    const QString missing = folder.Path(QStringLiteral("missing.db"));
    const QString noFolder = folder.Path(QStringLiteral("no/such/folder/suite.db"));
    // Each row compares the whole message, not a part of it. The flags matter: without the create
    // flag a missing path is an error, with it a file that is no suite database is still refused
    // rather than replaced, and missing parent folders are not made.
    struct Case {
        QString path;
        int flags;
        QString error;
    } cases[] = {
        {missing, 0, QStringLiteral("O banco de dados '%1' não existe").arg(missing)},
        {foreign, 0, QStringLiteral("'%1' não é um banco de dados da suíte Quira").arg(foreign)},
        {foreign, QUIRA_OPEN_CREATE | QUIRA_OPEN_DEMO,
         QStringLiteral("'%1' não é um banco de dados da suíte Quira").arg(foreign)},
        {text, 0,
         QStringLiteral("'%1' não é um banco de dados da suíte Quira: file is not a database")
             .arg(text)},
        {noFolder, QUIRA_OPEN_CREATE,
         QStringLiteral(
             "Não foi possível criar o banco de dados '%1': unable to open database file")
             .arg(noFolder)},
        {QString(), QUIRA_OPEN_CREATE, QStringLiteral("Caminho do banco de dados não informado")},
    };
    const QByteArray foreignBefore = Contents(foreign), textBefore = Contents(text);
    for (const auto& c : cases)
        EXPECT_EQ(OpenError(c.path, c.flags), c.error) << c.path.toStdString();
    EXPECT_EQ(Contents(foreign), foreignBefore);
    EXPECT_EQ(Contents(text), textBefore);
    // SQLite's usual open mode creates a file that is not there, so this fails if the existence
    // check is lost or comes after the open.
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(QFile::exists(noFolder));
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files).size(), 2); // no journal left behind

    // A suite database that cannot be written (root writes anyway).
    if (geteuid() != 0) {
        const QString path = folder.Path(QStringLiteral("readonly.db"));
        // The handle is closed before the mode changes. Unix checks permissions when a file is
        // opened, so a descriptor still held from the creation would keep its write access.
        SqliteApi::Close(TSuiteDatabase::Create(path, false));
        QFile::setPermissions(path, QFile::ReadOwner);
        EXPECT_EQ(OpenError(path),
                  QStringLiteral("O banco de dados '%1' não pode ser gravado (somente leitura)")
                      .arg(path));
    }
}

// Each way an open can go wrong gets its own message, and the refused file keeps no control
// file beside it. Permissions do not bind root: those rows run for other users only.
TEST(SuiteDatabase, EachRefusedOpenSaysWhyAndLeavesNoFileBehind) {
    TempFolder folder;
    const QString dir = folder.Path(QStringLiteral("a folder.db"));
    ASSERT_TRUE(QDir().mkpath(dir));
    // The name a bad byte would silently turn into holds a real database.
    const QString replaced = folder.Path(QString(QChar(0xFFFD)) + QStringLiteral(".db"));
    SqliteApi::Close(TSuiteDatabase::Create(replaced, false));
    // Put together as bytes because the byte 0xFF occurs nowhere in valid UTF-8 and a QString
    // could not carry it through. The dot also ends the hex escape, which would otherwise swallow
    // any hex digits after it.
    const QByteArray badPath = folder.Path().toUtf8() + "/\xff.db";

    const QString lockedFolder = folder.Path(QStringLiteral("locked"));
    const QString inLocked = lockedFolder + QStringLiteral("/suite.db");
    ASSERT_TRUE(QDir().mkpath(lockedFolder));
    SqliteApi::Close(TSuiteDatabase::Create(inLocked, false));
    // Read and execute without write: the folder can be listed and the database in it reached and
    // written, but no new file can be made beside it. The database has to be created before this
    // line.
    QFile::setPermissions(lockedFolder, QFile::ReadOwner | QFile::ExeOwner);
    const QString readOnly = folder.Path(QStringLiteral("readonly.db"));
    SqliteApi::Close(TSuiteDatabase::Create(readOnly, false));
    QFile::setPermissions(readOnly, QFile::ReadOwner);

    const bool root = geteuid() == 0;
    struct Case {
        QByteArray path;
        QString error;
        // False for the rows that depend on file permissions, which the loop skips when the
        // effective user is root.
        bool asRootToo;
    } cases[] = {
        {dir.toUtf8(),
         QStringLiteral("'%1' é uma pasta, não um arquivo de banco de dados").arg(dir), true},
        {badPath, QStringLiteral("O caminho do banco de dados não está em UTF-8 válido"), true},
        {inLocked.toUtf8(),
         QStringLiteral("A pasta '%1' do banco de dados não permite gravação; o banco de dados "
                        "precisa criar arquivos ao lado dele")
             .arg(lockedFolder),
         false},
        {readOnly.toUtf8(),
         QStringLiteral("O banco de dados '%1' não pode ser gravado (somente leitura)")
             .arg(readOnly),
         false},
    };
    for (const auto& c : cases) {
        if (root && !c.asRootToo) continue;
        // Both modes must give the same message, so asking for creation neither hides the reason
        // nor turns a refusal into a new file.
        for (int flags : {0, int(QUIRA_OPEN_CREATE)}) {
            QuiraConnection* connection = nullptr;
            char error[512] = "";
            EXPECT_EQ(
                quira_connection_open(c.path.constData(), flags, &connection, error, sizeof error),
                QUIRA_ERROR)
                << c.path.constData();
            quira_connection_close(connection);
            EXPECT_EQ(QString::fromUtf8(error), c.error);
        }
    }
    // Write permission comes back because removing a file needs it on the folder that holds it.
    // The loop above uses EXPECT and not ASSERT, so this line is reached even when a row fails.
    QFile::setPermissions(lockedFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The two subfolders are left out by the Files filter, so only the two databases made above
    // may appear. A journal or control file left by a refused open would lengthen the list.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("readonly.db"),
                           QString(QChar(0xFFFD)) + QStringLiteral(".db")}));
    EXPECT_EQ(QDir(lockedFolder).entryList(QDir::Files), QStringList{QStringLiteral("suite.db")});

    // A value that is no UTF-8 is refused too, not set with a replaced character.
    QuiraConnection* c = nullptr;
    char error[512] = "";
    // The same name spelled in valid UTF-8 opens, which shows that the refusal above was about the
    // bad byte and not about the character U+FFFD.
    ASSERT_EQ(quira_connection_open(replaced.toUtf8().constData(), 0, &c, error, sizeof error),
              QUIRA_OK);
    // 0xC3 announces a two-byte character, but the string ends there, so the last sequence is
    // incomplete.
    EXPECT_EQ(quira_connection_set_role_password(c, "QUIRA_USER", "senha\xc3", error, sizeof error),
              QUIRA_ERROR);
    EXPECT_EQ(QString::fromUtf8(error),
              QStringLiteral("A senha do papel não está em UTF-8 válido"));
    quira_connection_close(c);
}

// No stored old file is needed: a current demo database is taken back to version 1 by dropping
// what came later, then an ordinary open upgrades it. When the schema gains objects in a new
// version, the script that takes the file back has to drop them too.
TEST(SuiteDatabase, AFileOfTheFirstVersionIsBroughtUpToDateWhenOpened) {
    TempFolder folder;
    QString reason;
    const QString path = SuiteEngines::NewDemoDatabase(SuiteEngines::kSqlite, folder, reason);
    ASSERT_FALSE(path.isEmpty()) << reason.toStdString();
    {
        QuiraConnection* c = nullptr;
        char error[512] = "";
        ASSERT_EQ(quira_connection_open(path.toUtf8().constData(),
                                        SuiteEngines::OpenFlags(SuiteEngines::kSqlite), &c, error,
                                        sizeof error),
                  QUIRA_OK)
            << error;
        quira_connection_close(c);
    }
    // The register's descriptions have an index (the sort by description reads it).
    const char* const descriptionIndexes =
        "SELECT count(*) FROM pragma_index_list('QUIRA_FIS.HISTORICO') l, "
        "pragma_index_info(l.name) c WHERE c.name = 'DESCRICAO'";
    {
        // Counted before the index is dropped, so the same 1 after the upgrade is known to be what
        // a complete file gives.
        const SqliteApi::THandle db = SqliteApi::Open(path, SqliteApi::kOpenExisting);
        ASSERT_EQ(ScratchDb::Value(db.get(), descriptionIndexes), QStringLiteral("1"));
    }
    // As the first version left it: no named refusal of a reversal link, no index of the
    // descriptions, no change history, no trigram index of the searches (every FTS5 table and
    // its triggers).
    QStringList trigrams;
    {
        const SqliteApi::THandle db = SqliteApi::Open(path, SqliteApi::kOpenExisting);
        // A trigger belongs to a full-text table when its SQL mentions the table's name. It sits
        // on an ordinary table, so dropping the full-text table would leave it behind, writing to
        // something gone. The descending sort puts 'TRIGGER' before 'TABLE', so triggers are
        // dropped first.
        TSqliteStmt objects(db.get(), "SELECT 'TRIGGER', t.name FROM sqlite_schema t, "
                                      "sqlite_schema v WHERE t.type = 'trigger' AND "
                                      "v.sql LIKE 'CREATE VIRTUAL TABLE%fts5%' AND "
                                      "instr(t.sql, v.name) > 0 UNION ALL SELECT 'TABLE', name "
                                      "FROM sqlite_schema WHERE sql LIKE "
                                      "'CREATE VIRTUAL TABLE%fts5%' ORDER BY 1 DESC");
        // The statements are only collected here and run once this handle is closed, since SQLite
        // refuses to drop a table while a query on the same connection is still reading. The names
        // are quoted because the dot is part of them: "QUIRA_FIS.HISTORICO" is one table name, not
        // a schema and a table.
        while (objects.StepRow())
            trigrams << QStringLiteral("DROP %1 \"%2\";")
                            .arg(objects.ColumnText(0), objects.ColumnText(1));
    }
    ScratchDb::Exec(path, trigrams.join(QString()) +
                              QStringLiteral("DROP TRIGGER \"QUIRA_FIS.TRG_HISTORICO_ESTORNO_EM_USO\"; "
                                             "DROP TRIGGER \"QUIRA_FIS.TRG_HISTORICO_ALTERACAO_I\"; "
                                             "DROP TRIGGER \"QUIRA_FIS.TRG_HISTORICO_ALTERACAO_U\"; "
                                             "DROP TRIGGER \"QUIRA_FIS.TRG_HISTORICO_ALTERACAO_D\"; "
                                             "DROP TABLE \"QUIRA_FIS.HISTORICO_ALTERACAO\"; "
                                             "DELETE FROM \"QUIRA.MENSAGEM_ERRO\" WHERE ID >= 40; "
                                             "DROP INDEX \"QUIRA_FIS.IX_HISTORICO_DESCRICAO\"; "
                                             "PRAGMA user_version = 1"));
    // This open is what performs the upgrade, with no flags given. The checks below then read the
    // file through a plain SQLite handle.
    EXPECT_EQ(OpenError(path), QStringLiteral("<ok>"));
    const SqliteApi::THandle db = SqliteApi::Open(path, SqliteApi::kOpenExisting);
    EXPECT_EQ(ScratchDb::Value(db.get(), "PRAGMA user_version"),
              QString::number(TSuiteSchema::kVersion));
    // The refusal of a row changed by another user says to press F5.
    EXPECT_TRUE(ScratchDb::Value(db.get(), "SELECT MENSAGEM FROM \"QUIRA.MENSAGEM_ERRO\" WHERE ID = 11")
                    .contains(QStringLiteral("Pressione F5")));
    // The searches' trigram indexes are back, each holding every entry already there.
    EXPECT_FALSE(trigrams.isEmpty());
    {
        TSqliteStmt tables(db.get(), "SELECT name FROM sqlite_schema WHERE sql LIKE "
                                     "'CREATE VIRTUAL TABLE%fts5%'");
        // Together with the check that there are entries at all, this keeps the loop from passing
        // on nothing: no tables would mean no comparisons, and an empty register would match an
        // empty index.
        int count = 0;
        const QString entries =
            ScratchDb::Value(db.get(), "SELECT count(*) FROM \"QUIRA_FIS.HISTORICO\"");
        EXPECT_NE(entries, QStringLiteral("0"));
        while (tables.StepRow()) {
            ++count;
            const QByteArray sql =
                QStringLiteral("SELECT count(*) FROM \"%1\"").arg(tables.ColumnText(0)).toUtf8();
            EXPECT_EQ(ScratchDb::Value(db.get(), sql.constData()), entries);
        }
        EXPECT_GT(count, 0);
    }
    EXPECT_EQ(ScratchDb::Value(db.get(), descriptionIndexes), QStringLiteral("1"));
    // The change history starts with the entries as they were.
    EXPECT_EQ(ScratchDb::Value(db.get(), "SELECT count(*) FROM \"QUIRA_FIS.HISTORICO_ALTERACAO\""),
              ScratchDb::Value(db.get(), "SELECT count(*) FROM \"QUIRA_FIS.HISTORICO\""));
    EXPECT_EQ(ScratchDb::Value(db.get(), "SELECT count(*) FROM sqlite_master WHERE name = "
                                         "'QUIRA_FIS.TRG_HISTORICO_ESTORNO_EM_USO'"),
              QStringLiteral("1"));
    EXPECT_EQ(ScratchDb::Value(db.get(), "SELECT count(*) FROM \"QUIRA.MENSAGEM_ERRO\" WHERE "
                                         "PADRAO = 'HISTORICO_ESTORNO_EM_USO:'"),
              QStringLiteral("1"));
    // A newer file than the program is refused, and left as it was.
    const int newer = TSuiteSchema::kVersion + 1;
    // Only the number changes while the tables stay as this program knows them, so the refusal
    // must rest on user_version alone.
    ScratchDb::Exec(path, QStringLiteral("PRAGMA user_version = %1").arg(newer));
    EXPECT_TRUE(OpenError(path).contains(QStringLiteral("versão %1").arg(newer)));
}

TEST(SuiteDatabase, CreateRefusesAnExistingPathAndOpenOrCreateReopensIt) {
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("suite.db"));
    EXPECT_EQ(OpenError(path, QUIRA_OPEN_CREATE | QUIRA_OPEN_DEMO), QStringLiteral("<ok>"));
    const QByteArray before = Contents(path);
    try {
        // Create is strict about an existing file, while the same path given to the C API with the
        // create flag is simply opened. FAIL is reached only if no exception comes.
        TSuiteDatabase::Create(path, true);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("O arquivo '%1' já existe").arg(path));
    }
    QuiraConnection* c = nullptr;
    // The error buffer may be null with size 0 when the caller wants only the result code.
    ASSERT_EQ(quira_connection_open(path.toUtf8().constData(), QUIRA_OPEN_CREATE | QUIRA_OPEN_DEMO,
                                    &c, nullptr, 0),
              QUIRA_OK);
    // The native handle is borrowed for the query and still belongs to the connection, which
    // closes it below.
    EXPECT_EQ(ScratchDb::Value(static_cast<sqlite3*>(c->native),
                               "SELECT COUNT(*) FROM \"QUIRA_FIS.HISTORICO\""),
              QStringLiteral("60")); // not seeded twice
    quira_connection_close(c);
}

TEST(SuiteDatabase, TheHandleIsCheckedAndErrorsFitTheCallersBuffer) {
    TempFolder folder;
    QuiraConnection* c = nullptr;
    ASSERT_EQ(quira_connection_open(folder.Path(QStringLiteral("s.db")).toUtf8().constData(),
                                    QUIRA_OPEN_CREATE, &c, nullptr, 0),
              QUIRA_OK);
    EXPECT_TRUE(quira_connection_valid(c));
    EXPECT_STREQ(c->driver, "SQLITE");
    // A copy with the same driver and native handle, so only the changed magic can make it
    // invalid. It is never closed, because the native handle belongs to the original.
    QuiraConnection forged = *c;
    forged.magic = 0;
    char error[64];
    EXPECT_FALSE(quira_connection_valid(&forged));
    EXPECT_EQ(quira_connection_set_company(&forged, 1, error, sizeof error), QUIRA_ERROR);
    EXPECT_STREQ(error, "Conexão inválida");
    // Cut to the buffer without splitting a character: "Conexão" has a two-byte letter.
    char tiny[8];
    EXPECT_EQ(quira_connection_set_company(nullptr, 1, tiny, sizeof tiny), QUIRA_ERROR);
    // Five one-byte letters, two bytes for "ã" and the terminator fill the 8 bytes exactly, so the
    // text stops before the "o".
    EXPECT_STREQ(tiny, "Conexã");
    quira_connection_close(c);
    quira_connection_close(nullptr);
}

// Adds nothing to the fixture, which supplies the host connection and the data layer's database;
// it only gives these tests a suite name of their own.
class ServerClockTest : public SuiteDbFixture {};

TEST_F(ServerClockTest, TheOffsetIsKeptInTheDatabaseForEveryConnection) {
    char error[256];
    ASSERT_EQ(quira_connection_set_clock_offset(host_, 3 * 3600, error, sizeof error), QUIRA_OK)
        << error;
    // Opened after the offset was set on another connection, so it can know the value only if that
    // was stored outside the first one.
    QuiraConnection* other = OpenHost();
    ASSERT_NE(other, nullptr);
    const QDateTime server = QDateTime::fromString(
        ScratchDb::Value(static_cast<sqlite3*>(other->native), "SELECT SYSDATE()"),
        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    quira_connection_close(other);
    // The shift of 10800 seconds dwarfs the 2 seconds allowed for the time between the two clock
    // readings and for the cut to whole seconds.
    EXPECT_LE(std::abs(QDateTime::currentDateTime().addSecs(3 * 3600).secsTo(server)), 2);

    // The same clock read through the data layer, where SYSDATE stands without parentheses and
    // DUAL is accepted; the query above went straight to SQLite.
    auto q = Query(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q->Open();
    EXPECT_LE(
        std::abs(q->Fields(0)->AsDateTime().secsTo(QDateTime::currentDateTime().addSecs(3 * 3600))),
        2);
}

// The module adopts the host's connection and lets it go: the host's connection keeps
// working with the suite's routines, whichever copy of the code registered them.
TEST_F(ServerClockTest, AnAdoptedConnectionOutlivesTheModulesHoldOnIt) {
    // SQLite's built-in upper changes ASCII letters only and would give "AçãO", so this answer
    // shows that the suite's own routine is in place.
    EXPECT_EQ(Rows(QStringLiteral("select upper('ação') from dual")), QStringList{"AÇÃO"});
    database_->SetHandle(QStringLiteral("SQLITE"), nullptr);
    // One statement needs three of the suite's routines, and SQLite would refuse it if one were no
    // longer registered. nvl passes on "ÇÃO", and the company being null adds the 1.
    EXPECT_EQ(ScratchDb::Value(static_cast<sqlite3*>(host_->native),
                               "SELECT nvl(NULL, ora_upper('ção')) || "
                               "(\"QUIRA.PKG_QUIRA.GET_EMPRESA\"() IS NULL)"),
              QStringLiteral("ÇÃO1"));
}
