/*
 * Owns a grid's columns and switches between a default set, made from field names, and one built
 * by code; Add and Clear report the change to the grid, RebuildDefault does not.
 */
#include "TDBGridColumns.h"

#include "platform/ui/grid/TDBGrid.h"

TColumn* TDBGridColumns::Items(int index) const {
    return index >= 0 && index < Count() ? columns_[size_t(index)].get() : nullptr;
}

TColumn* TDBGridColumns::Add() {
    if (default_) {
        // Drops the default columns, so pointers to them end here.
        columns_.clear();
        default_ = false;
    }
    columns_.push_back(std::make_unique<TColumn>(grid_, Count()));
    grid_->ColumnChanged(true);
    return columns_.back().get();
}

void TDBGridColumns::Clear() {
    columns_.clear();
    default_ = true;
    grid_->ColumnChanged(true);
}

void TDBGridColumns::RebuildDefault(const QStringList& fieldNames) {
    columns_.clear();
    for (const QString& name : fieldNames) {
        columns_.push_back(std::make_unique<TColumn>(grid_, Count()));
        columns_.back()->fieldName_ = name;
    }
}
