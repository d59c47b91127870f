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
    void Values(uint32_t row, const std::vector<TFieldType>& types, std::vector<QVariant>& out) const;
    // The engine's cell kind of a stored cell (to infer a field type from the values).
    TCellType CellKind(uint32_t row, int column) const;
    std::string_view CellText(uint32_t row, int column) const;

    // Bytes held by the chunks and the row index.
    size_t MemoryBytes() const;

private:
    const char* Cell(uint32_t row, int column) const;
    char* Reserve(size_t bytes);

    std::vector<std::unique_ptr<char[]>> chunks_;
    size_t chunkSize_ = 0;
    size_t chunkUsed_ = 0;
    size_t reserved_ = 0;
    std::vector<const char*> rows_;
    // Scratch of the cell being encoded.
    std::vector<TCellType> kinds_;
    std::vector<qint64> ints_;
    std::vector<double> floats_;
    std::vector<std::string_view> bytes_;
};
