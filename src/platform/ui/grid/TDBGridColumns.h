#pragma once

#include "platform/ui/grid/TColumn.h"

#include <memory>
#include <vector>

class TDBGrid;

// The columns of a plain data grid. Until code adds one, the grid keeps default columns:
// one per field of the open dataset, rebuilt whenever it opens; they can be changed
// (hidden, resized) until the next open.
class TDBGridColumns {
public:
    explicit TDBGridColumns(TDBGrid* grid) : grid_(grid) {}

    int Count() const { return int(columns_.size()); }
    TColumn* Items(int index) const;
    TColumn* operator[](int index) const { return Items(index); }
    // Appends a column; the grid's columns are then its own, no longer the default ones.
    TColumn* Add();
    void Clear();
    bool IsDefault() const { return default_; }

private:
    friend class TDBGrid;
    void RebuildDefault(const QStringList& fieldNames);

    TDBGrid* grid_;
    std::vector<std::unique_ptr<TColumn>> columns_;
    bool default_ = true;
};
