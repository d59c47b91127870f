#include "TcxGridDBBandedColumn.h"

#include "platform/ui/grid/TcxGridDBBandedTableView.h"

TcxGridDBBandedColumn::TcxGridDBBandedColumn(TcxGridDBBandedTableView* view, const QString& name)
    : TcxGridDBColumn(view, name) {
    // Placed last in the first band until the code says otherwise.
    position_.ColIndex = Index();
}

void TcxGridDBBandedColumn::SetPosition(int bandIndex, int colIndex) {
    position_ = {bandIndex, colIndex};
    static_cast<TcxGridDBBandedTableView*>(GridView())->BandsChanged();
}
