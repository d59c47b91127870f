/*
 * Turns a file path into a ready SQLite connection for the suite, or an EDatabaseError in
 * Portuguese. An existing file passes path and permission checks, then the schema check, and then
 * gets its settings, routines and any schema upgrade. A new file gets settings and routines first,
 * then its schema and rows in one transaction. A THandle owns the connection until release() gives
 * it to the caller, so a throw on the way closes it, and the catch blocks then delete the files
 * left behind.
 */
#include "SuiteDatabase.h"

#include "DemoData.h"
#include "RolePassword.h"
#include "ServerRoutines.h"
#include "SuiteSchema.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "platform/db/sqlite/oracle/OracleFunctions.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

using SqliteApi::Exec;
using THandle = SqliteApi::THandle;

// The failure text carries %1 for the path and %2 for the engine's message. Both go into one arg()
// call, which fills them in a single pass, so a path that itself contains "%2" stays intact.
THandle OpenFile(const QString& path, int options, const QString& failure) {
    THandle db;
    try {
        db = SqliteApi::Open(path, options);
    } catch (const EDatabaseError& e) {
        throw EDatabaseError(failure.arg(path, e.Message()));
    }
    SqliteApi::SetServerRules(db.get());
    // The suite's own triggers call its routines.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 1, nullptr);
    return db;
}

// Must run outside a transaction: SQLite ignores foreign_keys inside one and cannot switch to WAL
// there. Switching to WAL writes to the file, so Open calls this after the schema check.
void Configure(sqlite3* db, const QString& path) {
    try {
        Exec(db, "PRAGMA foreign_keys = ON");
        Exec(db, "PRAGMA journal_mode = WAL");
    } catch (const EDatabaseError& e) {
        throw EDatabaseError(
            QStringLiteral("O banco de dados '%1' não pode ser usado para gravação: %2")
                .arg(path, e.Message()));
    }
    if (!OracleFunctions::Registered(db)) OracleFunctions::Register(db);
}

// Close the connection first. QFile::remove just returns false for a file that is not there, so it
// does not matter which companions the engine had created.
void RemoveFiles(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

void CheckPath(const QString& path) {
    if (path.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Caminho do banco de dados não informado"));
}

} // namespace

sqlite3* TSuiteDatabase::Open(const QString& path) {
    CheckPath(path);
    const QFileInfo file(path);
    if (file.isDir())
        throw EDatabaseError(
            QStringLiteral("'%1' é uma pasta, não um arquivo de banco de dados").arg(path));
    if (!file.exists())
        throw EDatabaseError(QStringLiteral("O banco de dados '%1' não existe").arg(path));
    if (!file.isReadable())
        throw EDatabaseError(
            QStringLiteral("Sem permissão para ler o banco de dados '%1'").arg(path));
    if (!file.isWritable())
        throw EDatabaseError(
            QStringLiteral("O banco de dados '%1' não pode ser gravado (somente leitura)")
                .arg(path));
    // The engine keeps its control files (-wal, -shm) beside the database.
    if (!QFileInfo(file.absolutePath()).isWritable())
        throw EDatabaseError(
            QStringLiteral("A pasta '%1' do banco de dados não permite gravação; o banco de "
                           "dados precisa criar arquivos ao lado dele")
                .arg(file.absolutePath()));
    // A refused file is left as it was found: no control file of ours stays beside it.
    QStringList created;
    // Notes just the control files missing now. A -wal found here may hold committed rows, so it
    // must survive a failure: with -wal present and -shm absent, the list holds -shm alone.
    for (const char* suffix : {"-wal", "-shm"})
        if (!QFileInfo::exists(path + QLatin1String(suffix)))
            created << path + QLatin1String(suffix);
    THandle db;
    try {
        db = OpenFile(path, SqliteApi::kOpenExisting,
                      QStringLiteral("Não foi possível abrir o banco de dados '%1': %2"));
        // Read before anything is written: a foreign file stays as it was.
        TSuiteSchema::Check(db.get(), path);
        if (sqlite3_db_readonly(db.get(), "main") == 1)
            throw EDatabaseError(
                QStringLiteral("O banco de dados '%1' não pode ser gravado (somente leitura)")
                    .arg(path));
        Configure(db.get(), path);
        ServerRoutines::Install(db.get());
        TSuiteSchema::Upgrade(db.get(), path);
    } catch (...) {
        // Close before deleting: the engine keeps its control files open while connected.
        db.reset();
        for (const QString& control : created)
            QFile::remove(control);
        throw;
    }
    return db.release();
}

sqlite3* TSuiteDatabase::Create(const QString& path, bool demo, const QString& rolePassword) {
    CheckPath(path);
    if (QFileInfo::exists(path))
        throw EDatabaseError(QStringLiteral("O arquivo '%1' já existe").arg(path));
    THandle db = OpenFile(path, SqliteApi::kOpenCreate,
                          QStringLiteral("Não foi possível criar o banco de dados '%1': %2"));
    try {
        Configure(db.get(), path);
        // The routines first: the change history's triggers call them from the demo rows on.
        ServerRoutines::Install(db.get());
        TRolePassword::TInsideServer inside;
        // Schema, demo rows and password commit together. The catch needs no ROLLBACK, as it
        // closes the connection and removes the files.
        Exec(db.get(), "BEGIN");
        TSuiteSchema::Create(db.get());
        if (demo) TDemoData::Seed(db.get());
        if (!rolePassword.isEmpty())
            TRolePassword::Set(db.get(), QStringLiteral("QUIRA_USER"), rolePassword);
        Exec(db.get(), "COMMIT");
    } catch (...) {
        db.reset();
        RemoveFiles(path);
        throw;
    }
    return db.release();
}

// Reads the version through a first connection, closed at the end of the block, because after Open
// the file is already current. The second handle closes on return, so a repeated call gives false.
bool TSuiteDatabase::Upgrade(const QString& path) {
    CheckPath(path);
    if (!QFileInfo(path).isFile())
        throw EDatabaseError(QStringLiteral("O banco de dados '%1' não existe").arg(path));
    bool older = false;
    {
        THandle db = OpenFile(path, SqliteApi::kOpenExisting,
                              QStringLiteral("Não foi possível abrir o banco de dados '%1': %2"));
        TSuiteSchema::Check(db.get(), path);
        older = TSuiteSchema::IsOlder(db.get());
    }
    // Opening it brings it up to date.
    const THandle opened(Open(path));
    return older;
}

// A folder also counts as existing, so it goes to Open and is refused there.
sqlite3* TSuiteDatabase::OpenOrCreate(const QString& path, bool demo) {
    CheckPath(path);
    return QFileInfo::exists(path) ? Open(path) : Create(path, demo);
}
