#pragma once

// Reading every field of every row through the data-access layer, each by its kind, as a
// screen reads them: the layer's side of the read benchmarks.
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QString>
#include <utility>
#include <vector>

struct TTotals {
    long long rows = 0, checksum = 0;
    double payload = 0;
};

// Every field of every row, each read by its kind.
inline TTotals LayerRead(TQuery& query) {
    TTotals t;
    enum Kind { kWhole, kFraction, kText };
    std::vector<std::pair<TField*, Kind>> fields;
    for (int c = 0; c < query.FieldCount(); ++c) {
        TField* f = query.Fields(c);
        const TFieldType type = f->DataType();
        const bool fraction = type == TFieldType::ftFloat || type == TFieldType::ftCurrency ||
                              type == TFieldType::ftBCD;
        fields.emplace_back(f, fraction ? kFraction : f->IsNumeric() ? kWhole : kText);
    }
    for (query.First(); !query.Eof(); query.Next()) {
        ++t.rows;
        for (const auto& [f, kind] : fields) {
            switch (kind) {
            case kWhole:
                t.checksum += f->AsInteger();
                break;
            case kFraction:
                t.checksum += (long long)f->AsFloat();
                break;
            case kText: {
                const QString s = f->AsString();
                t.checksum += s.isEmpty() ? 0 : s.at(0).unicode();
                break;
            }
            }
        }
    }
    return t;
}
