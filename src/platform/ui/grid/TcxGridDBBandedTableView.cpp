/*
 * Adds a row of band captions to the table view. Bands and columns register themselves with the
 * view and call BandsChanged when they change, which rebuilds the column order and repaints the
 * header. DisplayOrder and ColumnShown feed the base class's layout, and the header in turn asks
 * BandBounds where to draw each caption.
 */
#include "TcxGridDBBandedTableView.h"

#include "platform/ui/grid/TcxGridBand.h"
#include "platform/ui/grid/TcxGridDBBandedColumn.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>

namespace {

// Two rows: the bands' captions over the columns' captions.
class BandedHeader : public QHeaderView {
public:
    explicit BandedHeader(TcxGridDBBandedTableView* view)
        : QHeaderView(Qt::Horizontal, view), view_(view) {}

    // Calls the base version by name: the override below returns twice this height.
    int BandHeight() const { return QHeaderView::sizeHint().height(); }

    QSize sizeHint() const override {
        const QSize s = QHeaderView::sizeHint();
        return {s.width(), s.height() * 2};
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        // Moves the column's caption to the lower row and leaves the upper one free for the bands.
        QHeaderView::paintSection(painter, rect.adjusted(0, BandHeight(), 0, 0), logicalIndex);
    }

    void paintEvent(QPaintEvent* e) override {
        QHeaderView::paintEvent(e);
        QPainter p(viewport());
        for (int b = 0; b < view_->BandCount(); ++b) {
            const QRect bounds = view_->BandBounds(b);
            // A band whose columns are all hidden has no bounds and gets no caption.
            if (bounds.isEmpty()) continue;
            QStyleOptionHeader opt;
            initStyleOption(&opt);
            opt.rect = QRect(bounds.left(), 0, bounds.width(), BandHeight());
            opt.text = view_->Bands(b)->Caption();
            opt.textAlignment = Qt::AlignCenter;
            opt.section = b;
            opt.position = QStyleOptionHeader::Middle;
            style()->drawControl(QStyle::CE_Header, &opt, &p, this);
        }
    }

private:
    TcxGridDBBandedTableView* view_;
};

} // namespace

TcxGridDBBandedTableView::TcxGridDBBandedTableView(QWidget* grid, const QString& name)
    : TcxGridTableView(grid, name) {
    InstallHeader(new BandedHeader(this));
}

TcxGridDBBandedTableView::~TcxGridDBBandedTableView() = default;

TcxGridBand* TcxGridDBBandedTableView::Bands(int index) const {
    return index >= 0 && index < bands_.size() ? bands_.at(index) : nullptr;
}

TcxGridBand* TcxGridDBBandedTableView::AddBand(const QString& caption, const QString& name) {
    // The band's constructor adds it to bands_ through AddBandObject, so appending it here would
    // list it twice.
    auto* band = new TcxGridBand(this, name);
    band->SetCaption(caption);
    return band;
}

TcxGridDBColumn* TcxGridDBBandedTableView::CreateColumn(const QString& name) {
    return new TcxGridDBBandedColumn(this, name);
}

TcxGridDBBandedColumn* TcxGridDBBandedTableView::BandedColumns(int index) const {
    // The cast passes on the null that Columns gives for an index out of range.
    return qobject_cast<TcxGridDBBandedColumn*>(Columns(index));
}

void TcxGridDBBandedTableView::AddBandObject(TcxGridBand* band) {
    bands_.append(band);
    BandsChanged();
}

int TcxGridDBBandedTableView::IndexOfBand(const TcxGridBand* band) const {
    return int(bands_.indexOf(const_cast<TcxGridBand*>(band)));
}

void TcxGridDBBandedTableView::BandsChanged() {
    RebuildOrder();
    horizontalHeader()->viewport()->update();
}

QRect TcxGridDBBandedTableView::BandBounds(int bandIndex) const {
    QRect bounds;
    for (int i = 0; i < ColumnCount(); ++i) {
        const TcxGridDBBandedColumn* c = BandedColumns(i);
        if (!c || c->Position().BandIndex != bandIndex) continue;
        // Hidden columns have empty bounds and add nothing. Shown columns at 0 to 100 and 100 to
        // 150 give a band 150 wide.
        const QRect r = ColumnBounds(c);
        if (!r.isEmpty()) bounds = bounds.isEmpty() ? r : bounds.united(r);
    }
    return bounds;
}

QList<TcxGridDBColumn*> TcxGridDBBandedTableView::DisplayOrder() const {
    QList<TcxGridDBColumn*> order;
    for (int i = 0; i < ColumnCount(); ++i)
        order.append(Columns(i));
    auto key = [](const TcxGridDBColumn* c) {
        const auto* b = qobject_cast<const TcxGridDBBandedColumn*>(c);
        return b ? std::make_pair(b->Position().BandIndex, b->Position().ColIndex)
                 : std::make_pair(0, 0);
    };
    // Pairs compare by band first, so (0, 5) comes before (1, 0). The stable sort keeps creation
    // order among columns with equal pairs.
    std::stable_sort(
        order.begin(), order.end(),
        [&](const TcxGridDBColumn* a, const TcxGridDBColumn* b) { return key(a) < key(b); });
    return order;
}

bool TcxGridDBBandedTableView::ColumnShown(const TcxGridDBColumn* column) const {
    if (!column->Visible()) return false;
    // Without bands a column's own visibility decides; once there are bands, a column whose band
    // index matches none is hidden.
    if (bands_.isEmpty()) return true;
    const auto* c = qobject_cast<const TcxGridDBBandedColumn*>(column);
    const TcxGridBand* band = Bands(c ? c->Position().BandIndex : 0);
    return band && band->Visible();
}
