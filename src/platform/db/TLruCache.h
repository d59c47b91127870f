#pragma once

#include <QHash>
#include <QString>
#include <list>
#include <utility>
#include <vector>

// A map from statement texts to what a connection made of them, holding at most a given
// number of entries: a new entry past the limit pushes out the one used longest ago, so
// that a session of many distinct texts (each search writes its own) keeps a bounded size.
template <class V> class TLruCache {
public:
    explicit TLruCache(size_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {}

    // The entry, now the most recently used; null when absent.
    V* Find(const QString& key) {
        const auto it = index_.constFind(key);
        if (it == index_.constEnd()) return nullptr;
        order_.splice(order_.begin(), order_, *it);
        return &order_.front().second;
    }

    // Adds (or replaces) an entry; returns the values pushed out.
    std::vector<V> Insert(const QString& key, V value) {
        std::vector<V> evicted;
        if (V* existing = Find(key)) {
            evicted.push_back(std::move(*existing));
            *existing = std::move(value);
            return evicted;
        }
        order_.emplace_front(key, std::move(value));
        index_.insert(key, order_.begin());
        while (order_.size() > capacity_) {
            index_.remove(order_.back().first);
            evicted.push_back(std::move(order_.back().second));
            order_.pop_back();
        }
        return evicted;
    }

    size_t Size() const { return order_.size(); }
    size_t Capacity() const { return capacity_; }
    // Every value, most recently used first.
    template <class F> void ForEach(F f) const {
        for (const auto& entry : order_)
            f(entry.second);
    }

private:
    using Entries = std::list<std::pair<QString, V>>;
    size_t capacity_;
    Entries order_;
    QHash<QString, typename Entries::iterator> index_;
};
