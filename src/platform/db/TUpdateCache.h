#pragma once

#include <QVariant>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

enum class TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum class TUpdateKind { ukModify, ukInsert, ukDelete };

// One row's pending change: what it shows now and what the database holds for it.
class TRowChange {
public:
    TUpdateStatus Status() const { return status_; }
    const std::vector<QVariant>& Values() const { return values_; }
    // The row as the database holds it; all null while it has never been stored.
    const std::vector<QVariant>& ReadValues() const { return read_; }
    bool Stored() const { return stored_; }
    // Position the row had in the list when it was deleted.
    size_t DeletedAt() const { return deletedAt_; }

    // The row shows what the database holds again.
    void Revert();
    // The database took the change: the current values are now the stored ones.
    void SetSubmitted();

private:
    friend class TUpdateCache;

    TUpdateStatus status_ = TUpdateStatus::usUnmodified;
    std::vector<QVariant> values_;
    std::vector<QVariant> read_;
    bool stored_ = false;
    quint64 seq_ = 0; // order of the change, for applying
    size_t deletedAt_ = 0;
};

// The changes posted to a dataset's rows and not yet committed, by row id. Rows without an
// entry show what the database holds; an entry stays (unmodified) after a commit or a
// change sent at once, since it then holds the row's stored values.
class TUpdateCache {
public:
    // Reads a row as the database holds it; false when the row has never been stored.
    using TReadRow = std::function<bool(uint32_t id, std::vector<QVariant>& out)>;
    using TSend = std::function<void(TUpdateKind kind, const std::vector<QVariant>& values,
                                     const std::vector<QVariant>& oldValues)>;
    // Told of each row a cancel brings back or drops, before its entry reverts.
    using TRestore = std::function<void(uint32_t id, const TRowChange& change)>;

    explicit TUpdateCache(TReadRow read) : read_(std::move(read)) {}

    // Empties the cache for rows of the given number of columns.
    void Reset(size_t columns);
    bool Empty() const { return changes_.empty(); }
    const TRowChange* Find(uint32_t id) const {
        const auto it = changes_.find(id);
        return it == changes_.end() ? nullptr : &it->second;
    }
    TUpdateStatus Status(uint32_t id) const;
    bool Pending() const;

    // A posted insert of a row never stored.
    void PostInsert(uint32_t id, std::vector<QVariant> values);
    // A posted edit of an existing row; a row changed before keeps its place in the order.
    void PostEdit(uint32_t id, std::vector<QVariant> values);
    // A change the database took at once: the values become the row's stored ones.
    void PostSubmitted(uint32_t id, std::vector<QVariant> values);
    // Marks the row deleted at the given position; an insert never stored is just dropped.
    void Delete(uint32_t id, size_t position);
    // The row is gone from the database: its entry goes too.
    void Forget(uint32_t id) { changes_.erase(id); }

    // Every row with an entry, in no particular order.
    void ForEach(const std::function<void(uint32_t id, const TRowChange& change)>& visit) const {
        for (const auto& [id, change] : changes_)
            visit(id, change);
    }

    // Sends every pending change in the order it was made. The cache stays as it is, so
    // a failure leaves it whole.
    void Apply(const TSend& send) const;
    // The sent changes become the rows' stored values; deleted rows leave the cache.
    void Commit();
    // Undoes every pending change, the newest first.
    void Cancel(const TRestore& restore);

private:
    TRowChange& Entry(uint32_t id);
    std::vector<uint32_t> PendingInOrder() const;

    TReadRow read_;
    size_t columns_ = 0;
    quint64 nextSeq_ = 1;
    std::unordered_map<uint32_t, TRowChange> changes_;
};
