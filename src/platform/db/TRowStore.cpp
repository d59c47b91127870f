#include "TRowStore.h"

#include "platform/base/FormatSettings.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <sys/mman.h>

namespace {

// Chunks grow from small (most results are a few rows) to large, where the kernel may back
// them with huge pages: one fault per 2 MB instead of per 4 KB while a big result is read.
constexpr size_t kFirstChunk = 64 << 10;
constexpr size_t kLargestChunk = 4 << 20;
constexpr size_t kHugePage = 2 << 20;
// Chunks kept for the next result once a store lets go of them: enough for a reopened
// result of about a million short rows, whose fresh pages would otherwise each be zeroed
// by the kernel again.
constexpr size_t kPoolBytes = 128 << 20;

bool Poolable(size_t size) {
    return size >= kFirstChunk && size <= kLargestChunk && (size & (size - 1)) == 0;
}

char* NewChunk(size_t size) {
    // Left uninitialised: every byte handed out is written before it is read.
    char* block = nullptr;
    if (size >= kHugePage && size % kHugePage == 0) {
        block = static_cast<char*>(std::aligned_alloc(kHugePage, size));
        if (block) madvise(block, size, MADV_HUGEPAGE);
    }
    if (!block) block = static_cast<char*>(std::malloc(size));
    if (!block) throw std::bad_alloc();
    return block;
}

// Set once the pool is destroyed (at exit, or when the library is unloaded): stores that
// outlive it free their chunks themselves.
std::atomic<bool> poolGone{false};

struct TChunkPool {
    std::mutex mutex;
    std::vector<std::pair<char*, size_t>> chunks;
    size_t bytes = 0;

    ~TChunkPool() {
        poolGone = true;
        for (const auto& [chunk, size] : chunks)
            std::free(chunk);
    }
};

TChunkPool& Pool() {
    static TChunkPool pool;
    return pool;
}

char* TakeChunk(size_t size) {
    if (Poolable(size) && !poolGone) {
        TChunkPool& pool = Pool();
        const std::lock_guard lock(pool.mutex);
        for (auto it = pool.chunks.begin(); it != pool.chunks.end(); ++it) {
            if (it->second != size) continue;
            char* chunk = it->first;
            pool.bytes -= size;
            *it = pool.chunks.back();
            pool.chunks.pop_back();
            return chunk;
        }
    }
    return NewChunk(size);
}

void GiveChunk(char* chunk, size_t size) {
    if (Poolable(size) && !poolGone) {
        TChunkPool& pool = Pool();
        const std::lock_guard lock(pool.mutex);
        if (pool.bytes + size <= kPoolBytes) {
            pool.chunks.emplace_back(chunk, size);
            pool.bytes += size;
            return;
        }
    }
    std::free(chunk);
}

} // namespace

TRowStore::~TRowStore() {
    Clear();
}

void TRowStore::Clear() {
    for (size_t i = 0; i < chunks_.size(); ++i)
        GiveChunk(chunks_[i], chunkSizes_[i]);
    chunks_.clear();
    chunkSizes_.clear();
    rows_.clear();
    rows_.shrink_to_fit();
    reserved_ = 0;
    rowStart_ = cursor_ = chunkEnd_ = nullptr;
    columns_ = column_ = 0;
}

void TRowStore::Grow(size_t bytes) {
    const size_t partial = size_t(cursor_ - rowStart_);
    // The next chunk of the regular progression, or one that fits a cell larger than that.
    size_t regular = kFirstChunk;
    for (size_t i = chunkSizes_.size(); i-- > 0;)
        if (Poolable(chunkSizes_[i])) {
            regular = std::min(chunkSizes_[i] * 2, kLargestChunk);
            break;
        }
    // Room for the row's index too, so that a large cell does not move the row twice.
    const size_t need = partial + bytes + 1 + 5 * size_t(columns_);
    const size_t size = need <= regular ? regular : need;
    char* chunk = TakeChunk(size);
    chunks_.push_back(chunk);
    chunkSizes_.push_back(size);
    reserved_ += size;
    if (partial) std::memcpy(chunk, rowStart_, partial);
    rowStart_ = chunk;
    cursor_ = chunk + partial;
    chunkEnd_ = chunk + size;
}

void TRowStore::BeginRow(int columns) {
    if (rows_.empty() && columns_ == 0 && columns > 0) {
        columns_ = columns;
        kinds_.assign(size_t(columns), kNull);
        ends_.assign(size_t(columns), 0);
    }
    // A row left unfinished (its reading failed) is dropped.
    cursor_ = rowStart_;
    column_ = 0;
}

uint32_t TRowStore::EndRow() {
    while (column_ < columns_)
        PutNull();
    const size_t total = size_t(cursor_ - rowStart_);
    const unsigned width = total <= 0xff ? 1 : total <= 0xffff ? 2 : 4;
    const size_t n = size_t(columns_);
    const size_t need = 1 + n + n * width;
    if (need > size_t(chunkEnd_ - cursor_)) Grow(need);
    auto* index = reinterpret_cast<uint8_t*>(cursor_);
    index[0] = uint8_t(width);
    if (n) std::memcpy(index + 1, kinds_.data(), n);
    uint8_t* ends = index + 1 + n;
    for (size_t c = 0; c < n; ++c) {
        if (width == 1) {
            ends[c] = uint8_t(ends_[c]);
        } else if (width == 2) {
            const uint16_t v = uint16_t(ends_[c]);
            std::memcpy(ends + 2 * c, &v, 2);
        } else {
            std::memcpy(ends + 4 * c, &ends_[c], 4);
        }
    }
    cursor_ += need;
    rowStart_ = cursor_;
    column_ = 0;
    rows_.push_back(index);
    return uint32_t(rows_.size() - 1);
}

uint32_t TRowStore::Append(const IDriverStatement& stmt, int columns) {
    BeginRow(columns);
    stmt.WriteRow(*this);
    return EndRow();
}

uint32_t TRowStore::AppendCells(const std::vector<TCell>& cells, int columns) {
    BeginRow(columns);
    for (const TCell& cell : cells)
        PutCell(cell);
    return EndRow();
}

void TRowStore::DropLast() {
    if (rows_.empty()) return;
    // A row and its index lie together at the end of the last chunk.
    const uint8_t* index = rows_.back();
    const uint32_t total = columns_ ? End(index + 1 + columns_, index[0], columns_ - 1) : 0;
    rowStart_ = cursor_ = const_cast<char*>(reinterpret_cast<const char*>(index)) - total;
    column_ = 0;
    rows_.pop_back();
}

QVariant TRowStore::ToVariant(const TCell& cell, TFieldType type) {
    switch (cell.type) {
    case TCellType::Null:
        return QVariant();
    case TCellType::Float:
        return cell.real;
    case TCellType::Text:
    case TCellType::Blob: {
        const qsizetype len = qsizetype(cell.bytes.size());
        if (type == TFieldType::ftBlob || cell.type == TCellType::Blob)
            return QByteArray(cell.bytes.data(), len);
        const QString text = QString::fromUtf8(cell.bytes.data(), len);
        if (IsDateTimeType(type)) {
            const QDateTime dt = FormatSettings::IsoToDateTime(text);
            if (dt.isValid()) return dt;
        }
        return text;
    }
    case TCellType::Integer:
        break;
    }
    if (type == TFieldType::ftFloat || type == TFieldType::ftCurrency || type == TFieldType::ftBCD)
        return double(cell.integer);
    return cell.integer;
}

void TRowStore::Values(uint32_t row, const std::vector<TFieldType>& types,
                       std::vector<QVariant>& out) const {
    out.resize(types.size());
    for (size_t c = 0; c < types.size(); ++c)
        out[c] = ToVariant(Read(row, int(c)), types[c]);
}

size_t TRowStore::MemoryBytes() const {
    return reserved_ + rows_.capacity() * sizeof(const uint8_t*);
}

void IDriverStatement::WriteRow(TRowStore& store) const {
    // A driver without a writer of its own: its row as decoded cells.
    std::vector<TCell> cells;
    ReadRow(cells);
    for (const TCell& cell : cells)
        store.PutCell(cell);
}
