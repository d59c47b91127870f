#pragma once

#include "Driver.h"
#include "TFieldType.h"

#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

// The rows a query has fetched, packed one after the other in large chunks: a tag byte per
// cell, then the cell's bytes (whole numbers in 1 to 8 bytes, floats in 8, texts and blobs
// with their length). Values are decoded only when they are read.
class TRowStore {
public:
    void Clear();
    // Appends the statement's current row; returns its index.
    uint32_t Append(const IDriverStatement& stmt, int columns);
    uint32_t Count() const { return uint32_t(rows_.size()); }

    QVariant Value(uint32_t row, int column, TFieldType type) const;
    void Values(uint32_t row, const std::vector<TFieldType>& types,
                std::vector<QVariant>& out) const;
    // The engine's cell kind of a stored cell (to infer a field type from the values).
    TCellType CellKind(uint32_t row, int column) const;
    std::string_view CellText(uint32_t row, int column) const;

    // Bytes held by the chunks and the row index.
    size_t MemoryBytes() const;

private:
    const char* Cell(uint32_t row, int column) const;
    char* Reserve(size_t bytes);

    struct FreeChunk {
        void operator()(char* p) const;
    };
    std::vector<std::unique_ptr<char, FreeChunk>> chunks_;
    size_t chunkSize_ = 0;
    size_t chunkUsed_ = 0;
    size_t reserved_ = 0;
    std::vector<const char*> rows_;
    // Scratch of the row being encoded.
    std::vector<TCell> cells_;
    // Cell offsets of the row read last: a row is usually read column after column.
    mutable uint32_t offsetsRow_ = UINT32_MAX;
    mutable std::vector<const char*> offsets_;
};
