/*
 * Joins a record's fields into one length-prefixed text and returns its SHA-256 as 64 hex
 * characters.
 */
#include "AuditHash.h"

#include <charconv>
#include <sodium.h>
#include <string>

namespace AuditHash {

QByteArray Of(const TFields& fields) {
    // One buffer per thread: the verification hashes a million records in a row.
    thread_local std::string input;
    input.clear();
    for (const auto& f : fields) {
        // A missing field stays apart from an empty one, which gives "0:;". Lengths count bytes,
        // so "é" in UTF-8 gives "2:é;".
        if (!f) {
            input += "N;";
            continue;
        }
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, f->size()).ptr;
        input.append(digits, end);
        input += ':';
        input += *f;
        input += ';';
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(input.data()), input.size());
    return QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex();
}

} // namespace AuditHash
