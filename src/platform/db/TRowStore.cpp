#include "TRowStore.h"

#include "platform/base/FormatSettings.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace {

enum Tag : uint8_t { kNull, kInt8, kInt16, kInt32, kInt64, kFloat, kText, kBlob };
// Chunks grow from small (most results are a few rows) to large, where the kernel may back
// them with huge pages: one fault per 2 MB instead of per 4 KB while a big result is read.
constexpr size_t kFirstChunk = 64 << 10;
constexpr size_t kLargestChunk = 4 << 20;
constexpr size_t kHugePage = 2 << 20;

size_t VarintSize(uint64_t v) {
    size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

char* PutVarint(char* p, uint64_t v) {
    while (v >= 0x80) {
        *p++ = char(uint8_t(v) | 0x80);
        v >>= 7;
    }
    *p++ = char(v);
    return p;
}

const char* GetVarint(const char* p, uint64_t& v) {
    v = 0;
    int shift = 0;
    while (true) {
        const uint8_t b = uint8_t(*p++);
        v |= uint64_t(b & 0x7f) << shift;
        if (!(b & 0x80)) return p;
        shift += 7;
    }
}

uint8_t IntTag(qint64 v) {
    if (v >= INT8_MIN && v <= INT8_MAX) return kInt8;
    if (v >= INT16_MIN && v <= INT16_MAX) return kInt16;
    if (v >= INT32_MIN && v <= INT32_MAX) return kInt32;
    return kInt64;
}

size_t IntSize(uint8_t tag) {
    return tag == kInt8 ? 1 : tag == kInt16 ? 2 : tag == kInt32 ? 4 : 8;
}

// Skips one cell; returns the start of the next.
const char* SkipCell(const char* p) {
    const uint8_t tag = uint8_t(*p++);
    switch (tag) {
    case kNull:
        return p;
    case kInt8:
    case kInt16:
    case kInt32:
    case kInt64:
        return p + IntSize(tag);
    case kFloat:
        return p + 8;
    default: {
        uint64_t len = 0;
        p = GetVarint(p, len);
        return p + len;
    }
    }
}

qint64 ReadInt(const char* p, uint8_t tag) {
    switch (tag) {
    case kInt8:
        return int8_t(*p);
    case kInt16: {
        int16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case kInt32: {
        int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default: {
        int64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    }
}

} // namespace

void TRowStore::FreeChunk::operator()(char* p) const {
    std::free(p);
}

void TRowStore::Clear() {
    offsetsRow_ = UINT32_MAX;
    offsets_.clear();
    chunks_.clear();
    rows_.clear();
    rows_.shrink_to_fit();
    chunkSize_ = chunkUsed_ = reserved_ = 0;
}

char* TRowStore::Reserve(size_t bytes) {
    if (chunks_.empty() || chunkUsed_ + bytes > chunkSize_) {
        const size_t next = chunks_.empty() ? kFirstChunk : std::min(chunkSize_ * 2, kLargestChunk);
        const size_t size = std::max(next, bytes);
        // Left uninitialised: every byte handed out is written before it is read.
        char* block = nullptr;
        if (size >= kHugePage && size % kHugePage == 0) {
            block = static_cast<char*>(std::aligned_alloc(kHugePage, size));
            if (block) madvise(block, size, MADV_HUGEPAGE);
        }
        if (!block) block = static_cast<char*>(std::malloc(size));
        if (!block) throw std::bad_alloc();
        chunks_.emplace_back(block);
        chunkSize_ = size;
        chunkUsed_ = 0;
        reserved_ += size;
    }
    char* p = chunks_.back().get() + chunkUsed_;
    chunkUsed_ += bytes;
    return p;
}

uint32_t TRowStore::Append(const IDriverStatement& stmt, int columns) {
    stmt.ReadRow(cells_);
    cells_.resize(size_t(columns));
    size_t size = 0;
    for (const TCell& cell : cells_) {
        size += 1;
        switch (cell.type) {
        case TCellType::Integer:
            size += IntSize(IntTag(cell.integer));
            break;
        case TCellType::Float:
            size += 8;
            break;
        case TCellType::Text:
        case TCellType::Blob:
            size += VarintSize(cell.bytes.size()) + cell.bytes.size();
            break;
        case TCellType::Null:
            break;
        }
    }
    char* p = Reserve(size);
    rows_.push_back(p);
    for (const TCell& cell : cells_) {
        switch (cell.type) {
        case TCellType::Null:
            *p++ = char(kNull);
            break;
        case TCellType::Integer: {
            const qint64 v = cell.integer;
            const uint8_t tag = IntTag(v);
            *p++ = char(tag);
            const size_t n = IntSize(tag);
            if (n == 1) {
                *p = char(int8_t(v));
            } else if (n == 2) {
                const int16_t x = int16_t(v);
                std::memcpy(p, &x, 2);
            } else if (n == 4) {
                const int32_t x = int32_t(v);
                std::memcpy(p, &x, 4);
            } else {
                std::memcpy(p, &v, 8);
            }
            p += n;
            break;
        }
        case TCellType::Float:
            *p++ = char(kFloat);
            std::memcpy(p, &cell.real, 8);
            p += 8;
            break;
        case TCellType::Text:
        case TCellType::Blob:
            *p++ = char(cell.type == TCellType::Text ? kText : kBlob);
            p = PutVarint(p, cell.bytes.size());
            if (!cell.bytes.empty()) std::memcpy(p, cell.bytes.data(), cell.bytes.size());
            p += cell.bytes.size();
            break;
        }
    }
    return uint32_t(rows_.size() - 1);
}

const char* TRowStore::Cell(uint32_t row, int column) const {
    if (row != offsetsRow_ || size_t(column) >= offsets_.size()) {
        if (row != offsetsRow_) offsets_.clear();
        offsetsRow_ = row;
        const char* p = offsets_.empty() ? rows_[row] : SkipCell(offsets_.back());
        while (offsets_.size() <= size_t(column)) {
            offsets_.push_back(p);
            p = SkipCell(p);
        }
    }
    return offsets_[size_t(column)];
}

TCellType TRowStore::CellKind(uint32_t row, int column) const {
    switch (uint8_t(*Cell(row, column))) {
    case kNull:
        return TCellType::Null;
    case kFloat:
        return TCellType::Float;
    case kText:
        return TCellType::Text;
    case kBlob:
        return TCellType::Blob;
    default:
        return TCellType::Integer;
    }
}

std::string_view TRowStore::CellText(uint32_t row, int column) const {
    const char* p = Cell(row, column);
    const uint8_t tag = uint8_t(*p++);
    if (tag != kText && tag != kBlob) return {};
    uint64_t len = 0;
    p = GetVarint(p, len);
    return std::string_view(p, size_t(len));
}

namespace {

QVariant Decode(const char* p, TFieldType type) {
    const uint8_t tag = uint8_t(*p++);
    switch (tag) {
    case kNull:
        return QVariant();
    case kFloat: {
        double v;
        std::memcpy(&v, p, 8);
        return v;
    }
    case kText:
    case kBlob: {
        uint64_t len = 0;
        p = GetVarint(p, len);
        if (type == TFieldType::ftBlob || tag == kBlob) return QByteArray(p, qsizetype(len));
        const QString text = QString::fromUtf8(p, qsizetype(len));
        if (IsDateTimeType(type)) {
            const QDateTime dt = FormatSettings::IsoToDateTime(text);
            if (dt.isValid()) return dt;
        }
        return text;
    }
    default: {
        const qint64 v = ReadInt(p, tag);
        if (type == TFieldType::ftFloat || type == TFieldType::ftCurrency ||
            type == TFieldType::ftBCD)
            return double(v);
        return v;
    }
    }
}

} // namespace

QVariant TRowStore::Value(uint32_t row, int column, TFieldType type) const {
    return Decode(Cell(row, column), type);
}

void TRowStore::Values(uint32_t row, const std::vector<TFieldType>& types,
                       std::vector<QVariant>& out) const {
    out.resize(types.size());
    const char* p = rows_[row];
    for (size_t c = 0; c < types.size(); ++c) {
        out[c] = Decode(p, types[c]);
        p = SkipCell(p);
    }
}

size_t TRowStore::MemoryBytes() const {
    return reserved_ + rows_.capacity() * sizeof(const char*);
}
