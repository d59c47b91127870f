/*
 * Walks the change history in SEQ order, recomputes the hash of each record it reads and stops at
 * the first one that breaks the chain. Verify carries the number and hash of the last good record
 * from row to row and tests the next row against them: first for a gap, then its content, then its
 * link. The verdict it returns is plain data, which Text words in one of three languages without
 * going back to the database.
 */
#include "AuditChain.h"

#include "platform/db/Driver.h"
#include "server/AuditHash.h"

#include <charconv>
#include <string>

namespace {

// Positions in Verify's SELECT list, counted from 0; a column moved there must move here too.
enum TColumn { kSeq, kPreviousHash = 10, kHash = 11 };

} // namespace

QString TAuditVerdict::Text(int language) const {
    // One text per verdict and language; a language out of range speaks Portuguese.
    auto pick = [language](const char* pt, const char* es, const char* en) {
        return QString::fromUtf8(language == 2 ? es : language == 3 ? en : pt);
    };
    switch (kind) {
    case kIntact:
        return pick("Histórico de alterações íntegro: %1 registro(s).",
                    "Historial de modificaciones íntegro: %1 registro(s).",
                    "Change history intact: %1 record(s).")
            .arg(records);
    case kContent:
        return pick("Registro %1 do histórico de alterações: o conteúdo não confere com o seu "
                    "hash (foi alterado depois de gravado).",
                    "Registro %1 del historial de modificaciones: el contenido no coincide con "
                    "su hash (fue alterado después de grabado).",
                    "Record %1 of the change history: its content does not match its hash (it "
                    "was altered after it was written).")
            .arg(record);
    case kLink:
        return pick("Registro %1 do histórico de alterações: o elo com o registro anterior não "
                    "confere (o anterior foi alterado ou substituído).",
                    "Registro %1 del historial de modificaciones: el enlace con el registro "
                    "anterior no coincide (el anterior fue alterado o sustituido).",
                    "Record %1 of the change history: its link to the record before does not "
                    "match (that record was altered or replaced).")
            .arg(record);
    // With 5 followed by 8, record is 6 and next is 8: record 6 is missing, after 5 comes 8.
    case kMissing:
        return pick("Registro %1 do histórico de alterações: falta (depois do %2 vem o %3).",
                    "Registro %1 del historial de modificaciones: falta (después del %2 viene "
                    "el %3).",
                    "Record %1 of the change history: missing (after %2 comes %3).")
            .arg(record)
            .arg(record - 1)
            .arg(next);
    }
    return {};
}

namespace AuditChain {

TAuditVerdict Verify(IDriverConnection& connection) {
    // The fields in the hash's order: the previous hash first, then the record's own.
    auto stmt = connection.Prepare(QStringLiteral(
        "SELECT SEQ, DATA_HORA, USUARIO, LOGIN, ESTACAO, PROGRAMA, OPERACAO, ID_HISTORICO, "
        "CODIGO_HISTORICO, ALTERACOES, HASH_ANTERIOR, HASH "
        "FROM QUIRA_FIS.HISTORICO_ALTERACAO ORDER BY SEQ"));
    stmt->Execute();
    TAuditVerdict verdict;
    std::string previousHash;
    qint64 previousSeq = 0;
    // NULL stays distinct from an empty text, so the hash function receives them as different
    // inputs.
    auto cell = [&](int c) -> std::optional<std::string_view> {
        if (stmt->CellType(c) == TCellType::Null) return std::nullopt;
        return stmt->CellBytes(c);
    };
    for (bool more = stmt->HasRow(); more; more = stmt->Next()) {
        const qint64 seq = stmt->CellInteger(kSeq);
        ++verdict.records;
        auto fail = [&](TAuditVerdict::TKind kind) {
            verdict.kind = kind;
            verdict.record = kind == TAuditVerdict::kMissing ? previousSeq + 1 : seq;
            verdict.next = seq;
            return verdict;
        };
        // previousSeq starts at 0, so the first record must be number 1. Testing this before the
        // hashes reports a removed record as missing, not as a broken link in the record after it.
        if (seq != previousSeq + 1) return fail(TAuditVerdict::kMissing);
        AuditHash::TFields fields;
        fields[0] = cell(kPreviousHash);
        // Columns 0 to 9 go to fields 1 to 10, behind the previous hash in field 0.
        for (int c = kSeq; c < kPreviousHash; ++c)
            fields[size_t(c + 1)] = cell(c);
        const auto hash = cell(kHash);
        // A NULL hash fails as content too. The stored link is part of the hashed fields, so
        // changing it alone is also caught here.
        if (!hash || AuditHash::Of(fields) != QByteArrayView(hash->data(), qsizetype(hash->size())))
            return fail(TAuditVerdict::kContent);
        // The first record's link may be NULL or empty: both equal the empty previousHash.
        const std::string_view link = fields[0].value_or(std::string_view());
        if (link != previousHash) return fail(TAuditVerdict::kLink);
        // Copied, because the statement moves to another row before the next comparison.
        previousHash.assign(hash->data(), hash->size());
        previousSeq = seq;
    }
    return verdict;
}

} // namespace AuditChain
