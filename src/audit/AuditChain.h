#pragma once

#include <QString>
#include <QtGlobal>

class IDriverConnection;

// Verification of the register's change history: every record's hash is recomputed from
// its content and the hash it names as the previous one, which must be the previous
// record's, and the sequence must have no gap. The first record that fails is named.
struct TAuditVerdict {
    enum TKind {
        kIntact,  // every record matches
        kContent, // the record's content does not give its hash: changed after it was written
        kLink,    // its link does not name the previous record's hash
        kMissing  // the record is gone: the sequence jumps past it
    };
    TKind kind = kIntact;
    qint64 records = 0; // records read
    qint64 record = 0;  // the record that fails (kContent, kLink, kMissing)
    qint64 next = 0;    // kMissing: the record found in its place

    bool Intact() const { return kind == kIntact; }
    // The verdict in a language (1 Portuguese, as quira-db prints it; 2 Spanish; 3 English):
    // the same words wherever the check runs.
    QString Text(int language = 1) const;
};

namespace AuditChain {
// Reads the whole history on a connection of the Oracle dialect (either engine).
TAuditVerdict Verify(IDriverConnection& connection);
} // namespace AuditChain
