#pragma once

#include <QtGlobal>

struct sqlite3;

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
};
