/*
 * Keeps a band's caption and visibility and tells the view of changes, so that it reorders its
 * columns and repaints its header.
 */
#include "TcxGridBand.h"

#include "platform/ui/grid/TcxGridDBBandedColumn.h"
#include "platform/ui/grid/TcxGridDBBandedTableView.h"

TcxGridBand::TcxGridBand(TcxGridDBBandedTableView* view, const QString& name)
    : QObject(view), view_(view) {
    setObjectName(name);
    view_->AddBandObject(this);
}

int TcxGridBand::Index() const {
    return view_->IndexOfBand(this);
}

void TcxGridBand::SetCaption(const QString& caption) {
    caption_ = caption;
    view_->BandsChanged();
}

void TcxGridBand::SetVisible(bool on) {
    visible_ = on;
    view_->BandsChanged();
}

int TcxGridBand::Width() const {
    int width = 0;
    // Adds the widths asked for, not those on screen, and does not look at the band's own
    // visibility.
    for (int i = 0; i < view_->ColumnCount(); ++i) {
        auto* c = view_->BandedColumns(i);
        if (c && c->Position().BandIndex == Index() && c->Visible()) width += c->Width();
    }
    return width;
}
