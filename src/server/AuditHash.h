#pragma once

#include <QByteArray>
#include <array>
#include <optional>
#include <string_view>

// The hash that links the register's change history into one chain: SHA-256 (hex) over a
// record's content and the previous record's hash. Each field is its text in UTF-8, written
// with its length so that no two different records give the same input ("N;" for NULL,
// "<bytes>:<text>;" otherwise). The server's trigger builds the same input in SQL
// (quira_fis.audit_hash), the embedded engine's trigger calls this through a routine, and
// the verification recomputes it from the stored rows.
namespace AuditHash {

// In hash order: previous hash, sequence, time, suite user, login, workstation, program,
// operation, entry's key, entry's code, changed columns.
inline constexpr int kFields = 11;
using TFields = std::array<std::optional<std::string_view>, kFields>;

QByteArray Of(const TFields& fields);

} // namespace AuditHash
