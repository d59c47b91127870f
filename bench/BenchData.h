#pragma once

// The data the benchmarks share: a table of eleven columns (numbers, texts, nulls) that
// reads like the suite's registers.
#include "platform/db/EDatabaseError.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "quira_connection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

namespace BenchData {

inline const char* const kSelect =
    "SELECT ID, CODE, NAME, KIND, PRICE, QTY, NOTE, CITY, FLAG, REF, TOTAL FROM T";

inline double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The middle of the timings (the mean of the two middle ones for an even count; 0 for none).
inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median of a step's timings over that many passes.
inline double Median(int passes, const std::function<void()>& step) {
    std::vector<double> times;
    for (int p = 0; p < passes; ++p) {
        const auto t0 = std::chrono::steady_clock::now();
        step();
        times.push_back(Seconds(t0));
    }
    return Median(std::move(times));
}

// Reads every column of the current row as its type, the way the driver does (the cell's
// value, then its type and contents); gives a sum that keeps the reads from being optimised
// away.
inline long long RowChecksum(sqlite3_stmt* stmt) {
    long long checksum = 0;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        sqlite3_value* v = sqlite3_column_value(stmt, c);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            checksum += sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            checksum += (long long)sqlite3_value_double(v);
            break;
        case SQLITE_TEXT: {
            const unsigned char* t = sqlite3_value_text(v);
            checksum += sqlite3_value_bytes(v) ? t[0] : 0;
            break;
        }
        default:
            break;
        }
    }
    return checksum;
}

inline void Exec(sqlite3* db, const char* sql) {
    try {
        SqliteApi::Exec(db, sql);
    } catch (const EDatabaseError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::exit(1);
    }
}

// Fills the database with the table T of that many rows.
inline void Fill(sqlite3* db, int rows) {
    Exec(db,
         "CREATE TABLE T (ID INTEGER PRIMARY KEY, CODE NUMBER(10), NAME VARCHAR2(40), KIND CHAR(1),"
         " PRICE NUMBER(12,2), QTY NUMBER(6), NOTE VARCHAR2(60), CITY VARCHAR2(30), FLAG NUMBER(1),"
         " REF NUMBER(10), TOTAL NUMBER)");
    char sql[512];
    std::snprintf(sql, sizeof sql,
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %d) "
                  "INSERT INTO T SELECT i, i * 7, 'LANCAMENTO DE ' || (i %% 977), "
                  "substr('DCA', i %% 3 + 1, 1), (i %% 10000) / 100.0, i %% 500, "
                  "CASE WHEN i %% 4 = 0 THEN NULL ELSE 'observacao ' || i END, "
                  "CASE i %% 3 WHEN 0 THEN 'SAO PAULO' WHEN 1 THEN 'RECIFE' ELSE NULL END, i %% 2, "
                  "CASE WHEN i %% 5 = 0 THEN NULL ELSE i - 1 END, i * 1.25 FROM n",
                  rows);
    Exec(db, sql);
}

// A new suite database holding the table T, opened the way a host opens it; the connection
// the benchmark reads through, on both its sides.
inline QuiraConnection* OpenAsHost(const char* path, int rows) {
    QuiraConnection* c = nullptr;
    char error[512] = "";
    if (quira_connection_open(path, QUIRA_OPEN_CREATE, &c, error, sizeof error) != QUIRA_OK) {
        std::fprintf(stderr, "%s\n", error);
        std::exit(1);
    }
    Fill(static_cast<sqlite3*>(c->native), rows);
    return c;
}

// The statements a connection starts, with their bound values, while capturing is on
// (install with sqlite3_trace_v2(db, SQLITE_TRACE_STMT, OnTrace, &capture)).
struct TCapture {
    bool on = false;
    std::vector<std::string> statements;
};

inline int OnTrace(unsigned, void* context, void* stmt, void* text) {
    auto* capture = static_cast<TCapture*>(context);
    // Statements inside triggers and routines come as comments: their outer one is there.
    if (!capture->on || std::string_view(static_cast<const char*>(text)).starts_with("--"))
        return 0;
    char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
    capture->statements.emplace_back(expanded ? expanded : static_cast<const char*>(text));
    sqlite3_free(expanded);
    return 0;
}

} // namespace BenchData
