// quira-db: creates, seeds and queries a suite database: an embedded file or the suite's
// objects on a PostgreSQL server.
#include "ResultWriter.h"
#include "SqlPlusSplitter.h"
#include "audit/AuditChain.h"
#include "platform/base/Exception.h"
#include "platform/db/sql/SqlLexer.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "register/HistoricoImport.h"
#include "register/HistoricoStatements.h"
#include "server/QuiraEngine.h"
#include "server/RegisterGenerator.h"
#include "server/RolePassword.h"
#include "server/ServerClock.h"
#include "server/SuiteDatabase.h"
#include "server/SuiteSchema.h"
#include "server/SuiteTarget.h"
#include "server/postgres/PgSuiteSchema.h"
#include "transfer/RowExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <libpq-fe.h>
#include <optional>
#include <string>

namespace {

// Written to standard output for help and to standard error after a mistake. The options and their
// limits are checked by hand in ParseArguments, so a change in one place needs the same change in
// the other.
const char* const kUsage = R"(Uso:
  quira-db create CAMINHO [--demo] [--entries N] [--role-password-stdin]
                          [--clock-offset DESLOCAMENTO]
  quira-db sql CAMINHO [--tsv] [--company N] [--no-insert V] [--no-update V] [--no-delete V]
                       [--clock-offset DESLOCAMENTO]
  quira-db set-role-password CAMINHO [--role-password-stdin]
  quira-db add-login SERVIDOR NOME
  quira-db export-historico CAMINHO ARQUIVO.csv|ARQUIVO.xlsx [--idioma N]
  quira-db import-historico CAMINHO ARQUIVO.csv|ARQUIVO.xlsx [--idioma N]
  quira-db verify-audit CAMINHO

CAMINHO é um arquivo do banco embutido ou uma cadeia de conexão do PostgreSQL
(postgresql://usuario@servidor:porta/banco ou "host=... dbname=..."), sem a senha: ela vem
de PGPASSWORD ou de ~/.pgpass.

create   cria o banco de dados da suíte em CAMINHO; --demo o preenche com dados de
         demonstração. Um arquivo que já existe (sem --demo nem --entries) é atualizado para
         esta versão, sem tocar nos dados. Num servidor, cria os objetos da suíte no banco indicado
         ou os atualiza para esta versão, sem tocar nos dados (pede um superusuário); --demo
         preenche um cadastro vazio. A senha da atribuição QUIRA_USER vem da variável de
         ambiente QUIRA_ROLE_PASSWORD ou, com --role-password-stdin, da primeira linha da
         entrada padrão; sem ela a atribuição fica sem senha e SET ROLE é recusado.
         --entries N      acrescenta N históricos gerados (códigos únicos, descrições de
                          tamanhos variados, tipos, indicadores e alguns históricos de
                          estorno), para experimentar as telas com muitos registros; os
                          mesmos N geram sempre os mesmos históricos (num servidor, por
                          COPY, depois dos que já estão lá)
sql      executa os comandos Oracle da entrada padrão, separados como no SQL*Plus: um ';' no
         fim da linha encerra o comando; um bloco que começa com BEGIN ou DECLARE termina
         numa linha só com '/'. Cada comando é confirmado ao terminar bem. Um erro vai para a
         saída de erros e os comandos seguintes ainda são executados; o código de saída é 1
         quando algum comando falhou.
         --tsv            resultados em linhas separadas por tabulação, com uma linha de
                          cabeçalho; NULL é um campo vazio
         --company N      empresa corrente da sessão (QUIRA.PKG_QUIRA.GET_EMPRESA)
         --no-insert V    restrições da sessão (get_NO_INSERT, get_NO_UPDATE, get_NO_DELETE):
         --no-update V    um número, ou null
         --no-delete V
--clock-offset DESLOCAMENTO
         põe o relógio do servidor (SYSDATE) tantos segundos à frente (ou atrás, com sinal
         negativo) do relógio da máquina; aceita os sufixos s, m, h e d (ex.: 3h, -90m)
         e até 5 anos para mais ou para menos.
         Fica gravado no banco de dados e vale para todas as conexões.
export-historico
         grava a lista do cadastro de históricos como a tela a abre (Código e Descrição)
         numa planilha: .xlsx (números como números, linha de títulos em negrito e fixa) ou
         .csv (UTF-8 com BOM, separado por ';', valores como a tela os mostra). O arquivo só
         aparece completo; um que já existia é substituído.
         --idioma N       títulos das colunas e mensagens em 1 (português, o padrão),
                          2 (espanhol) ou 3 (inglês), como as telas do usuário
import-historico
         lê históricos de uma planilha (.xlsx, ou .csv separado por ';' ou ',' em UTF-8 ou
         Windows-1252) cuja linha de títulos nomeia as colunas Código, Descrição e, se
         quiser, Tipo, Permite Partida Simples, Histórico Estorno e ECD; confere cada linha e
         mostra o resultado. Só grava quando todas estão certas, todas numa transação; com
         qualquer linha errada nada é gravado e o código de saída é 1.
add-login
         cria no servidor o login NOME de uma estação de trabalho (ou dá uma nova senha a um
         login que já existe): membro da atribuição QUIRA_USER sem herdar os seus direitos,
         de modo que só SET ROLE com a senha da atribuição abre os livros. A senha do login
         vem da primeira linha da entrada padrão. Pede um superusuário.
verify-audit
         confere o histórico de alterações do cadastro de históricos: recalcula o hash de
         cada registro a partir do seu conteúdo e do hash do registro anterior. Escreve
         "íntegro" com o número de registros, ou o primeiro registro que não confere
         (alterado, excluído ou fora da corrente), e então termina com o código 1.
)";

// One buffered stream for the whole program. Its text may wait in the buffer until a flush or the
// end of the program, so code that then writes to Err flushes this one first when the order
// matters.
QTextStream& Out() {
    static QTextStream s(stdout);
    return s;
}

// Buffered apart from Out, so the two keep their order on a terminal only through explicit
// flushes.
QTextStream& Err() {
    static QTextStream s(stderr);
    return s;
}

// Returns the exit code 2 for the caller to pass on. An empty problem prints the usage alone, as
// when the program is run without arguments.
int Usage(const QString& problem) {
    if (!problem.isEmpty()) Err() << "quira-db: " << problem << '\n';
    Err() << kUsage;
    Err().flush();
    return 2;
}

// The optional values tell an option that was not given from one given as null: --company null
// sets the company to NULL, while no --company leaves the session as it is. An entries of 0 means
// none were asked for. The restrictions are in the order insert, update, delete.
struct TOptions {
    QString command;
    QString path;
    bool demo = false;
    qint64 entries = 0;
    bool tsv = false;
    bool passwordFromStdin = false;
    std::optional<double> clockOffset;
    std::optional<QString> company;
    std::optional<QString> restriction[3];
    QString login;
    QString file;
    int language = 1; // of the spreadsheets' titles and the import's verdicts
};

// One number and at most one unit, giving seconds: "-90m" is -90 * 60 = -5400, "3h" is 10800 and
// "+10" is 10. A decimal comma or a compound such as "1h30m" gives no value. The range is not
// checked here.
std::optional<double> ParseOffset(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^([+-]?\\d+(?:\\.\\d+)?)([smhd]?)$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const double factor = m.captured(2) == QLatin1String("m")   ? 60
                          : m.captured(2) == QLatin1String("h") ? 3600
                          : m.captured(2) == QLatin1String("d") ? 86400
                                                                : 1;
    return m.captured(1).toDouble() * factor;
}

// Returns the problem as text, or an empty text when the arguments are good; after a problem o may
// be partly filled and is not to be used. An option is accepted just for the commands it belongs
// to and is otherwise reported as unknown. The command's own name is checked later, in main.
QString ParseArguments(const QStringList& args, TOptions& o) {
    if (args.size() < 2) return QStringLiteral("faltam o comando e o caminho");
    o.command = args[0];
    o.path = args[1];
    // Anyone on the machine can read a program's arguments.
    if (SuiteTarget::HasPassword(o.path))
        return QStringLiteral("a senha do servidor não vai na linha de comando; use PGPASSWORD "
                              "ou ~/.pgpass");
    // Arguments 0 and 1 were the command and the path.
    for (int i = 2; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the next argument and moves i past it, so the loop does not read a value as an
        // option. A leading minus is accepted, since --clock-offset -90m needs it. Gives nothing
        // when the arguments have run out.
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        // The name counts just as the third argument; one that starts with a minus falls through
        // to the options.
        if (o.command == QLatin1String("add-login") && i == 2 && !a.startsWith(u'-')) {
            o.login = a;
        } else if ((o.command == QLatin1String("export-historico") ||
                    o.command == QLatin1String("import-historico")) &&
                   i == 2) {
            // The third argument is the file whatever it looks like, so --idioma has to come after
            // it.
            o.file = a;
        } else if (a == QLatin1String("--idioma") &&
                   (o.command == QLatin1String("export-historico") ||
                    o.command == QLatin1String("import-historico"))) {
            const auto v = value();
            bool ok = false;
            // A missing value and a text that is no number both leave ok false, so one test below
            // covers them and a number out of range.
            o.language = v ? v->toInt(&ok) : 0;
            if (!ok || o.language < 1 || o.language > 3)
                return QStringLiteral("--idioma pede 1 (português), 2 (espanhol) ou 3 (inglês)");
        } else if (a == QLatin1String("--demo") && o.command == QLatin1String("create")) {
            o.demo = true;
        } else if (a == QLatin1String("--entries") && o.command == QLatin1String("create")) {
            const auto v = value();
            bool ok = false;
            o.entries = v ? v->toLongLong(&ok) : 0;
            // Zero is refused, which keeps 0 free to mean that the option was not given.
            if (!ok || o.entries < 1 || o.entries > TRegisterGenerator::kMaxEntries)
                return QStringLiteral("--entries pede um número de 1 a %1")
                    .arg(TRegisterGenerator::kMaxEntries);
        } else if (a == QLatin1String("--tsv") && o.command == QLatin1String("sql")) {
            o.tsv = true;
        } else if (a == QLatin1String("--role-password-stdin") &&
                   o.command != QLatin1String("sql") && o.command != QLatin1String("add-login")) {
            // Not for sql, whose standard input carries the statements, nor for add-login, which
            // reads its password from there without being told.
            o.passwordFromStdin = true;
        } else if (a == QLatin1String("--clock-offset") &&
                   (o.command == QLatin1String("create") || o.command == QLatin1String("sql"))) {
            const auto v = value();
            // A missing value and a malformed one both end as an empty optional and get the same
            // message.
            o.clockOffset = v ? ParseOffset(*v) : std::nullopt;
            if (!o.clockOffset) return QStringLiteral("deslocamento de relógio inválido");
        } else if (a == QLatin1String("--company") && o.command == QLatin1String("sql")) {
            o.company = value();
            if (!o.company) return QStringLiteral("--company sem valor");
        } else if (o.command == QLatin1String("sql") &&
                   (a == QLatin1String("--no-insert") || a == QLatin1String("--no-update") ||
                    a == QLatin1String("--no-delete"))) {
            // The index follows the parameter order of SET_RESTRICOES, to which SetSession passes
            // the array as it stands.
            const int k = a == QLatin1String("--no-insert")   ? 0
                          : a == QLatin1String("--no-update") ? 1
                                                              : 2;
            o.restriction[k] = value();
            if (!o.restriction[k]) return QStringLiteral("%1 sem valor").arg(a);
        } else {
            return QStringLiteral("opção desconhecida: %1").arg(a);
        }
    }
    // Tested after the loop, which does not run at all when the command is followed by just a
    // path.
    if (o.command == QLatin1String("add-login") && o.login.isEmpty())
        return QStringLiteral("add-login pede o nome do login");
    if ((o.command == QLatin1String("export-historico") ||
         o.command == QLatin1String("import-historico")) &&
        o.file.isEmpty())
        return QStringLiteral("%1 pede o arquivo").arg(o.command);
    return {};
}

// The role password: never from the command line, where other users could read it.
QString RolePassword(bool fromStdin) {
    if (fromStdin) {
        // The stream reads ahead into its own buffer, so what follows the first line may be lost
        // to later readers of standard input. The line comes without its line end, and an empty
        // input gives an empty password.
        QTextStream in(stdin);
        return in.readLine();
    }
    // An unset variable gives an empty text, which the callers treat as no password.
    return qEnvironmentVariable("QUIRA_ROLE_PASSWORD");
}

// A parameter value for the session routines: a number, or NULL.
QVariant NumberOrNull(const QString& text, bool* ok) {
    *ok = true;
    // An invalid QVariant stands for NULL, and ok stays true because null is a legal answer.
    if (text.trimmed().compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) return {};
    // A decimal comma is taken as a point: "1,5" gives 1.5, while "1.234,5" becomes "1.234.5" and
    // is refused.
    const double d = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(ok);
    // NaN would reach the engine as NULL on one and as a number on the other.
    if (!std::isfinite(d)) *ok = false;
    // A value comes back even when ok is false, so a caller has to look at ok before using it.
    return d;
}

// Skips the tokens that count as trivia and returns the first other one in capitals, so "select 1"
// gives SELECT. A text with nothing else in it gives an empty word, which RunStatement handles as
// a statement without rows.
QString FirstWord(const QString& sql) {
    for (const auto& t : TokenizeSql(sql))
        if (!t.IsTrivia()) return t.text.toUpper();
    return {};
}

// Turns the cell in column c of the current row into text and sets numeric for the two number
// types, so the writer can tell the number 12 from the text "12".
QString CellText(const IDriverStatement& s, int c, bool* numeric) {
    *numeric = false;
    switch (s.CellType(c)) {
    case TCellType::Null:
        // NULL becomes an empty text and is not marked as a number.
        return {};
    case TCellType::Integer:
        *numeric = true;
        return QString::number(s.CellInteger(c));
    case TCellType::Float:
        *numeric = true;
        // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 prints as 0.3,
        // not 0.30000000000000004.
        return QString::number(s.CellFloat(c), 'g', 15);
    case TCellType::Text: {
        // The length comes with the bytes, so a text is not cut at a zero byte.
        const auto b = s.CellBytes(c);
        return QString::fromUtf8(b.data(), qsizetype(b.size()));
    }
    case TCellType::Blob:
        // Shows the size in place of the content, which may not be printable.
        return QStringLiteral("(BLOB de %1 bytes)").arg(s.CellBytes(c).size());
    }
    return {};
}

// Chooses the message by the statement's first word, which has to be in capitals as FirstWord
// gives it. The row count appears for the three statements that change rows; words not named here
// get the general message.
QString Feedback(const QString& word, int rows) {
    if (word == QLatin1String("INSERT")) return QStringLiteral("%1 linha(s) criada(s).").arg(rows);
    if (word == QLatin1String("UPDATE"))
        return QStringLiteral("%1 linha(s) atualizada(s).").arg(rows);
    if (word == QLatin1String("DELETE"))
        return QStringLiteral("%1 linha(s) excluída(s).").arg(rows);
    if (word == QLatin1String("BEGIN") || word == QLatin1String("CALL"))
        return QStringLiteral("Procedimento PL/SQL concluído com sucesso.");
    if (word == QLatin1String("SET")) return QStringLiteral("Atribuição definida.");
    return QStringLiteral("Comando concluído.");
}

// The first word decides the path: COMMIT and ROLLBACK are dealt with here, SELECT and WITH print
// rows, and the rest reports what it did. An Exception is left to the caller, which knows the
// script line to name.
void RunStatement(IDriverConnection& conn, const QString& sql, bool tsv) {
    const QString word = FirstWord(sql);
    if (word == QLatin1String("COMMIT") || word == QLatin1String("ROLLBACK")) {
        // Every statement is committed as it ends: there is nothing pending.
        if (conn.InTransaction()) {
            if (word == QLatin1String("COMMIT"))
                conn.Commit();
            else
                conn.Rollback();
        }
        if (!tsv)
            Out() << (word == QLatin1String("COMMIT") ? "Commit concluído.\n"
                                                      : "Rollback concluído.\n");
        // Returns before Prepare, so neither word reaches the engine as a statement of its own.
        return;
    }
    auto stmt = conn.Prepare(sql);
    stmt->Execute();
    const bool query = word == QLatin1String("SELECT") || word == QLatin1String("WITH");
    if (!query) {
        // With --tsv nothing is said, so the output holds query results and no messages.
        if (!tsv) Out() << Feedback(word, stmt->RowsAffected()) << "\n\n";
        return;
    }
    TResultWriter writer(Out(), tsv);
    QStringList columns;
    for (int c = 0; c < stmt->ColumnCount(); ++c)
        columns << stmt->ColumnName(c);
    writer.Begin(columns);
    // Execute already stands on the first row when there is one, so HasRow is asked first and Next
    // moves on from there. Starting with Next would lose the first row.
    for (bool more = stmt->HasRow(); more; more = stmt->Next()) {
        QStringList values;
        std::vector<bool> numeric;
        for (int c = 0; c < stmt->ColumnCount(); ++c) {
            bool n = false;
            values << CellText(*stmt, c, &n);
            // Kept in step with values, one flag for each column, as Row takes the two side by
            // side.
            numeric.push_back(n);
        }
        writer.Row(values, numeric);
    }
    const int rows = writer.End();
    // A blank line ends each result with --tsv, so a reader can tell where the next header begins;
    // the row count is left out.
    if (tsv)
        Out() << '\n';
    else if (rows == 0)
        Out() << "\nnenhuma linha selecionada\n\n";
    else
        Out() << '\n' << rows << " linha(s) selecionada(s).\n\n";
}

// Sets the session's company and restrictions through the suite's own package before the first
// statement runs. A value that is no number throws, and main then ends the program with code 2
// before any statement of the script.
void SetSession(IDriverConnection& conn, const TOptions& o) {
    auto call = [&](const QString& sql, const QVariantList& values) {
        auto s = conn.Prepare(sql);
        // Parameters count from 1 and the list from 0, so values[0] goes to ?1.
        for (int i = 0; i < values.size(); ++i)
            s->Bind(i + 1, values[i]);
        s->Execute();
    };
    bool ok = true;
    if (o.company) {
        const QVariant v = NumberOrNull(*o.company, &ok);
        if (!ok) throw Exception(QStringLiteral("empresa inválida: %1").arg(*o.company));
        call(QStringLiteral("BEGIN QUIRA.PKG_QUIRA.SET_EMPRESA(?1); END;"), {v});
    }
    // The routine takes the three restrictions together, so giving one sets them all: --no-update
    // 1 alone passes NULL, 1, NULL.
    if (o.restriction[0] || o.restriction[1] || o.restriction[2]) {
        QVariantList values;
        for (const auto& r : o.restriction) {
            values << (r ? NumberOrNull(*r, &ok) : QVariant());
            // ok is true when the loop starts and can turn false just through NumberOrNull, which
            // runs when r holds a value; reading *r in the message is therefore sound.
            if (!ok) throw Exception(QStringLiteral("restrição inválida: %1").arg(*r));
        }
        call(QStringLiteral("BEGIN QUIRA.PKG_QUIRA.SET_RESTRICOES(?1, ?2, ?3); END;"), values);
    }
}

// A warning and not an error: both callers still end with code 0, since the database is usable
// apart from SET ROLE.
void WarnNoPassword() {
    Err() << "Aviso: a atribuição QUIRA_USER ficou sem senha; SET ROLE será recusado até que "
             "uma seja definida (QUIRA_ROLE_PASSWORD ou --role-password-stdin).\n";
}

// Takes the generating step as a function because the engines need different connection handles,
// and times that step alone. The milliseconds become seconds with one decimal: 2345 is shown as
// 2.3.
void ReportGenerated(qint64 entries, const std::function<TRegisterGenerator::TResult()>& add) {
    QElapsedTimer timer;
    timer.start();
    const TRegisterGenerator::TResult r = add();
    Out() << QStringLiteral("%1 históricos gerados (códigos %2 a %3, %4 com histórico de "
                            "estorno) em %5 s.\n")
                 .arg(entries)
                 .arg(r.firstCode)
                 .arg(r.lastCode)
                 .arg(r.reversals)
                 .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1);
}

// On a server the objects are created, or brought up to this version, in the database the
// connection string names; what is there already stays.
int CreateOnServer(const TOptions& o, const QString& password) {
    // True as the second argument lets this call create or update the suite's objects;
    // set-role-password and add-login pass false and expect them to be there.
    const PgApi::TConnHandle conn = SuiteTarget::OpenServer(o.path, true, o.demo);
    if (!password.isEmpty())
        TPgSuiteSchema::SetRolePassword(conn.get(), QStringLiteral("QUIRA_USER"), password);
    // The range was already checked in Create, before the server was touched.
    if (o.clockOffset) TPgSuiteSchema::SetClockOffset(conn.get(), *o.clockOffset);
    if (o.entries > 0)
        ReportGenerated(o.entries, [&] { return TRegisterGenerator::Add(conn.get(), o.entries); });
    Out() << "Objetos da suíte prontos em " << SuiteTarget::Display(o.path)
          << (o.demo ? " (com dados de demonstração num cadastro que estava vazio).\n" : ".\n");
    if (password.isEmpty()) WarnNoPassword();
    return 0;
}

// Takes one of three ways: a server, an existing file to bring up to date, or a new file to
// create.
int Create(const TOptions& o) {
    // Refused before the file exists: a failed create leaves nothing behind.
    if (o.clockOffset) ServerClock::CheckOffset(*o.clockOffset);
    const QString password = RolePassword(o.passwordFromStdin);
    if (SuiteTarget::IsPostgres(o.path)) return CreateOnServer(o, password);
    // An existing file is brought up to this version, as the server's objects are; its
    // rows stay as they are.
    if (QFileInfo::exists(o.path) && !o.demo && o.entries == 0) {
        // True when the file was changed, false when it already had this version; the two cases
        // get different messages below.
        const bool upgraded = TSuiteDatabase::Upgrade(o.path);
        // The file is opened again just when there is something to set, so a plain update ends
        // with Upgrade.
        if (!password.isEmpty() || o.clockOffset) {
            auto conn =
                TSqliteConnection::Take(TSuiteDatabase::Open(o.path), QStringLiteral("ORACLE"));
            if (!password.isEmpty())
                TRolePassword::Set(conn->Db(), QStringLiteral("QUIRA_USER"), password);
            if (o.clockOffset) ServerClock::SetOffset(conn->Db(), *o.clockOffset);
        }
        const QString text = upgraded ? QStringLiteral("Banco de dados %1 atualizado para a "
                                                       "versão %2 do esquema da suíte.\n")
                                      : QStringLiteral("O banco de dados %1 já está na versão %2 "
                                                       "do esquema da suíte.\n");
        Out() << text.arg(o.path).arg(TSuiteSchema::kVersion);
        return 0;
    }
    sqlite3* db = TSuiteDatabase::Create(o.path, o.demo, password);
    // The connection takes over db from here on. The raw pointer stays usable below while conn
    // lives and is not closed separately.
    auto conn = TSqliteConnection::Take(db, QStringLiteral("ORACLE"));
    try {
        if (o.clockOffset) ServerClock::SetOffset(db, *o.clockOffset);
        if (o.entries > 0)
            ReportGenerated(o.entries, [&] { return TRegisterGenerator::Add(db, o.entries); });
    } catch (...) {
        // A database left half made would pass for a finished one.
        conn.reset();
        // SQLite names its companion files after the database, so each suffix is added to the
        // path. One left behind could be applied to a new database made later under the same name.
        // The connection is closed first, so nothing holds the files while they are removed.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(o.path + QLatin1String(suffix));
        // Passed on so that main prints the message and ends with code 2.
        throw;
    }
    Out() << "Banco de dados criado em " << o.path
          << (o.demo ? " com dados de demonstração.\n" : ".\n");
    if (password.isEmpty()) WarnNoPassword();
    return 0;
}

int SetRolePassword(const TOptions& o) {
    const QString password = RolePassword(o.passwordFromStdin);
    // Asked before anything is opened, so a forgotten password changes nothing.
    if (password.isEmpty())
        return Usage(
            QStringLiteral("senha não informada (QUIRA_ROLE_PASSWORD ou --role-password-stdin)"));
    // Each engine keeps the role's password in its own way, so the path decides which of the two
    // setters runs.
    if (SuiteTarget::IsPostgres(o.path)) {
        const PgApi::TConnHandle conn = SuiteTarget::OpenServer(o.path, false, false);
        TPgSuiteSchema::SetRolePassword(conn.get(), QStringLiteral("QUIRA_USER"), password);
    } else {
        auto conn = TSqliteConnection::Take(TSuiteDatabase::Open(o.path), QStringLiteral("ORACLE"));
        TRolePassword::Set(conn->Db(), QStringLiteral("QUIRA_USER"), password);
    }
    Out() << "Senha da atribuição QUIRA_USER definida.\n";
    return 0;
}

int AddLogin(const TOptions& o) {
    if (!SuiteTarget::IsPostgres(o.path))
        return Usage(QStringLiteral("add-login vale para um servidor PostgreSQL"));
    // Read from standard input and not from QUIRA_ROLE_PASSWORD, which holds the role's password
    // and not the login's.
    const QString password = RolePassword(true);
    if (password.isEmpty())
        return Usage(QStringLiteral("senha do login não informada (primeira linha da entrada "
                                    "padrão)"));
    const PgApi::TConnHandle conn = SuiteTarget::OpenServer(o.path, false, false);
    TPgSuiteSchema::AddLogin(conn.get(), o.login, password);
    Out() << "Login " << o.login << " pronto em " << SuiteTarget::Display(o.path)
          << ": membro de QUIRA_USER, sem herdar os seus direitos.\n";
    return 0;
}

// Opens a file or a server alike, with statements in the Oracle dialect. It relies on main having
// called QuiraEngine::Register, which makes the engine known under this name.
std::unique_ptr<IDriverConnection> ConnectOracle(const TOptions& o) {
    return DriverRegistry::Connect(QStringLiteral("QUIRA"), o.path, QStringLiteral("ORACLE"));
}

int ExportHistorico(const TOptions& o) {
    std::unique_ptr<IDriverConnection> conn = ConnectOracle(o);
    // Joined from the same statement lines as the register's list, so a change there reaches the
    // export too. rows is declared after conn and is therefore released before it.
    auto rows = conn->Prepare(HistoricoStatements::Browse().join(QLatin1Char('\n')));
    rows->Execute();
    const qint64 written = ExportRows(*rows, HistoricoStatements::ListColumns(o.language), o.file);
    Out() << THistoricoImport::Texto("Exportados", o.language).arg(written).arg(o.file) << '\n';
    return 0;
}

int ImportHistorico(const TOptions& o) {
    // The spreadsheet is read before connecting, so a file that cannot be read fails without a
    // connection being opened.
    const TReadTable table = ReadTable(o.file);
    std::unique_ptr<IDriverConnection> conn = ConnectOracle(o);
    THistoricoImport import(*conn, table, o.language);
    // The verdicts are printed for good and bad lines alike before the count is looked at, so one
    // run shows all there is to correct.
    for (const THistoricoImport::TLine& l : import.Lines())
        Out() << import.Verdict(l) << '\n';
    // This return comes before Store, the step that writes, and so a single bad line keeps the
    // whole file out.
    if (import.BadLines() > 0) {
        Out() << THistoricoImport::Texto("ComErro", o.language)
                     .arg(import.BadLines())
                     .arg(import.Lines().size())
              << '\n';
        return 1;
    }
    // Store writes the entries and gives the count for the message.
    Out() << THistoricoImport::Texto("Importados", o.language).arg(import.Store()) << '\n';
    return 0;
}

int VerifyAudit(const TOptions& o) {
    std::unique_ptr<IDriverConnection> conn =
        DriverRegistry::Connect(QStringLiteral("QUIRA"), o.path, QStringLiteral("ORACLE"));
    // The verdict is the command's result, either way.
    const TAuditVerdict verdict = AuditChain::Verify(*conn);
    Out() << verdict.Text() << '\n';
    // Code 1 says the chain did not hold; a failure to connect or read throws and gives 2, so a
    // script can tell the two apart.
    return verdict.Intact() ? 0 : 1;
}

// Reads standard input line by line, hands each line to the splitter and runs whatever statements
// that completes. The clock and the session are set first, so the first statement already sees
// them.
int Sql(const TOptions& o) {
    std::unique_ptr<IDriverConnection> conn = ConnectOracle(o);
    if (o.clockOffset) {
        // The native handle is a PGconn on a server and a sqlite3 on a file, so the cast has to
        // follow the same test that tells the paths apart.
        if (SuiteTarget::IsPostgres(o.path))
            TPgSuiteSchema::SetClockOffset(static_cast<PGconn*>(conn->NativeHandle()),
                                           *o.clockOffset);
        else
            ServerClock::SetOffset(static_cast<sqlite3*>(conn->NativeHandle()), *o.clockOffset);
    }
    SetSession(*conn, o);
    TSqlPlusSplitter splitter;
    bool failed = false;
    // A line may complete no statement, one or several. An Exception from one is reported and
    // remembered, and the loop goes on with the next.
    auto run = [&](const std::vector<TScriptStatement>& statements) {
        for (const TScriptStatement& s : statements) {
            try {
                RunStatement(*conn, s.text, o.tsv);
            } catch (const Exception& e) {
                failed = true;
                // Sends out the results printed so far, so the error message appears after them
                // and not before.
                Out().flush();
                Err() << "Erro no comando da linha " << s.line << ": " << e.Message() << '\n';
                Err().flush();
            }
        }
    };
    // EXIT and QUIT between statements end the session at once, as in SQL*Plus.
    static const QRegularExpression exitLine(QStringLiteral("^\\s*(EXIT|QUIT)\\s*;?\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
    std::string line;
    bool exit = false;
    while (!exit && std::getline(std::cin, line)) {
        const QString text = QString::fromUtf8(line.data(), qsizetype(line.size()));
        // Counts just when no statement is half read: inside a PL/SQL block a line with EXIT;
        // leaves a loop and belongs to the block.
        if (!splitter.Pending() && exitLine.match(text).hasMatch())
            exit = true;
        else
            run(splitter.AddLine(text));
    }
    // Runs what the splitter still holds when the input ends without a terminator. After EXIT
    // nothing was pending.
    run(splitter.Finish());
    Out().flush();
    return failed ? 1 : 0;
}

} // namespace

// The exit code is 0 for success, 1 when a command ran but its result is negative (a failed
// statement, a bad import line, a broken audit chain) and 2 for wrong usage or an error that
// stopped the command.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QuiraEngine::Register();
    // Drops the program's own name, so args[0] is the command.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return Usage({});
    // Answered before ParseArguments, which would refuse a single argument for lack of a path.
    if (args[0] == QLatin1String("help") || args[0] == QLatin1String("--help")) {
        Out() << kUsage;
        return 0;
    }
    TOptions o;
    const QString problem = ParseArguments(args, o);
    if (!problem.isEmpty()) return Usage(problem);
    try {
        if (o.command == QLatin1String("create")) return Create(o);
        if (o.command == QLatin1String("sql")) return Sql(o);
        if (o.command == QLatin1String("set-role-password")) return SetRolePassword(o);
        if (o.command == QLatin1String("add-login")) return AddLogin(o);
        if (o.command == QLatin1String("export-historico")) return ExportHistorico(o);
        if (o.command == QLatin1String("import-historico")) return ImportHistorico(o);
        if (o.command == QLatin1String("verify-audit")) return VerifyAudit(o);
        // Reached when no command matched, after the arguments themselves were found good.
        return Usage(QStringLiteral("comando desconhecido: %1").arg(o.command));
    } catch (const Exception& e) {
        // Results already produced go out before the error message.
        Out().flush();
        Err() << "quira-db: " << e.Message() << '\n';
        return 2;
    }
}
