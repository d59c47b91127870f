/*
 * Brings a suite database's advice for message 11 up to date and adds its Spanish and English
 * texts. The script can run again on the same file: the update then matches nothing, the table is
 * kept and existing translations stay as they are.
 */
#include "RefreshAdvice.h"

#include "platform/db/sqlite/SqliteApi.h"

namespace {

// The update compares the full old text, line break included, so a message reworded in the
// database is left alone. The primary key on ID and IDIOMA is what makes the insert skip existing
// rows.
const char* const kAdvice = R"sql(
UPDATE "QUIRA.MENSAGEM_ERRO"
   SET MENSAGEM = 'O registro foi alterado ou excluído por outro usuário depois de lido.' || char(10) ||
                  'Pressione F5 (Atualiza) para ler a lista novamente e refaça a alteração.'
 WHERE ID = 11
   AND MENSAGEM = 'O registro foi alterado ou excluído por outro usuário depois de lido.' || char(10) ||
                  'Feche a tela e abra-a novamente para ver os dados atuais.';

-- What a message says in the other languages (2 Spanish, 3 English), by the message's ID.
CREATE TABLE IF NOT EXISTS "QUIRA.MENSAGEM_ERRO_IDIOMA" (
  ID       NUMBER(9) NOT NULL,
  IDIOMA   NUMBER(1) NOT NULL,
  MENSAGEM VARCHAR2(2000) NOT NULL,
  PRIMARY KEY (ID, IDIOMA)
);
INSERT OR IGNORE INTO "QUIRA.MENSAGEM_ERRO_IDIOMA" (ID, IDIOMA, MENSAGEM) VALUES
(11, 2, 'El registro fue modificado o eliminado por otro usuario después de leído.' || char(10) ||
        'Pulse F5 (Actualiza) para leer la lista de nuevo y rehaga la modificación.'),
(11, 3, 'The entry was changed or deleted by another user after it was read.' || char(10) ||
        'Press F5 (Refresh) to read the list again and make the change again.');
)sql";

} // namespace

namespace RefreshAdvice {

void Install(sqlite3* db) {
    SqliteApi::Exec(db, kAdvice);
}

} // namespace RefreshAdvice
