#pragma once

#include "platform/db/TDataSet.h"
#include "platform/print/ReportTypes.h"
#include "platform/print/TReportPage.h"
#include "platform/print/TTextMetrics.h"

#include <QDateTime>
#include <QPointer>
#include <deque>
#include <memory>
#include <optional>

class TReport;
class TReportBand;

// One run of a report turned into pages, one page at a time, so that output can paint
// and drop each page before the next: rows stream from the dataset and no page outlives
// its painting unless the caller keeps it.
//
// Every page gets the page header, the column header below it, as many detail bands as
// fit, and the page footer at the bottom of the printable area; the summary bands follow
// the last detail, on the next page when they do not fit. A detail band that does
// not fit goes to the next page; one taller than a whole page breaks between lines of
// its stretching memos.
class TReportLayout {
public:
    // Starts the run: the report's before-print event, then the dataset's first row.
    explicit TReportLayout(TReport& report);
    ~TReportLayout();
    TReportLayout(const TReportLayout&) = delete;
    TReportLayout& operator=(const TReportLayout&) = delete;

    // Lays out the next page; false once every row has printed (there is always at
    // least one page).
    bool NextPage(TReportPage& page);
    // True once the last page has been laid out.
    bool Done() const { return done_; }

    // A band laid out, in millimetres from its own top-left corner.
    struct TStrip {
        TReportBand* band = nullptr;
        double height = 0;
        std::vector<TDisplayItem> items;
    };
    // Where the next page starts: enough to lay it out again later without the pages
    // before it. Small (a row position) unless a band breaks across the page.
    struct TCheckpoint {
        int pageNumber = 0; // of the page before
        int position = -1;  // the dataset's row
        bool haveRow = false;
        bool rowStarted = false;
        bool done = false;
        bool summaryStarted = false;
        std::vector<TReportBand*> pendingBands;
        std::shared_ptr<const TStrip> rest;
    };
    TCheckpoint Checkpoint() const;
    // Goes back (or forward) to a place taken by Checkpoint() in this run.
    void Restore(const TCheckpoint& checkpoint);

private:

    TStrip Build(TReportBand& band);
    bool FireBeforePrint(TReportBand& band);
    void PrintBands(TBandType type, TReportPage& page, double& y);
    // Puts the strip's items on the page (moving them out of the strip).
    void Place(TStrip& strip, double height, TReportPage& page, double y);
    // Cuts the strip at most `room` down, between its items where it can; returns the
    // part that goes on this page and leaves the rest in `strip`.
    TStrip Cut(TStrip& strip, double room);
    void FillDetails(TReportPage& page, double& y, double bottom);
    void StartRow();

    TReport& report_;
    QPointer<TDataSet> dataSet_;
    qint64 bookmark_ = -1;
    TTextMetrics metrics_;
    QDateTime printTime_;
    int pageNumber_ = 0;
    bool haveRow_ = false;
    bool rowStarted_ = false; // its detail bands' before-print events have run
    bool done_ = false;
    bool summaryStarted_ = false; // the summary bands are pending or printed
    // The detail bands of the row in progress that have not printed yet, and what is left
    // of one that broke across pages.
    std::deque<TReportBand*> pendingBands_;
    std::optional<TStrip> rest_;
};
