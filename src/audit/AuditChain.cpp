#include "AuditChain.h"

#include "platform/db/Driver.h"
#include "server/AuditHash.h"

#include <charconv>
#include <string>

namespace {

enum TColumn { kSeq, kPreviousHash = 10, kHash = 11 };

} // namespace

QString TAuditVerdict::Text() const {
    switch (kind) {
    case kIntact:
        return QStringLiteral("Histórico de alterações íntegro: %1 registro(s).").arg(records);
    case kContent:
        return QStringLiteral("Registro %1 do histórico de alterações: o conteúdo não confere "
                              "com o seu hash (foi alterado depois de gravado).")
            .arg(record);
    case kLink:
        return QStringLiteral("Registro %1 do histórico de alterações: o elo com o registro "
                              "anterior não confere (o anterior foi alterado ou substituído).")
            .arg(record);
    case kMissing:
        return QStringLiteral("Registro %1 do histórico de alterações: falta (depois do %2 vem "
                              "o %3).")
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
        if (seq != previousSeq + 1) return fail(TAuditVerdict::kMissing);
        AuditHash::TFields fields;
        fields[0] = cell(kPreviousHash);
        for (int c = kSeq; c < kPreviousHash; ++c)
            fields[size_t(c + 1)] = cell(c);
        const auto hash = cell(kHash);
        if (!hash || AuditHash::Of(fields) != QByteArrayView(hash->data(), qsizetype(hash->size())))
            return fail(TAuditVerdict::kContent);
        const std::string_view link = fields[0].value_or(std::string_view());
        if (link != previousHash) return fail(TAuditVerdict::kLink);
        previousHash.assign(hash->data(), hash->size());
        previousSeq = seq;
    }
    return verdict;
}

} // namespace AuditChain
