#pragma once

#include "platform/ui/grid/TcxGridTableView.h"

// A grid table view: one header row of columns over the rows of its data source.
class TcxGridDBTableView : public TcxGridTableView {
    Q_OBJECT

public:
    // In a grid: TcxGrid shows it and its footer.
    explicit TcxGridDBTableView(QWidget* grid, const QString& name = {});
};
