#pragma once

#include "platform/db/TDataSource.h"
#include "platform/ui/app/UiTypes.h"

#include <QFlags>
#include <QWidget>
#include <functional>

class QToolButton;

// A row of buttons that move through a dataset and insert, delete, edit, post or cancel its
// rows. Only the buttons in VisibleButtons show; they never take the focus, so an edit box
// being typed in keeps it (and writes its text when the dataset posts).
class TDBNavigator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(bool ConfirmDelete READ ConfirmDelete WRITE SetConfirmDelete)

public:
    enum class TNavigateBtn {
        nbFirst = 0x1,
        nbPrior = 0x2,
        nbNext = 0x4,
        nbLast = 0x8,
        nbInsert = 0x10,
        nbDelete = 0x20,
        nbEdit = 0x40,
        nbPost = 0x80,
        nbCancel = 0x100
    };
    Q_DECLARE_FLAGS(TButtonSet, TNavigateBtn)
    using TNavClickEvent = std::function<void(QObject* sender, TNavigateBtn button)>;

    explicit TDBNavigator(QWidget* parent, const QString& name = {});
    ~TDBNavigator() override;

    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
    TButtonSet VisibleButtons() const { return visible_; }
    void SetVisibleButtons(TButtonSet buttons);
    bool Flat() const { return flat_; }
    void SetFlat(bool on);
    // Ask before deleting a row (on by default).
    bool ConfirmDelete() const { return confirmDelete_; }
    void SetConfirmDelete(bool on) { confirmDelete_ = on; }

    // After a button's action.
    TNavClickEvent OnClick;

    // Runs a button's action as a click does (failures pass on).
    void BtnClick(TNavigateBtn button);
    QToolButton* Button(TNavigateBtn button) const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    class Link : public TDataLink {
    public:
        explicit Link(TDBNavigator* nav) : nav_(nav) {}
        void ActiveChanged() override { nav_->UpdateButtons(); }
        void DataSetChanged() override { nav_->UpdateButtons(); }
        void DataSetScrolled(int) override { nav_->UpdateButtons(); }
        void EditingChanged() override { nav_->UpdateButtons(); }
        void RowsFetched(int) override { nav_->UpdateButtons(); }

    private:
        TDBNavigator* nav_;
    };

    void UpdateButtons();
    void LayoutButtons();

    QList<QPair<TNavigateBtn, QToolButton*>> buttons_;
    TButtonSet visible_;
    bool flat_ = false;
    bool confirmDelete_ = true;
    Link link_{this};
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TDBNavigator::TButtonSet)
