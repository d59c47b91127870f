#pragma once

struct sqlite3;

// Demo contents of a new suite database: two companies (one with a logo), sixty register
// entries with reversal links, and accounting entries that use some of them.
class TDemoData {
public:
    static void Seed(sqlite3* db);
};
