#pragma once

#include "platform/ui/grid/TcxGridTableView.h"

class TcxGridBand;
class TcxGridDBBandedColumn;

// A banded grid view: columns grouped under bands, the band captions in a header row
// above the column captions. Columns show band by band, each band's in their ColIndex
// order; the columns of a hidden band are hidden with it.
class TcxGridDBBandedTableView : public TcxGridTableView {
    Q_OBJECT

public:
    explicit TcxGridDBBandedTableView(QWidget* grid, const QString& name = {});
    ~TcxGridDBBandedTableView() override;

    int BandCount() const { return int(bands_.size()); }
    TcxGridBand* Bands(int index) const;
    TcxGridBand* AddBand(const QString& caption = {}, const QString& name = {});
    TcxGridDBColumn* CreateColumn(const QString& name = {}) override;
    TcxGridDBBandedColumn* BandedColumns(int index) const;

    // Used by bands and banded columns.
    void AddBandObject(TcxGridBand* band);
    int IndexOfBand(const TcxGridBand* band) const;
    void BandsChanged();
    // Horizontal extent of a band in the viewport (empty while nothing of it shows).
    QRect BandBounds(int bandIndex) const;

protected:
    QList<TcxGridDBColumn*> DisplayOrder() const override;
    bool ColumnShown(const TcxGridDBColumn* column) const override;

private:
    QList<TcxGridBand*> bands_;
};
