#pragma once

#include <QString>

struct sqlite3;

// quira.pkg_erro.mensagem_erro: the text shown to the user for an error text, from the
// message table (pattern found in the error text → message, possibly of several lines).
// Of two patterns found, one inside the other, the longer (more specific) one wins; an
// error that no pattern knows gets a general line followed by its own text. A message's
// "%s" is replaced by what the error text holds after the pattern on the same line.
class TErrorMessages {
public:
    static QString ForUser(sqlite3* db, const QString& error);
    // quira.pkg_erro.mensagem_erro_idioma: the same, each message in the language given
    // (2 Spanish, 3 English) when the table of translations has it.
    static QString ForUser(sqlite3* db, const QString& error, int language);
    static QString GeneralLine();
};
