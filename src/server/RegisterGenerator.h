#pragma once

#include <QtGlobal>
#include <functional>
#include <string>

struct sqlite3;
typedef struct pg_conn PGconn;

// A large register for trying the screens at size: entries with codes, descriptions of
// every length up to the column's 100 bytes, the three kinds, both flags (the ECD flag also
// left empty) and reversal links to earlier entries. The same count gives the same rows.
class TRegisterGenerator {
public:
    struct TResult {
        qint64 firstId = 0;
        qint64 lastId = 0;
        qint64 firstCode = 0;
        qint64 lastCode = 0;
        qint64 reversals = 0;
    };

    // The most entries one call adds: codes and keys are NUMBER(9).
    static constexpr qint64 kMaxEntries = 100000000;

    // Adds that many entries to the suite database in one transaction (nothing on a
    // failure, which throws EDatabaseError). Keys come after the register's sequence, which
    // is moved past them, so that the screens' next new entry draws a free key; codes come
    // after the highest code in use, in an order unrelated to the keys.
    static TResult Add(sqlite3* db, qint64 entries);
    // The same entries on the suite's server, through COPY, in one transaction.
    static TResult Add(PGconn* conn, qint64 entries);

private:
    struct TRow {
        qint64 id = 0;
        qint64 code = 0;
        std::string descricao;
        char tipo = 'A';
        int partidaSimples = 0;
        qint64 estorno = 0; // 0: none
        int ecd = -1;       // -1: NULL
    };
    static void CheckCount(qint64 entries);
    // Keys after the sequence and the highest key, codes after the highest code.
    static TResult Plan(qint64 entries, qint64 drawn, qint64 highestId, qint64 highestCode);
    // The rows of one call, in order, counting the reversal links into `result`.
    static void Rows(TResult& result, qint64 entries, const std::function<void(const TRow&)>& take);
};
