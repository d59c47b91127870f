#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

#include <memory>

class TDataSet;
class TQuery;

// Small database routines that the screens share. Each runs one statement through a
// short-lived query on the alias Data_Base and frees it on every path.
//
// Table, column and sequence names passed to BuscaValor, ProximaSequencia and
// ProximoCodigo are written into the statement as they are: they come from the code,
// never from what a user typed. Keep it so.

// The short-lived query a task runs its statement through: on the alias Data_Base, with
// the text given (empty when none).
std::unique_ptr<TQuery> NovaQuery(const QString& sql = {});

// Name of a company in capitals (a to z only; accented letters stay as stored); "<Todas>"
// for a code of 0 or less; empty when no company has the code.
QString NomeEmpresa(double codigoEmpresa);

// The current company's logo, or a null image when it has none or anything fails.
QImage LogotipoEmpresa();

// First column of the first row of "SELECT coluna FROM tabela WHERE chave = :1" (and the
// extra condition, when given); NULL when no row matches. The key is bound as text.
QVariant BuscaValor(const QString& tabela, const QString& coluna, const QString& chave,
                    const QString& condicao, const QVariant& valor);

// The session's current company, a 32-bit whole number held in a value.
QVariant EmpresaAtual();

// The session's suite user as the host named it; empty when it named none.
QString UsuarioAtual();

// Next value of a sequence; any failure becomes "Sequence <name> não existe!".
double ProximaSequencia(const QString& sequencia);

// Highest value of a column plus one (1 for an empty table); 0 when anything fails.
double ProximoCodigo(const QString& coluna, const QString& tabela);

// The server's clock.
QDateTime DataServidor();

// Whether the current row of the dataset differs from what was read: large objects by
// their modified mark; other fields by their text against the value before the edit in
// edit mode, or by being filled at all in insert mode.
bool RegistroAlterado(TDataSet* dataSet);

// The second value when the condition holds, else the third.
QVariant Iif(bool condicao, const QVariant& seVerdadeiro, const QVariant& seFalso);

// The session parameters the host handed over in quira.quira_session, as NAME=VALUE lines
// (each followed by a line break); the rows read are deleted.
QString ParametrosSessao();
