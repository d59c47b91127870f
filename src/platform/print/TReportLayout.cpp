/*
 * Turns a report's bands and the rows of its dataset into pages of display items placed in
 * millimetres. NextPage prints the headers from the top, lets FillDetails use the space down to
 * the footers, then prints those. A band becomes a strip in Build, is split by Cut when even a
 * fresh page is too short for it, and reaches the page through Place. What is unfinished between
 * pages sits in the row flags, pendingBands_ and rest_, which Checkpoint and Restore copy so that
 * a page can be laid out again.
 */
#include "TReportLayout.h"

#include "platform/db/TDataSet.h"
#include "platform/print/TReport.h"
#include "platform/print/TReportBand.h"
#include "platform/print/items/TReportItem.h"

namespace {
constexpr double kEps = 1e-6; // millimetres; sums of line heights drift by less

bool Visible(const QColor& color) {
    return color.alpha() > 0 && color != QColor(Qt::white);
}

TDisplayItem LineItem(QPointF from, QPointF to, const TFrame& frame, const QString& name) {
    TDisplayItem line;
    line.kind = TDisplayItem::Line;
    line.rect = QRectF(from, to);
    line.color = frame.Color;
    line.penWidth = frame.WidthMm;
    line.name = name;
    return line;
}
} // namespace

TReportLayout::TReportLayout(TReport& report) : report_(report) {
    // The event comes first because it may still set the print time and the dataset, both read
    // below.
    if (report.BeforePrint) report.BeforePrint(report);
    printTime_ =
        report.PrintDateTime().isValid() ? report.PrintDateTime() : QDateTime::currentDateTime();
    dataSet_ = report.DataSet();
    if (!dataSet_) return;
    if (!dataSet_->Active()) dataSet_->Open();
    // The grids on the dataset would follow every row otherwise.
    dataSet_->DisableControls();
    // The bookmark has to be taken before First() leaves the user's row. The destructor does not
    // run for an object whose constructor throws, so the catch enables the controls itself.
    try {
        bookmark_ = dataSet_->GetBookmark();
        dataSet_->First();
        haveRow_ = !dataSet_->Eof();
    } catch (...) {
        dataSet_->EnableControls();
        throw;
    }
}

TReportLayout::~TReportLayout() {
    if (!dataSet_) return;
    // An exception must not leave a destructor, and EnableControls below still has to run.
    try {
        if (dataSet_->Active() && dataSet_->BookmarkValid(bookmark_))
            dataSet_->GotoBookmark(bookmark_);
    } catch (...) {
        // The row the user was on is a courtesy; the report is what was asked for.
    }
    dataSet_->EnableControls();
}

bool TReportLayout::FireBeforePrint(TReportBand& band) {
    bool print = true;
    if (band.BeforePrint) band.BeforePrint(band, print);
    return print;
}

TReportLayout::TStrip TReportLayout::Build(TReportBand& band) {
    TPrintContext context;
    context.report = &report_;
    context.metrics = &metrics_;
    context.pageNumber = pageNumber_;
    context.printTime = printTime_;
    context.bandWidthMm = report_.PrintableWidthMm();
    context.bandColor = band.Color();
    TStrip strip;
    strip.band = &band;
    double growth = 0;
    // Growths do not add up, the largest one counts: a 10 mm band whose items grow by 0, 4 and 7
    // mm gives a 17 mm strip.
    for (const TReportItem* item : band.Items())
        if (item->Enabled()) growth = std::max(growth, item->Produce(context, strip.items));
    strip.height = report_.ToMm(band.Height()) + growth;
    return strip;
}

void TReportLayout::Place(TStrip& strip, double height, TReportPage& page, double y) {
    const double x = report_.MarginsMm().left();
    const double width = report_.PrintableWidthMm();
    const QString& name = strip.band->objectName();
    // The page's list is in drawing order: the fill goes in first so that it covers no item, the
    // frame last.
    if (Visible(strip.band->Color())) {
        TDisplayItem fill;
        fill.kind = TDisplayItem::Rect;
        fill.rect = QRectF(x, y, width, height);
        fill.color = strip.band->Color();
        fill.name = name;
        page.items.push_back(std::move(fill));
    }
    for (TDisplayItem& item : strip.items) {
        item.rect.translate(x, y);
        page.items.push_back(std::move(item));
    }
    strip.items.clear();
    const TFrame& frame = strip.band->Frame();
    const double right = x + width, bottom = y + height;
    if (frame.DrawTop) page.items.push_back(LineItem({x, y}, {right, y}, frame, name));
    if (frame.DrawBottom) page.items.push_back(LineItem({x, bottom}, {right, bottom}, frame, name));
    if (frame.DrawLeft) page.items.push_back(LineItem({x, y}, {x, bottom}, frame, name));
    if (frame.DrawRight) page.items.push_back(LineItem({right, y}, {right, bottom}, frame, name));
}

void TReportLayout::PrintBands(TBandType type, TReportPage& page, double& y) {
    for (TReportBand* band : report_.Bands(type)) {
        if (!band->Enabled() || !FireBeforePrint(*band)) continue;
        TStrip strip = Build(*band);
        const double height = strip.height;
        Place(strip, height, page, y);
        y += height;
    }
}

TReportLayout::TStrip TReportLayout::Cut(TStrip& strip, double room) {
    // Texts and pictures are never cut in two: move the cut above any that it crosses.
    double cut = room;
    // A cut moved up may cross another item, hence the repeat: with room 50, a text from 45 to 55
    // moves it to 45, then a picture from 40 to 47 moves it to 40. Each move is upwards by more
    // than kEps, so the loop ends.
    for (bool moved = true; moved;) {
        moved = false;
        for (const TDisplayItem& item : strip.items) {
            if (item.kind != TDisplayItem::Text && item.kind != TDisplayItem::Image) continue;
            if (item.rect.top() < cut - kEps && item.rect.bottom() > cut + kEps) {
                cut = item.rect.top();
                moved = true;
            }
        }
    }
    // Nothing fits whole even on an empty page: cut through rather than never end.
    if (cut <= kEps) cut = room > kEps ? room : strip.height;

    TStrip part;
    part.band = strip.band;
    part.height = cut;
    std::vector<TDisplayItem> rest;
    for (TDisplayItem& item : strip.items) {
        // A filled area may be split. One from 20 to 80 cut at 50 becomes 20 to 50 in this part
        // and 0 to 30 in the rest.
        if (item.kind == TDisplayItem::Rect && item.rect.top() < cut && item.rect.bottom() > cut) {
            TDisplayItem below = item;
            below.rect.setTop(cut);
            below.rect.translate(0, -cut);
            rest.push_back(std::move(below));
            item.rect.setBottom(cut);
            part.items.push_back(std::move(item));
        } else if (item.rect.top() < cut - kEps ||
                   (item.kind == TDisplayItem::Line && item.rect.top() <= cut + kEps)) {
            // A line lying on the cut stays with the part above; a text starting there goes below.
            part.items.push_back(std::move(item));
        } else {
            item.rect.translate(0, -cut);
            rest.push_back(std::move(item));
        }
    }
    strip.items = std::move(rest);
    strip.height = std::max(0.0, strip.height - cut);
    return part;
}

void TReportLayout::StartRow() {
    // The events of all the row's bands run here, before any is built, so a band put back for the
    // next page is not asked again.
    pendingBands_.clear();
    for (TReportBand* band : report_.Bands(TBandType::btDetail))
        if (band->Enabled() && FireBeforePrint(*band)) pendingBands_.push_back(band);
    // Set even when no band is pending, so that a row whose bands were all skipped is still
    // stepped over.
    rowStarted_ = true;
}

void TReportLayout::FillDetails(TReportPage& page, double& y, double bottom) {
    bool fresh = true; // no detail on this page yet
    // Each pass takes the first that applies: the rest of a broken band, a pending band, the step
    // to the next row, that row's events, the summary. Next() waits until the row's bands are
    // placed, even across pages, because they print from the current row.
    for (;;) {
        TStrip strip;
        bool remainder = false;
        if (rest_) {
            strip = std::move(*rest_);
            rest_.reset();
            remainder = true;
        } else if (!pendingBands_.empty()) {
            strip = Build(*pendingBands_.front());
            pendingBands_.pop_front();
        } else if (rowStarted_) {
            rowStarted_ = false;
            if (dataSet_) dataSet_->Next();
            haveRow_ = dataSet_ && !dataSet_->Eof();
            continue;
        } else if (haveRow_) {
            StartRow();
            continue;
        } else if (!summaryStarted_) {
            // Every row printed: the summary bands follow, as detail bands do.
            summaryStarted_ = true;
            for (TReportBand* band : report_.Bands(TBandType::btSummary))
                if (band->Enabled() && FireBeforePrint(*band)) pendingBands_.push_back(band);
            continue;
        } else {
            return;
        }

        const double room = bottom - y;
        if (strip.height <= room + kEps) {
            const double height = strip.height;
            Place(strip, height, page, y);
            y += height;
            fresh = false;
            continue;
        }
        if (!fresh) {
            // On the next page; a whole band is laid out again there, for its page number.
            if (remainder)
                rest_ = std::move(strip);
            else
                pendingBands_.push_front(strip.band);
            return;
        }
        // Reached only while the page has no detail yet, so waiting for another page would gain
        // nothing. With 250 mm of room and no text across the cuts, a 600 mm strip prints as 250,
        // 250 and 100.
        TStrip part = Cut(strip, room);
        Place(part, part.height, page, y);
        y += part.height;
        if (strip.height > kEps || !strip.items.empty()) rest_ = std::move(strip);
        return;
    }
}

bool TReportLayout::NextPage(TReportPage& page) {
    if (done_) return false;
    page = TReportPage();
    page.number = ++pageNumber_;
    page.sizeMm = report_.PageSizeMm();
    const QMarginsF margins = report_.MarginsMm();

    double y = margins.top();
    PrintBands(TBandType::btPageHeader, page, y);
    PrintBands(TBandType::btColumnHeader, page, y);
    // Footer space is reserved from the declared heights, before the footers' events run. On 297
    // mm paper with a 10 mm margin and a 15 mm footer, details end at 272.
    double footerHeight = 0;
    for (const TReportBand* band : report_.Bands(TBandType::btPageFooter))
        if (band->Enabled()) footerHeight += report_.ToMm(band->Height());
    double footerTop = page.sizeMm.height() - margins.bottom() - footerHeight;
    FillDetails(page, y, footerTop);
    PrintBands(TBandType::btPageFooter, page, footerTop);

    // Worked out now, so that Done() is right as soon as the last page is laid out. It starts
    // false, which gives a report without rows its one page.
    done_ = !haveRow_ && !rowStarted_ && summaryStarted_ && pendingBands_.empty() && !rest_;
    return true;
}

TReportLayout::TCheckpoint TReportLayout::Checkpoint() const {
    TCheckpoint c;
    c.pageNumber = pageNumber_;
    c.position = dataSet_ ? dataSet_->CurrentPosition() : -1;
    c.haveRow = haveRow_;
    c.rowStarted = rowStarted_;
    c.done = done_;
    c.summaryStarted = summaryStarted_;
    c.pendingBands.assign(pendingBands_.begin(), pendingBands_.end());
    // A copy, because laying out the next page empties rest_.
    if (rest_) c.rest = std::make_shared<const TStrip>(*rest_);
    return c;
}

void TReportLayout::Restore(const TCheckpoint& c) {
    pageNumber_ = c.pageNumber;
    haveRow_ = c.haveRow;
    rowStarted_ = c.rowStarted;
    done_ = c.done;
    summaryStarted_ = c.summaryStarted;
    pendingBands_.assign(c.pendingBands.begin(), c.pendingBands.end());
    rest_.reset();
    if (c.rest) rest_ = *c.rest;
    // Positions count from 0 and record numbers from 1: position 4 is record 5.
    if (dataSet_ && c.position >= 0 && dataSet_->CurrentPosition() != c.position)
        dataSet_->SetRecNo(c.position + 1);
}
