#pragma once

#include <QObject>

class TcxGridDBBandedTableView;

// A band of a banded view: a caption over the columns placed in it.
class TcxGridBand : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)

public:
    // Appended to the view's bands.
    explicit TcxGridBand(TcxGridDBBandedTableView* view, const QString& name = {});

    int Index() const;
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    bool Visible() const { return visible_; }
    void SetVisible(bool on);
    // The sum of the widths of its shown columns.
    int Width() const;

private:
    TcxGridDBBandedTableView* view_;
    QString caption_;
    bool visible_ = true;
};
