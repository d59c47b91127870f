/*
 * Passes its arguments to TcxGridTableView and adds no behaviour.
 */
#include "TcxGridDBTableView.h"

TcxGridDBTableView::TcxGridDBTableView(QWidget* grid, const QString& name)
    : TcxGridTableView(grid, name) {}
