#pragma once

#include "platform/ui/app/UiTypes.h"

#include <QFrame>
#include <QPointer>

class QScrollBar;
class TcxGridFooter;
class TcxGridTableView;

// The grid control that shows a view (cxGrid1): the view's rows, its footer when the view
// asks for one, and the horizontal scroll bar under both. A view created with the grid as
// its parent joins it; the first one is shown.
class TcxGrid : public QFrame {
    Q_OBJECT

public:
    explicit TcxGrid(QWidget* parent, const QString& name = {});
    ~TcxGrid() override;

    TcxGridTableView* ActiveView() const { return view_; }
    void SetActiveView(TcxGridTableView* view);
    TcxGridFooter* Footer() const { return footer_; }
    void SetAlign(TAlign align);

    // Used by the views.
    void AddView(TcxGridTableView* view);
    void RemoveView(TcxGridTableView* view);
    void UpdateFooter();

private:
    void SyncScrollBar();

    QPointer<TcxGridTableView> view_;
    TcxGridFooter* footer_;
    QScrollBar* scrollBar_;
};
