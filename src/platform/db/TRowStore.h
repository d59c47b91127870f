#pragma once

#include "Driver.h"
#include "TFieldType.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// The rows a query has fetched, packed one after the other in large chunks. A row is its
// cells' bytes (whole numbers in 1, 2, 4 or 8 bytes, floats in 8, texts and blobs as they
// are) followed by a small index: the width of its offsets, a kind byte per cell and where
// each cell ends. A cell is found in constant time and read without decoding the others.
//
// A driver writes a row cell by cell (BeginRow, one Put per column, EndRow), straight from
// the engine's buffers; reads give the cell as stored (a view of its bytes, valid until
// Clear) or as one value.
class TRowStore {
public:
    TRowStore() = default;
    ~TRowStore();
    TRowStore(const TRowStore&) = delete;
    TRowStore& operator=(const TRowStore&) = delete;

    // Drops every row. The chunks go to a small pool shared by all stores, so that the next
    // result (a reopen to sort or filter) reuses pages that are already mapped.
    void Clear();
    // Appends the statement's current row; returns its index.
    uint32_t Append(const IDriverStatement& stmt, int columns);
    uint32_t Count() const { return uint32_t(rows_.size()); }
    // Columns of every row (set by the first row written).
    int Columns() const { return columns_; }

    // Writing one row. Cells past the row's columns are ignored; missing ones are NULL.
    void BeginRow(int columns);
    void PutNull() { Put(kNull, nullptr, 0); }
    void PutInteger(qint64 v);
    void PutFloat(double v) { Put(kFloat, &v, 8); }
    // UTF-8 text; an empty text is a value, not NULL.
    void PutText(std::string_view utf8) { Put(kText, utf8.data(), utf8.size()); }
    void PutBlob(std::string_view bytes) { Put(kBlob, bytes.data(), bytes.size()); }
    // A cell a driver decoded, by its kind.
    void PutCell(const TCell& cell) {
        switch (cell.type) {
        case TCellType::Null:
            PutNull();
            break;
        case TCellType::Integer:
            PutInteger(cell.integer);
            break;
        case TCellType::Float:
            PutFloat(cell.real);
            break;
        case TCellType::Text:
            PutText(cell.bytes);
            break;
        case TCellType::Blob:
            PutBlob(cell.bytes);
            break;
        }
    }
    // Returns the new row's index.
    uint32_t EndRow();
    // A whole row from cells read elsewhere.
    uint32_t AppendCells(const std::vector<TCell>& cells, int columns);
    // Takes the last row out again; its room goes to the next row.
    void DropLast();

    // A stored cell, decoded into no value: a number, or a view of its bytes.
    TCell Read(uint32_t row, int column) const;
    TCellType CellKind(uint32_t row, int column) const { return Read(row, column).type; }
    bool IsNull(uint32_t row, int column) const {
        return Read(row, column).type == TCellType::Null;
    }
    // Text or blob bytes (empty for other cells).
    std::string_view CellText(uint32_t row, int column) const { return Read(row, column).bytes; }

    // A cell as the value a field of that type holds (dates from their ISO text).
    QVariant Value(uint32_t row, int column, TFieldType type) const {
        return ToVariant(Read(row, column), type);
    }
    void Values(uint32_t row, const std::vector<TFieldType>& types,
                std::vector<QVariant>& out) const;
    static QVariant ToVariant(const TCell& cell, TFieldType type);

    // Bytes held by the chunks and the row index.
    size_t MemoryBytes() const;

private:
    enum Kind : uint8_t { kNull, kInteger, kFloat, kText, kBlob };

    void Put(uint8_t kind, const void* bytes, size_t size);
    // Makes room for `bytes` more after the row being written, moving it to a new chunk
    // when the current one is full.
    void Grow(size_t bytes);
    static uint32_t End(const uint8_t* ends, unsigned width, int column);

    std::vector<char*> chunks_;
    std::vector<size_t> chunkSizes_;
    size_t reserved_ = 0;
    // Where the row being written starts, its end so far and the end of the current chunk.
    char* rowStart_ = nullptr;
    char* cursor_ = nullptr;
    char* chunkEnd_ = nullptr;
    // The index of each row (its bytes lie just before it).
    std::vector<const uint8_t*> rows_;
    int columns_ = 0;
    // The row being written: cells put so far, their kinds and ends.
    int column_ = 0;
    std::vector<uint8_t> kinds_;
    std::vector<uint32_t> ends_;
};

inline void TRowStore::Put(uint8_t kind, const void* bytes, size_t size) {
    if (column_ >= columns_) return;
    if (size > size_t(chunkEnd_ - cursor_)) Grow(size);
    if (size) std::memcpy(cursor_, bytes, size);
    cursor_ += size;
    kinds_[size_t(column_)] = kind;
    ends_[size_t(column_)] = uint32_t(cursor_ - rowStart_);
    ++column_;
}

inline void TRowStore::PutInteger(qint64 v) {
    // The fewest bytes that hold the number; the reader sign-extends by the cell's length.
    if (v >= INT8_MIN && v <= INT8_MAX) {
        const int8_t x = int8_t(v);
        Put(kInteger, &x, 1);
    } else if (v >= INT16_MIN && v <= INT16_MAX) {
        const int16_t x = int16_t(v);
        Put(kInteger, &x, 2);
    } else if (v >= INT32_MIN && v <= INT32_MAX) {
        const int32_t x = int32_t(v);
        Put(kInteger, &x, 4);
    } else {
        Put(kInteger, &v, 8);
    }
}

inline uint32_t TRowStore::End(const uint8_t* ends, unsigned width, int column) {
    if (width == 1) return ends[column];
    if (width == 2) {
        uint16_t v;
        std::memcpy(&v, ends + 2 * column, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, ends + 4 * column, 4);
    return v;
}

inline TCell TRowStore::Read(uint32_t row, int column) const {
    TCell cell;
    if (row >= rows_.size() || column < 0 || column >= columns_) return cell;
    const uint8_t* index = rows_[row];
    const unsigned width = index[0];
    const uint8_t kind = index[1 + column];
    if (kind == kNull) return cell;
    const uint8_t* ends = index + 1 + columns_;
    const uint32_t stop = End(ends, width, column);
    const uint32_t start = column ? End(ends, width, column - 1) : 0;
    const uint32_t total = End(ends, width, columns_ - 1);
    const char* p = reinterpret_cast<const char*>(index) - total + start;
    const size_t size = stop - start;
    switch (kind) {
    case kInteger:
        cell.type = TCellType::Integer;
        if (size == 1) {
            cell.integer = int8_t(*p);
        } else if (size == 2) {
            int16_t v;
            std::memcpy(&v, p, 2);
            cell.integer = v;
        } else if (size == 4) {
            int32_t v;
            std::memcpy(&v, p, 4);
            cell.integer = v;
        } else {
            std::memcpy(&cell.integer, p, 8);
        }
        break;
    case kFloat:
        cell.type = TCellType::Float;
        std::memcpy(&cell.real, p, 8);
        break;
    default:
        cell.type = kind == kText ? TCellType::Text : TCellType::Blob;
        cell.bytes = std::string_view(p, size);
        break;
    }
    return cell;
}
