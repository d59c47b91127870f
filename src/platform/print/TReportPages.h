#pragma once

#include "platform/print/TReportLayout.h"
#include "platform/print/TReportOutput.h"
#include "platform/print/TReportPage.h"

#include <vector>

class TReport;

// The pages of one run of a report, laid out when they are asked for rather than kept: the
// run remembers where each page starts (a row of the dataset) and lays a page out again
// from there, so that a listing of thousands of pages costs a few bytes a page. The pages
// are counted as they are first laid out.
class TReportPages {
public:
    // Starts the run (the report's before-print event, the dataset's first row).
    explicit TReportPages(TReport& report);

    // Pages laid out at least once so far.
    int Known() const { return int(starts_.size()) - (counted_ ? 1 : 0); }
    bool Counted() const { return counted_; }
    // Lays out (and drops) up to `pages` more pages to count them; false once all are.
    bool CountMore(int pages);
    // Every page's number: counts them all first.
    int Count();
    // The page of that number (1 to Count()), laid out again.
    TReportPage Page(int number);
    // Every page in order, for output.
    TReportOutput::TPageSource Source();

private:
    // Lays out the next page from where the run stands, noting where the one after starts.
    bool Next(TReportPage& page);

    TReportLayout layout_;
    // Where each page starts (index 0: page 1); one more, past the last, once counted.
    std::vector<TReportLayout::TCheckpoint> starts_;
    int at_ = 1; // the page the layout lays out next
    bool counted_ = false;
};
