#pragma once

#include "platform/ui/grid/TcxGridDBColumn.h"

class TcxGridDBBandedTableView;

// A column of a banded view, placed in a band at a position among the band's columns.
class TcxGridDBBandedColumn : public TcxGridDBColumn {
    Q_OBJECT

public:
    struct TPosition {
        int BandIndex = 0;
        int ColIndex = 0;
    };

    explicit TcxGridDBBandedColumn(TcxGridDBBandedTableView* view, const QString& name = {});

    TPosition Position() const { return position_; }
    void SetPosition(int bandIndex, int colIndex);

private:
    TPosition position_;
};
