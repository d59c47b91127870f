/*
 * Keeps for each changed row the values it shows beside the ones the database holds, with a status
 * and a sequence number. Posts and deletes make or update entries, Apply hands the pending ones to
 * a callback in sequence order, and Commit, called after Apply has succeeded, turns them into
 * stored values. Cancel walks the same order backwards.
 */
#include "TUpdateCache.h"

#include <algorithm>

void TRowChange::Revert() {
    values_ = read_;
    status_ = TUpdateStatus::usUnmodified;
}

void TRowChange::SetSubmitted() {
    read_ = values_;
    stored_ = true;
    status_ = TUpdateStatus::usUnmodified;
}

void TUpdateCache::Reset(size_t columns) {
    changes_.clear();
    columns_ = columns;
    nextSeq_ = 1;
}

TUpdateStatus TUpdateCache::Status(uint32_t id) const {
    const TRowChange* change = Find(id);
    return change ? change->status_ : TUpdateStatus::usUnmodified;
}

bool TUpdateCache::Pending() const {
    return std::any_of(changes_.begin(), changes_.end(), [](const auto& entry) {
        return entry.second.status_ != TUpdateStatus::usUnmodified;
    });
}

// Finds the row's entry or builds one from the stored row, so both value lists start equal. A row
// the reader doesn't know gets columns_ nulls as its old values, so Reset must have set the count
// first.
TRowChange& TUpdateCache::Entry(uint32_t id) {
    const auto it = changes_.find(id);
    if (it != changes_.end()) return it->second;
    TRowChange change;
    change.stored_ = read_(id, change.read_);
    if (!change.stored_) change.read_.assign(columns_, QVariant());
    change.values_ = change.read_;
    return changes_.emplace(id, std::move(change)).first->second;
}

void TUpdateCache::PostInsert(uint32_t id, std::vector<QVariant> values) {
    TRowChange& change = Entry(id);
    change.status_ = TUpdateStatus::usInserted;
    // Whatever the reader answered in Entry, an insert has no stored row, so its old values go
    // back to nulls.
    change.stored_ = false;
    change.read_.assign(columns_, QVariant());
    change.seq_ = nextSeq_++;
    change.values_ = std::move(values);
}

void TUpdateCache::PostEdit(uint32_t id, std::vector<QVariant> values) {
    TRowChange& change = Entry(id);
    // Only an unmodified row takes a number here. An inserted row edited later stays usInserted
    // and is sent as one insert with the latest values.
    if (change.status_ == TUpdateStatus::usUnmodified) {
        change.status_ = TUpdateStatus::usModified;
        change.seq_ = nextSeq_++;
    }
    change.values_ = std::move(values);
}

void TUpdateCache::PostSubmitted(uint32_t id, std::vector<QVariant> values) {
    // No need to read the row first: what the database holds now is known.
    TRowChange& change = changes_[id];
    change.values_ = std::move(values);
    change.SetSubmitted();
}

void TUpdateCache::Delete(uint32_t id, size_t position) {
    auto it = changes_.find(id);
    if (it != changes_.end() && it->second.status_ == TUpdateStatus::usInserted) {
        changes_.erase(it);
        return;
    }
    if (it == changes_.end()) {
        TRowChange change;
        if (!read_(id, change.read_)) return; // nothing stored, nothing to undo
        change.stored_ = true;
        change.values_ = change.read_;
        it = changes_.emplace(id, std::move(change)).first;
    }
    TRowChange& change = it->second;
    change.status_ = TUpdateStatus::usDeleted;
    // A delete takes a new number even on a row already modified: edit row 5 (1), edit row 6 (2),
    // delete row 5 (3) sends row 6 first.
    change.seq_ = nextSeq_++;
    change.deletedAt_ = position;
}

std::vector<uint32_t> TUpdateCache::PendingInOrder() const {
    std::vector<std::pair<quint64, uint32_t>> list;
    for (const auto& [id, change] : changes_)
        if (change.status_ != TUpdateStatus::usUnmodified) list.emplace_back(change.seq_, id);
    std::sort(list.begin(), list.end());
    std::vector<uint32_t> ids;
    ids.reserve(list.size());
    for (const auto& p : list)
        ids.push_back(p.second);
    return ids;
}

void TUpdateCache::Apply(const TSend& send) const {
    for (uint32_t id : PendingInOrder()) {
        const TRowChange& change = changes_.at(id);
        const TUpdateKind kind = change.status_ == TUpdateStatus::usModified ? TUpdateKind::ukModify
                                 : change.status_ == TUpdateStatus::usInserted
                                     ? TUpdateKind::ukInsert
                                     : TUpdateKind::ukDelete;
        send(kind, change.values_, change.read_);
    }
}

void TUpdateCache::Commit() {
    for (auto it = changes_.begin(); it != changes_.end();) {
        TRowChange& change = it->second;
        if (change.status_ == TUpdateStatus::usDeleted) {
            it = changes_.erase(it);
            continue;
        }
        if (change.status_ != TUpdateStatus::usUnmodified) change.SetSubmitted();
        ++it;
    }
}

void TUpdateCache::Cancel(const TRestore& restore) {
    // The ids are a copy, so erasing entries in the loop doesn't disturb the walk. Newest first
    // matters for positions: from A B C, deleting A at 0 and then B at 0 is undone by putting B
    // back at 0, then A at 0.
    const auto ids = PendingInOrder();
    for (auto rit = ids.rbegin(); rit != ids.rend(); ++rit) {
        TRowChange& change = changes_.at(*rit);
        if (restore) restore(*rit, change);
        if (change.status_ == TUpdateStatus::usInserted)
            changes_.erase(*rit);
        else
            change.Revert();
    }
}
