#pragma once

#include "platform/ui/grid/TcxGridTableView.h"

// What a view's columns and summaries tell their view and ask of it. Only they include
// this header: nothing here is for a screen to call.
class TcxGridTableViewPrivate {
public:
    // A column joins or leaves the view's columns.
    static void AddColumn(TcxGridTableView* view, TcxGridDBColumn* column);
    static void RemoveColumn(TcxGridTableView* view, TcxGridDBColumn* column);
    static int IndexOfColumn(const TcxGridTableView* view, const TcxGridDBColumn* column);
    static TField* ColumnField(const TcxGridTableView* view, const TcxGridDBColumn* column);
    // The width on screen (0 while hidden).
    static int ActualWidth(const TcxGridTableView* view, const TcxGridDBColumn* column);
    // A column's caption, binding or visibility changed (layout: the set of model columns).
    static void ColumnChanged(TcxGridTableView* view, bool layout);
    static void ColumnGeometryChanged(TcxGridTableView* view);
    static void SortChanged(TcxGridTableView* view);
    // The summaries or the rows under them changed.
    static void FooterChanged(TcxGridTableView* view);
};
