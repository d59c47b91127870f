#include "TReportPages.h"

#include <algorithm>
#include <memory>

TReportPages::TReportPages(TReport& report) : layout_(report) {
    starts_.push_back(layout_.Checkpoint());
}

bool TReportPages::Next(TReportPage& page) {
    if (!layout_.NextPage(page)) return false;
    ++at_;
    if (at_ > int(starts_.size())) {
        // The first time past this page: where the next one starts, or that none does.
        starts_.push_back(layout_.Checkpoint());
        if (layout_.Done()) counted_ = true;
    }
    return true;
}

bool TReportPages::CountMore(int pages) {
    if (counted_) return false;
    if (at_ != int(starts_.size())) {
        layout_.Restore(starts_.back());
        at_ = int(starts_.size());
    }
    TReportPage page;
    for (int i = 0; i < pages && !counted_; ++i)
        if (!Next(page)) counted_ = true;
    return !counted_;
}

int TReportPages::Count() {
    while (CountMore(64)) {
    }
    return Known();
}

TReportPage TReportPages::Page(int number) {
    TReportPage page;
    number = std::max(1, number);
    while (!counted_ && number > Known())
        CountMore(1);
    number = std::min(number, Known());
    if (at_ != number) {
        layout_.Restore(starts_[size_t(number - 1)]);
        at_ = number;
    }
    Next(page);
    return page;
}

TReportOutput::TPageSource TReportPages::Source() {
    // In order, each page goes on from the one before without going back to its start.
    auto next = std::make_shared<int>(1);
    return [this, next](TReportPage& page) {
        if (counted_ && *next > Known()) return false;
        page = Page((*next)++);
        return true;
    };
}
