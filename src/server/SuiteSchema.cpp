/*
 * Builds the suite's schema, recognises a suite database and brings an older one up to date. The
 * SQL is kept as one base text plus a text for each of several later versions; Create runs them
 * all on an empty file, while Upgrade runs those above the file's own version, so both paths end
 * at the same schema. Two numbers in the SQLite header carry the state between runs:
 * application_id says whose file it is, user_version how far its schema has come. Check must
 * accept a file before Upgrade touches it. Create relies on its caller's transaction, whereas
 * Upgrade opens its own.
 */
#include "SuiteSchema.h"

#include "AuditTrail.h"
#include "RefreshAdvice.h"
#include "RolePassword.h"
#include "SearchIndexes.h"

#include "platform/db/EDatabaseError.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/db/sqlite/SqliteStmt.h"
#include "platform/db/sqlite/oracle/OracleColumnLimits.h"
#include "platform/db/sqlite/oracle/OracleDialect.h"

#include <sqlite3.h>

namespace {

// Types as the suite declares them on Oracle: the data layer reads NUMBER(p) as whole
// numbers, DATE as a date (stored as ISO text), BLOB as raw bytes.
const char* const kSchema = R"sql(
CREATE TABLE DUAL (DUMMY VARCHAR2(1));
INSERT INTO DUAL VALUES ('X');

CREATE TABLE "QUIRA.SERVER_SETTING" (
  NAME  VARCHAR2(60) NOT NULL PRIMARY KEY,
  VALUE VARCHAR2(4000)
);

CREATE TABLE "QUIRA.ROLE_PASSWORD" (
  ROLE_NAME  VARCHAR2(30) NOT NULL PRIMARY KEY,
  SALT       BLOB,
  DIGEST     BLOB,
  ITERATIONS NUMBER(9)
);
INSERT INTO "QUIRA.ROLE_PASSWORD" (ROLE_NAME) VALUES ('QUIRA_USER');

CREATE TABLE "QUIRA.MENSAGEM_ERRO" (
  ID       NUMBER(9) NOT NULL PRIMARY KEY,
  PADRAO   VARCHAR2(200) NOT NULL UNIQUE,
  MENSAGEM VARCHAR2(2000) NOT NULL
);

CREATE TABLE "QUIRA_FIS.EMPRESA" (
  CODIGO_EMPRESA NUMBER(9) NOT NULL CONSTRAINT PK_EMPRESA PRIMARY KEY,
  RAZAO_SOCIAL   VARCHAR2(100) NOT NULL,
  LOGOTIPO       BLOB
);

CREATE TABLE "QUIRA_FIS.HISTORICO" (
  ID_HISTORICO            NUMBER(9) NOT NULL CONSTRAINT PK_HISTORICO PRIMARY KEY,
  CODIGO_HISTORICO        NUMBER(9) NOT NULL CONSTRAINT UK_HISTORICO_CODIGO UNIQUE,
  DESCRICAO               VARCHAR2(100) NOT NULL,
  TIPO                    CHAR(1) DEFAULT 'A' NOT NULL
                          CONSTRAINT CK_HISTORICO_TIPO CHECK (TIPO IN ('D', 'C', 'A')),
  PERMITE_PARTIDA_SIMPLES NUMBER(1) DEFAULT 0 NOT NULL,
  ID_HISTORICO_ESTORNO    NUMBER(9)
                          CONSTRAINT FK_HISTORICO_ESTORNO REFERENCES "QUIRA_FIS.HISTORICO" (ID_HISTORICO),
  ENVIA_NUM_LANC_ECD      NUMBER(1)
                          CONSTRAINT CK_HISTORICO_ECD CHECK (ENVIA_NUM_LANC_ECD IN (0, 1)),
  CONSTRAINT CK_HISTORICO_ESTORNO CHECK (ID_HISTORICO_ESTORNO <> ID_HISTORICO)
);
CREATE INDEX "QUIRA_FIS.IX_HISTORICO_ESTORNO" ON "QUIRA_FIS.HISTORICO" (ID_HISTORICO_ESTORNO);

CREATE TABLE "QUIRA_FIS.LANCAMENTO_CONTABIL" (
  ID_LANCAMENTO  NUMBER(9) NOT NULL CONSTRAINT PK_LANCAMENTO_CONTABIL PRIMARY KEY,
  CODIGO_EMPRESA NUMBER(9) NOT NULL REFERENCES "QUIRA_FIS.EMPRESA" (CODIGO_EMPRESA),
  DATA           DATE NOT NULL,
  ESPECIE        VARCHAR2(30) NOT NULL,
  DOCUMENTO      VARCHAR2(30),
  ID_HISTORICO   NUMBER(9) NOT NULL REFERENCES "QUIRA_FIS.HISTORICO" (ID_HISTORICO),
  COMPLEMENTO    VARCHAR2(200),
  NATUREZA       CHAR(1) NOT NULL CHECK (NATUREZA IN ('D', 'C')),
  VALOR          NUMBER(15,2) NOT NULL
);
CREATE INDEX "QUIRA_FIS.IX_LANCAMENTO_HISTORICO" ON "QUIRA_FIS.LANCAMENTO_CONTABIL" (ID_HISTORICO);

-- Accounting online check: an entry of the register that accounting entries use cannot go.
-- The inconsistencies are kept in the session (outside the failing statement's rollback)
-- for grava_inconsistencia.
CREATE TRIGGER "QUIRA_FIS.TRG_HISTORICO_CTB_ONLINE"
BEFORE DELETE ON "QUIRA_FIS.HISTORICO"
WHEN EXISTS (SELECT 1 FROM "QUIRA_FIS.LANCAMENTO_CONTABIL" L WHERE L.ID_HISTORICO = OLD.ID_HISTORICO)
BEGIN
  SELECT "QUIRA_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA"(
           L.CODIGO_EMPRESA, L.DATA, L.ID_LANCAMENTO, L.ESPECIE, L.DOCUMENTO,
           'O lançamento ' || L.ID_LANCAMENTO || ' de ' || strftime('%d/%m/%Y', L.DATA) ||
           ' usa o histórico ' || OLD.CODIGO_HISTORICO || ' - ' || OLD.DESCRICAO ||
           ', que não pode ser excluído enquanto houver lançamentos contábeis com ele.')
    FROM "QUIRA_FIS.LANCAMENTO_CONTABIL" L
   WHERE L.ID_HISTORICO = OLD.ID_HISTORICO
   ORDER BY L.DATA, L.ESPECIE, L.ID_LANCAMENTO;
  SELECT RAISE(ABORT, 'ORA-20001: CTB_ONLINE - Inconsistências contábeis: o histórico é usado por lançamentos contábeis e não pode ser excluído.');
END;
)sql";

// Error texts of the engine and of the data layer, and what the user reads for them.
const char* const kMessages = R"sql(
INSERT INTO "QUIRA.MENSAGEM_ERRO" (ID, PADRAO, MENSAGEM) VALUES
(1, 'UNIQUE constraint failed',
    'Já existe um registro com este valor. Informe um valor que ainda não tenha sido usado.'),
(2, 'UNIQUE constraint failed: QUIRA_FIS.HISTORICO.CODIGO_HISTORICO',
    'Já existe um histórico com este código. Informe outro código.'),
(3, 'FOREIGN KEY constraint failed',
    'O registro está ligado a outro registro: não pode ser excluído enquanto for usado, nem pode apontar para um registro que não existe.'),
(4, 'NOT NULL constraint failed',
    'Um campo obrigatório não foi informado.'),
(5, 'NOT NULL constraint failed: QUIRA_FIS.HISTORICO.CODIGO_HISTORICO',
    'Informe o código do histórico.'),
(6, 'NOT NULL constraint failed: QUIRA_FIS.HISTORICO.DESCRICAO',
    'Informe a descrição do histórico.'),
(7, 'CHECK constraint failed',
    'Um valor informado não é aceito pelas regras do banco de dados.'),
(8, 'CHECK constraint failed: CK_HISTORICO_TIPO',
    'O tipo do histórico deve ser D (Débito), C (Crédito) ou A (Ambos).'),
(9, 'CHECK constraint failed: CK_HISTORICO_ESTORNO',
    'Um histórico não pode ser o seu próprio histórico de estorno.'),
(10, 'CHECK constraint failed: CK_HISTORICO_ECD',
    'O campo "Envia Número do Documento" aceita apenas 0 ou 1.'),
(11, 'O registro foi alterado ou excluído por outro usuário',
    'O registro foi alterado ou excluído por outro usuário depois de lido.' || char(10) ||
    'Feche a tela e abra-a novamente para ver os dados atuais.'),
(12, 'database is locked',
    'O banco de dados está ocupado por outro usuário.' || char(10) || 'Tente novamente em instantes.'),
(13, 'ORA-01979',
    'A senha da atribuição do banco de dados não confere.' || char(10) || 'Verifique a configuração do módulo.'),
(14, 'ORA-02289',
    'A sequência pedida não existe no banco de dados.');
)sql";

// Version 2: refusals that say what to change. Deleting an entry that another one names as
// its reversal is refused naming that entry (the foreign key stays as the last word).
const char* const kVersion2 = R"sql(
CREATE TRIGGER "QUIRA_FIS.TRG_HISTORICO_ESTORNO_EM_USO"
BEFORE DELETE ON "QUIRA_FIS.HISTORICO"
-- An entry that accounting entries use gets their list instead (as on the server, where the
-- accounting check runs first).
WHEN EXISTS (SELECT 1 FROM "QUIRA_FIS.HISTORICO" E WHERE E.ID_HISTORICO_ESTORNO = OLD.ID_HISTORICO)
 AND NOT EXISTS (SELECT 1 FROM "QUIRA_FIS.LANCAMENTO_CONTABIL" L WHERE L.ID_HISTORICO = OLD.ID_HISTORICO)
BEGIN
  SELECT "QUIRA.PKG_ERRO.RECUSA"('ORA-02292: HISTORICO_ESTORNO_EM_USO: ' ||
                                 E.CODIGO_HISTORICO || ' - ' || E.DESCRICAO)
    FROM "QUIRA_FIS.HISTORICO" E
   WHERE E.ID_HISTORICO_ESTORNO = OLD.ID_HISTORICO
   ORDER BY E.CODIGO_HISTORICO
   LIMIT 1;
END;

INSERT OR IGNORE INTO "QUIRA.MENSAGEM_ERRO" (ID, PADRAO, MENSAGEM) VALUES
(40, 'HISTORICO_ESTORNO_EM_USO:',
    'Este histórico não pode ser excluído: ele é o histórico de estorno do histórico %s.' || char(10) ||
    'Altere antes o campo Histórico Estorno desse histórico (ou exclua-o) e tente de novo.'),
(41, 'não é um valor inteiro válido para o campo ''Código''',
    'O código do histórico deve ser um número.' || char(10) ||
    'Apague as letras do campo Código e informe um número.'),
(42, 'não é um valor inteiro válido para o campo ''CODIGO_HISTORICO_ESTORNO''',
    'O código do histórico de estorno deve ser um número.' || char(10) ||
    'Apague as letras do campo Histórico Estorno e informe um número.');
-- The register's own refusals name the field as the editor shows it (a text that an
-- administrator changed stays as it is).
UPDATE "QUIRA.MENSAGEM_ERRO"
   SET MENSAGEM = 'O código informado já é usado por outro histórico.' || char(10) ||
                  'Informe outro código no campo Código.'
 WHERE ID = 2 AND MENSAGEM = 'Já existe um histórico com este código. Informe outro código.';
UPDATE "QUIRA.MENSAGEM_ERRO"
   SET MENSAGEM = 'O campo Código está vazio.' || char(10) || 'Informe o código do histórico.'
 WHERE ID = 5 AND MENSAGEM = 'Informe o código do histórico.';
UPDATE "QUIRA.MENSAGEM_ERRO"
   SET MENSAGEM = 'O campo Descrição está vazio.' || char(10) || 'Informe a descrição do histórico.'
 WHERE ID = 6 AND MENSAGEM = 'Informe a descrição do histórico.';
)sql";

// Version 3: what a column's declared type does not hold is refused, in Oracle's words.
// A row the administrator changed stays as it is.
const char* const kLimitMessages = R"sql(
INSERT OR IGNORE INTO "QUIRA.MENSAGEM_ERRO" (ID, PADRAO, MENSAGEM) VALUES
(43, 'ORA-12899',
    'Um texto informado é mais longo do que o campo aceita. Encurte-o e grave novamente.'),
(44, 'ORA-01438',
    'Um número informado tem mais dígitos do que o campo aceita. Informe um número menor.');
)sql";

// Version 4: the register's sorts read an index instead of sorting the whole table before
// the first row (the code has its unique key).
const char* const kVersion4 = R"sql(
CREATE INDEX IF NOT EXISTS "QUIRA_FIS.IX_HISTORICO_DESCRICAO" ON "QUIRA_FIS.HISTORICO" (DESCRICAO);
)sql";

// TEMP tables live in the connection's private temp database, so their rows never reach the
// suite's file and vanish when it closes. The dot is part of a quoted name: "QUIRA.QUIRA_SESSION"
// is one identifier, not a schema and a table. IF NOT EXISTS makes a second run on the same
// connection keep the tables and their rows.
const char* const kSessionTables = R"sql(
CREATE TEMP TABLE IF NOT EXISTS "QUIRA.QUIRA_SESSION" (
  NAME    VARCHAR2(100),
  C_VALUE VARCHAR2(4000),
  N_VALUE NUMBER
);
CREATE TEMP TABLE IF NOT EXISTS "QUIRA_FIS.INCONSISTENCIA_CONTABILIZACAO" (
  CODIGO_EMPRESA NUMBER(9),
  DATA           DATE,
  CHAVE          NUMBER(12),
  ESPECIE        VARCHAR2(30),
  DOCUMENTO      VARCHAR2(30),
  DESCRICAO_ERRO VARCHAR2(4000)
);
)sql";

using SqliteApi::Exec;

int PragmaValue(sqlite3* db, const char* sql, QString& error) {
    TSqliteStmt stmt;
    // SQLite stores both header numbers read here as 32-bit integers, so the cast to int loses
    // nothing.
    if (stmt.Prepare(db, sql) == SQLITE_OK && stmt.StepRow()) return int(stmt.ColumnInt64(0));
    error = SqliteApi::ErrorText(db);
    return -1;
}

// The change history: its objects, and its chain started with the entries as they are.
void UpgradeToAudit(sqlite3* db) {
    AuditTrail::Create(db);
    AuditTrail::StartChain(db);
}

} // namespace

// Expects an empty database and an open transaction, as TSuiteDatabase::Create provides; it
// neither begins nor commits one. A new schema step belongs both here and in Upgrade, or new and
// upgraded files would differ.
void TSuiteSchema::Create(sqlite3* db) {
    Exec(db, kSchema);
    Exec(db, kMessages);
    // Must follow kMessages, because its UPDATEs look for the first wording. Message 2 goes in as
    // 'Já existe um histórico com este código...' and is changed here to 'O código informado já é
    // usado...'. In the reverse order the UPDATEs would match no row and the old wording would
    // stay.
    Exec(db, kVersion2);
    Exec(db, kLimitMessages);
    OracleColumnLimits::InstallAll(db);
    Exec(db, kVersion4);
    // UpgradeToAudit also starts the chain with the entries already stored. At this point a new
    // database has none, as demo rows are seeded after Create returns.
    AuditTrail::Create(db);
    RefreshAdvice::Install(db);
    SearchIndexes::Install(db);
    // The sequence through the dialect, as the suite's own scripts would create it.
    auto oracle = TSqliteConnection::Adopt(db, std::make_shared<TOracleDialect>());
    // SQLite has no CREATE SEQUENCE, so a plain Exec would fail on this statement.
    oracle->Prepare(QStringLiteral("CREATE SEQUENCE QUIRA_FIS.SQ_HISTORICO START WITH 1 NOCACHE"))
        ->Execute();
    Exec(db, QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2")
                 .arg(kApplicationId)
                 .arg(kVersion));
}

void TSuiteSchema::CreateSessionTables(sqlite3* db) {
    Exec(db, kSessionTables);
}

// Reads without writing, so a refused file stays unchanged. The application id is tested before
// the version because any SQLite program may use user_version for its own numbering.
void TSuiteSchema::Check(sqlite3* db, const QString& path) {
    QString error;
    // SQLite does not read the header on opening, so a file that is no database at all can first
    // show up as an error in this statement. That case gets the message with the engine's text.
    const int id = PragmaValue(db, "PRAGMA application_id", error);
    if (!error.isEmpty())
        throw EDatabaseError(
            QStringLiteral("'%1' não é um banco de dados da suíte Quira: %2").arg(path, error));
    if (id != kApplicationId)
        throw EDatabaseError(
            QStringLiteral("'%1' não é um banco de dados da suíte Quira").arg(path));
    // A failed read needs no test of its own: its -1 falls below 1 and is refused, like the 0 of a
    // file whose version was never set. A version above kVersion is refused too, since the steps
    // here do not know that schema.
    const int version = PragmaValue(db, "PRAGMA user_version", error);
    // An older file is brought up to date when it is opened for work (Upgrade).
    if (version < 1 || version > kVersion)
        throw EDatabaseError(
            QStringLiteral(
                "O banco de dados '%1' é da versão %2 do esquema da suíte; esta versão do "
                "programa usa a versão %3")
                .arg(path)
                .arg(version)
                .arg(kVersion));
}

// Answers false instead of throwing for a foreign file, a failed version read, version 0 or a
// version newer than kVersion. TSuiteDatabase::Upgrade calls it after Check, which has already
// refused such files with a message.
bool TSuiteSchema::IsOlder(sqlite3* db) {
    QString error;
    if (PragmaValue(db, "PRAGMA application_id", error) != kApplicationId) return false;
    const int version = PragmaValue(db, "PRAGMA user_version", error);
    return error.isEmpty() && version >= 1 && version < kVersion;
}

// The steps are separate ifs in rising order, so a file enters at its own version and runs through
// the rest. A file at version 2 skips kVersion2, has its stored values checked, gets the limits
// and then kVersion4; one at version 3 begins with kVersion4. Keep this order when adding a step,
// since later ones may build on earlier ones.
void TSuiteSchema::Upgrade(sqlite3* db, const QString& path) {
    QString error;
    const int version = PragmaValue(db, "PRAGMA user_version", error);
    // A current file leaves before BEGIN, so an ordinary opening takes no write lock here.
    if (version >= kVersion) return;
    // The server's own work: it reaches the internal tables and sets the version, which the
    // statements of a program may not.
    TRolePassword::TInsideServer inside;
    // IMMEDIATE takes the write lock at once, so a competing writer makes this line fail rather
    // than a step halfway through. It stands outside the try because a failed BEGIN leaves nothing
    // to roll back.
    Exec(db, "BEGIN IMMEDIATE");
    try {
        // Its CREATE TRIGGER has no IF NOT EXISTS and would fail on a second run; the version test
        // keeps it to one.
        if (version < 2) Exec(db, kVersion2);
        if (version < 3) {
            // Rows stored before the limits were enforced must fit them: the server would
            // hold none that do not, and a trigger cannot refuse what is already there.
            const QStringList violations = OracleColumnLimits::Violations(db);
            // The throw lands in the catch below, which also undoes earlier steps. A version 1
            // file with an oversized text loses the kVersion2 trigger again and stays at version
            // 1, ready for another try once the values are corrected.
            if (!violations.isEmpty())
                throw EDatabaseError(
                    QStringLiteral("O banco de dados '%1' não pode ser atualizado para a versão "
                                   "%2: há valores maiores do que as colunas declaram em %3. "
                                   "Corrija-os e abra-o de novo.")
                        .arg(path)
                        .arg(kVersion)
                        .arg(violations.join(QLatin1String(", "))));
            Exec(db, kLimitMessages);
            OracleColumnLimits::InstallAll(db);
        }
        if (version < 4) Exec(db, kVersion4);
        if (version < kAuditVersion) UpgradeToAudit(db);
        if (version < kRefreshAdviceVersion) RefreshAdvice::Install(db);
        if (version < kSearchIndexVersion) SearchIndexes::Install(db);
        // Written inside the transaction, so the new number and the new objects are stored
        // together or not at all.
        Exec(db, QStringLiteral("PRAGMA user_version = %1").arg(kVersion));
        Exec(db, "COMMIT");
    } catch (...) {
        // After some errors, such as a full disk, SQLite may have ended the transaction itself,
        // and ROLLBACK then fails too. The rethrow passes on the first error, the one that
        // explains the failure.
        SqliteApi::TryExec(db, "ROLLBACK");
        throw;
    }
}
