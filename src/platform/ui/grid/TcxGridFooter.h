#pragma once

#include <QPointer>
#include <QWidget>

class TcxGridTableView;

// The footer row under a view's columns: each summary in a sunken box under its column,
// moving with the columns as they are resized or scrolled.
class TcxGridFooter : public QWidget {
    Q_OBJECT

public:
    explicit TcxGridFooter(QWidget* parent);

    void SetView(TcxGridTableView* view);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPointer<TcxGridTableView> view_;
};
