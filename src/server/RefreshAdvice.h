#pragma once

struct sqlite3;

// The refusal of a row that another user changed or deleted after it was read: the message
// table's text says to read the list again with F5 (Atualiza), which keeps the screen, its
// filter and its search, instead of closing the screen. A text the administrator changed
// stays as it is. The message table gets its texts in the other languages
// ("QUIRA.MENSAGEM_ERRO_IDIOMA", read by QUIRA.PKG_ERRO.MENSAGEM_ERRO_IDIOMA). The server's
// objects get the same step (postgres/RefreshAdvice.sql).
namespace RefreshAdvice {

void Install(sqlite3* db);

} // namespace RefreshAdvice
