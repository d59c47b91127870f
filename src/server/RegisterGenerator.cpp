/*
 * Fills the QUIRA_FIS.HISTORICO register with generated entries, either in a SQLite file or on a
 * PostgreSQL server. Both Add overloads check the count, then open a transaction and plan the key
 * and code ranges from the sequence and the highest values found there. Rows then builds the
 * entries one by one and hands each to a callback, which is the only part that differs by
 * database: bound parameters for one, COPY text for the other. The sequence is moved last, once
 * the rows are in.
 */
#include "RegisterGenerator.h"

#include "platform/db/EDatabaseError.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "platform/db/sqlite/SqliteStmt.h"
#include "platform/db/sqlite/oracle/OracleFunctions.h"
#include "server/postgres/PgServerApi.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <string>

namespace {

// An action's index is drawn in Rows, not in Descricao, because it also decides the reversal link.
// Inserting a text before "ESTORNO DE" means moving kEstorno too, and a change of length or order
// changes the rows a given count yields.
const char* const kAcoes[] = {
    "PAGAMENTO DE",   "RECEBIMENTO DE",  "ESTORNO DE",         "TRANSFERÊNCIA DE",
    "APROPRIAÇÃO DE", "PROVISÃO DE",     "DEVOLUÇÃO DE",       "COMPRA DE",
    "VENDA DE",       "RECOLHIMENTO DE", "ADIANTAMENTO DE",    "BAIXA DE",
    "AJUSTE DE",      "COMPENSAÇÃO DE",  "RECLASSIFICAÇÃO DE", "ACERTO DE"};
constexpr int kEstorno = 2; // position of the reversal action above

const char* const kObjetos[] = {"FORNECEDORES",
                                "CLIENTES",
                                "SALÁRIOS",
                                "FÉRIAS",
                                "13º SALÁRIO",
                                "ALUGUEL",
                                "ENERGIA ELÉTRICA",
                                "ÁGUA E ESGOTO",
                                "TELEFONE",
                                "ICMS",
                                "PIS",
                                "COFINS",
                                "ISS",
                                "IRRF",
                                "INSS",
                                "FGTS",
                                "MERCADORIAS",
                                "IMOBILIZADO",
                                "EMPRÉSTIMO BANCÁRIO",
                                "JUROS",
                                "TARIFAS BANCÁRIAS",
                                "SEGUROS",
                                "FRETES",
                                "COMISSÕES",
                                "HONORÁRIOS",
                                "MATERIAL DE CONSUMO",
                                "APLICAÇÃO FINANCEIRA",
                                "CAPITAL SOCIAL",
                                "LUCROS",
                                "PRÓ-LABORE",
                                "DUPLICATAS",
                                "CHEQUES"};

const char* const kComplementos[] = {"À VISTA",
                                     "A PRAZO",
                                     "DO MÊS",
                                     "EM ATRASO",
                                     "CONFORME CONTRATO",
                                     "REF. NOTA FISCAL",
                                     "DA MATRIZ",
                                     "DA FILIAL",
                                     "EM CONTA CORRENTE",
                                     "POR CONTA DE TERCEIROS",
                                     "COM DESCONTO",
                                     "COM JUROS E MULTA",
                                     "SOBRE VENDAS",
                                     "SOBRE SERVIÇOS",
                                     "DO EXERCÍCIO ANTERIOR"};

// Takes the array by reference, so a plain pointer does not compile instead of giving a wrong
// count.
template <class T, size_t N> constexpr int Count(const T (&)[N]) {
    return int(N);
}

// A small, fast generator with a fixed seed: the same count always gives the same rows.
class TRandom {
public:
    // The SplitMix64 step: the state advances by an odd constant and is then mixed. Unsigned
    // arithmetic wraps by definition, so the sequence is the same on every platform.
    quint64 Next() {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1; n must be positive, since zero would divide by zero.
    int Below(int n) { return int(Next() % quint64(n)); }

private:
    quint64 state_ = 0x51554952414442ull;
};

// The column holds 100 bytes: a longer text is cut at the last blank that fits.
constexpr size_t kDescricaoBytes = 100;

// Sizes are in bytes, and an accented letter takes two in UTF-8. The longest instalment text has
// 105 bytes and ends in "PARCELA 24/24"; its last blank within reach is at index 99, so 99 bytes
// stay.
void CutToColumn(std::string& text) {
    if (text.size() <= kDescricaoBytes) return;
    // The search starts at index 100, one past the last byte kept: a blank exactly there leaves a
    // full 100 bytes.
    const size_t blank = text.rfind(' ', kDescricaoBytes);
    text.resize(blank == std::string::npos || blank == 0 ? kDescricaoBytes : blank);
}

// Short names, the common "action object complement" and long texts up to the column's size;
// a number in most of them, as in registers kept for years.
void Descricao(TRandom& random, int acao, std::string& text) {
    text.clear();
    // The draw works as a percentage: 0 to 14 short, 15 to 69 common, 70 to 94 with an instalment,
    // 95 to 99 filled up to the column. Each draw moves the generator on, so adding or reordering
    // one changes every later row.
    const int shape = random.Below(100);
    if (shape >= 15 || random.Below(2) == 0) {
        text += kAcoes[acao];
        text += ' ';
    }
    text += kObjetos[random.Below(Count(kObjetos))];
    if (shape < 15) return;
    text += ' ';
    text += kComplementos[random.Below(Count(kComplementos))];
    if (shape < 70) {
        // Two in three of the common texts get a number, from 1 to 99999.
        if (random.Below(3) > 0) text += " Nº " + std::to_string(1 + random.Below(99999));
        return;
    }
    text += " - ";
    text += kComplementos[random.Below(Count(kComplementos))];
    // Between 2 and 24 instalments, and the current one never exceeds the total, as in "PARCELA
    // 3/12".
    const int parcelas = 2 + random.Below(23);
    text +=
        " PARCELA " + std::to_string(1 + random.Below(parcelas)) + '/' + std::to_string(parcelas);
    if (shape >= 95) {
        // Overshoots the column on purpose, so that the cut below leaves a text close to the full
        // size.
        while (text.size() <= kDescricaoBytes) {
            text += ' ';
            text += kComplementos[random.Below(Count(kComplementos))];
        }
    }
    CutToColumn(text);
}

// Returns 0 when there is no row. max() over an empty table gives one row holding NULL, which
// SQLite reads as integer 0, so numbering then starts at 1.
qint64 One(sqlite3* db, const char* sql) {
    TSqliteStmt stmt(db, sql);
    return stmt.StepRow() ? stmt.ColumnInt64(0) : 0;
}

// For the raw sqlite3_step calls, which report failure only by their code.
void Check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw EDatabaseError(SqliteApi::ErrorText(db));
}

const char* const kSequence = "QUIRA_FIS.SQ_HISTORICO";

// A bigger page cache while the code index fills in random order; the previous size comes
// back afterwards.
class TCacheSize {
public:
    // The old size is read in the initializer list, before the body replaces it.
    explicit TCacheSize(sqlite3* db) : db_(db), before_(One(db, "PRAGMA cache_size")) {
        // A negative size is in KiB, so this is 256 MiB whatever the page size.
        SqliteApi::Exec(db, "PRAGMA cache_size = -262144");
    }
    // Also runs while an exception leaves Add, when a second one would end the program. The saved
    // value keeps its sign, and with it its unit: pages or KiB.
    ~TCacheSize() {
        SqliteApi::TryExec(
            db_, QStringLiteral("PRAGMA cache_size = %1").arg(before_).toUtf8().constData());
    }

private:
    sqlite3* db_;
    qint64 before_;
};

} // namespace

// Needs a planned result and at least one entry, and changes only the reversal count in it. The
// callback gets the same row object each time, so it must use or copy the contents before
// returning.
void TRegisterGenerator::Rows(TResult& result, qint64 entries,
                              const std::function<void(const TRow&)>& take) {
    // Codes run over the whole range in steps of a prime that does not divide it, so every
    // code is taken once and their order is not the keys'.
    // (The product of the three is beyond the largest count.)
    qint64 step = 7919;
    for (const qint64 prime : {7919, 7927, 7933})
        if (entries % prime != 0) {
            step = prime;
            break;
        }
    TRandom random;
    TRow row;
    // Repeats serve as weights: 40% D, 30% C and 30% A.
    static const char kTipos[] = {'D', 'D', 'D', 'D', 'C', 'C', 'C', 'A', 'A', 'A'};
    for (qint64 i = 0; i < entries; ++i) {
        row.id = result.firstId + i;
        const int acao = random.Below(Count(kAcoes));
        Descricao(random, acao, row.descricao);
        row.tipo = kTipos[random.Below(Count(kTipos))];
        const int ecd = random.Below(20);
        // Reversal entries point back at an earlier entry; a few others do too.
        const bool link = i > 0 && (acao == kEstorno ? random.Below(4) > 0 : random.Below(50) == 0);
        // With 10 entries the step 7919 gives the offsets 0, 9, 8, 7 and so on. The product stays
        // below 8e11 at the largest count, far from overflow.
        row.code = result.firstCode + (i * step) % entries;
        row.partidaSimples = random.Below(10) == 0 ? 1 : 0;
        row.estorno = 0;
        if (link) {
            // The remainder is 0 to i - 1, so the target is a row already handed over, never this
            // one or a later one. The first row has no link, which also keeps the divisor above
            // zero.
            row.estorno = result.firstId + qint64(random.Next() % quint64(i));
            ++result.reversals;
        }
        // Of the 20 values, 2 give NULL, 3 give 1 and 15 give 0.
        row.ecd = ecd < 2 ? -1 : ecd < 5 ? 1 : 0;
        take(row);
    }
}

void TRegisterGenerator::CheckCount(qint64 entries) {
    if (entries < 1 || entries > kMaxEntries)
        throw EDatabaseError(
            QStringLiteral("O número de históricos a gerar deve estar entre 1 e %1")
                .arg(kMaxEntries));
}

// With 120 drawn, highest key 150, highest code 80 and 10 entries, keys are 151 to 160 and codes
// 81 to 90. It throws before a row is written if either range passes nine digits.
TRegisterGenerator::TResult TRegisterGenerator::Plan(qint64 entries, qint64 drawn, qint64 highestId,
                                                     qint64 highestCode) {
    TResult result;
    // The sequence and the table can disagree: a drawn key may never have been saved, and a saved
    // one may not have been drawn.
    result.firstId = std::max(drawn, highestId) + 1;
    result.lastId = result.firstId + entries - 1;
    result.firstCode = highestCode + 1;
    result.lastCode = highestCode + entries;
    constexpr qint64 kNumber9 = 999999999;
    if (result.lastId > kNumber9 || result.lastCode > kNumber9)
        throw EDatabaseError(
            QStringLiteral("Não cabem mais %1 históricos: códigos e chaves vão até %2")
                .arg(entries)
                .arg(kNumber9));
    return result;
}

TRegisterGenerator::TResult TRegisterGenerator::Add(sqlite3* db, qint64 entries) {
    CheckCount(entries);
    const TCacheSize cache(db);
    // Takes the write lock at once, so no other writer can change the sequence or the highest
    // values between reading and inserting. It stands outside the try because a failure here
    // leaves nothing to roll back.
    SqliteApi::Exec(db, "BEGIN IMMEDIATE");
    TResult result;
    try {
        const QByteArray sequenceTable(OracleFunctions::kSequenceTable);
        TSqliteStmt sequence(
            db,
            ("SELECT LAST_NUMBER FROM " + sequenceTable + " WHERE SEQUENCE_NAME = ?1").constData());
        sequence.Bind(1, QString::fromLatin1(kSequence));
        if (!sequence.StepRow())
            throw EDatabaseError(
                QStringLiteral("A sequência %1 não existe").arg(QLatin1String(kSequence)));
        const qint64 drawn = sequence.ColumnInt64(0);
        sequence = {};
        result =
            Plan(entries, drawn, One(db, "SELECT max(ID_HISTORICO) FROM \"QUIRA_FIS.HISTORICO\""),
                 One(db, "SELECT max(CODIGO_HISTORICO) FROM \"QUIRA_FIS.HISTORICO\""));

        TSqliteStmt insert(db, "INSERT INTO \"QUIRA_FIS.HISTORICO\" (ID_HISTORICO, "
                               "CODIGO_HISTORICO, DESCRICAO, TIPO, PERMITE_PARTIDA_SIMPLES, "
                               "ID_HISTORICO_ESTORNO, ENVIA_NUM_LANC_ECD) "
                               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        // The raw handle belongs to insert and is valid only until that is emptied below.
        sqlite3_stmt* s = insert.Get();
        Rows(result, entries, [&](const TRow& row) {
            sqlite3_bind_int64(s, 1, row.id);
            sqlite3_bind_int64(s, 2, row.code);
            // SQLITE_STATIC makes no copy: the text must stay unchanged until the step is done,
            // which holds because the row is stepped and reset before the callback returns.
            sqlite3_bind_text(s, 3, row.descricao.data(), int(row.descricao.size()), SQLITE_STATIC);
            sqlite3_bind_text(s, 4, &row.tipo, 1, SQLITE_STATIC);
            sqlite3_bind_int(s, 5, row.partidaSimples);
            // sqlite3_reset keeps the bindings, so NULL has to be bound explicitly or the previous
            // row's link would be stored again.
            if (row.estorno > 0)
                sqlite3_bind_int64(s, 6, row.estorno);
            else
                sqlite3_bind_null(s, 6);
            if (row.ecd < 0)
                sqlite3_bind_null(s, 7);
            else
                sqlite3_bind_int(s, 7, row.ecd);
            Check(db, sqlite3_step(s));
            sqlite3_reset(s);
        });
        insert = {};

        TSqliteStmt advance(
            db, ("UPDATE " + sequenceTable + " SET LAST_NUMBER = ?2 WHERE SEQUENCE_NAME = ?1")
                    .constData());
        advance.Bind(1, QString::fromLatin1(kSequence));
        // The last key is above the number read earlier, so the sequence never moves back.
        advance.Bind(2, result.lastId);
        advance.Run();
        SqliteApi::Exec(db, "COMMIT");
    } catch (...) {
        // The caller gets the first error, rethrown after the rollback.
        SqliteApi::TryExec(db, "ROLLBACK");
        throw;
    }
    return result;
}

TRegisterGenerator::TResult TRegisterGenerator::Add(PGconn* conn, qint64 entries) {
    using PgServerApi::Value;
    CheckCount(entries);
    TResult result;
    PgServerApi::InTransaction(conn, [&] {
        // Keys and codes are counted from what is there: no one else adds entries meanwhile.
        PgServerApi::Exec(conn, QStringLiteral("LOCK TABLE quira_fis.historico IN SHARE ROW "
                                               "EXCLUSIVE MODE"));
        // While is_called is false, last_value is still to be given out: a new sequence at 1
        // counts as 0 drawn.
        const qint64 drawn =
            Value(conn, QStringLiteral("SELECT CASE WHEN is_called THEN last_value ELSE "
                                       "last_value - 1 END FROM quira_fis.sq_historico"))
                .toLongLong();
        result = Plan(entries, drawn,
                      Value(conn, QStringLiteral("SELECT coalesce(max(id_historico), 0) FROM "
                                                 "quira_fis.historico"))
                          .toLongLong(),
                      Value(conn, QStringLiteral("SELECT coalesce(max(codigo_historico), 0) FROM "
                                                 "quira_fis.historico"))
                          .toLongLong());
        // COPY in its text form: the server's fastest way in, one trip for many rows.
        PgServerApi::TResult copy(
            PQexec(conn, "COPY quira_fis.historico (id_historico, codigo_historico, descricao, "
                         "tipo, permite_partida_simples, id_historico_estorno, "
                         "envia_num_lanc_ecd) FROM STDIN"));
        // Once in COPY mode the connection takes only copy data until the copy is ended, hence the
        // separate try below.
        if (PQresultStatus(copy.get()) != PGRES_COPY_IN) PgApi::Check(conn, std::move(copy));
        std::string buffer;
        auto flush = [&] {
            // The buffer is sent soon after it reaches 64 KiB, so its size fits an int.
            if (!buffer.empty() && PQputCopyData(conn, buffer.data(), int(buffer.size())) != 1)
                throw EDatabaseError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
            buffer.clear();
        };
        try {
            Rows(result, entries, [&](const TRow& row) {
                buffer += std::to_string(row.id) + '\t' + std::to_string(row.code) + '\t';
                for (const char c : row.descricao) {
                    // These four characters have a meaning in COPY text: a tab in a description
                    // would start a new column, so it goes out as a backslash and a t.
                    if (c == '\\' || c == '\t' || c == '\n' || c == '\r') buffer += '\\';
                    buffer += c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : c;
                }
                buffer += '\t';
                buffer += row.tipo;
                buffer += '\t' + std::to_string(row.partidaSimples) + '\t';
                // An unescaped \N is COPY's NULL.
                buffer += row.estorno > 0 ? std::to_string(row.estorno) : std::string("\\N");
                buffer += '\t';
                buffer += row.ecd < 0 ? std::string("\\N") : std::to_string(row.ecd);
                buffer += '\n';
                if (buffer.size() >= 1 << 16) flush();
            });
            flush();
        } catch (...) {
            // A message instead of null makes the server fail the COPY. Its results must then be
            // read to the end, or the connection would not accept the rollback.
            PQputCopyEnd(conn, "interrompido");
            PgServerApi::TResult(PQgetResult(conn));
            while (PGresult* r = PQgetResult(conn))
                PQclear(r);
            throw;
        }
        if (PQputCopyEnd(conn, nullptr) != 1)
            throw EDatabaseError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
        // Errors in the rows, such as a broken constraint, show up in this result. The rest is
        // drained before the check, which may throw and needs the connection free for the
        // rollback.
        PgServerApi::TResult done(PQgetResult(conn));
        while (PGresult* r = PQgetResult(conn))
            PQclear(r);
        PgApi::Check(conn, std::move(done));
        // setval is not undone by a rollback, so it waits until the server has accepted the rows.
        // The next nextval gives lastId + 1.
        Value(conn, QStringLiteral("SELECT setval('quira_fis.sq_historico', $1)"), {result.lastId});
    });
    return result;
}
