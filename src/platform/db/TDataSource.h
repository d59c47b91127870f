#pragma once

#include "TDataSet.h"

#include <QObject>
#include <QPointer>
#include <vector>

class TDataLink;

// Links a dataset to the controls that show it: tells them of state changes, row changes
// and scrolling, and asks them to write a pending edit before a post.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* owner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    TDataSetState State() const;
    // Typing into a control puts the dataset in edit mode when this is on.
    bool AutoEdit = true;
    void Edit();

    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);
    void Notify(TDataEvent event, qintptr info);

private:
    QPointer<TDataSet> dataSet_;
    std::vector<TDataLink*> links_;
};

// A control's end of a data source.
class TDataLink {
public:
    TDataLink() = default;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;
    virtual ~TDataLink();

    TDataSource* DataSource() const { return source_; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const { return source_ ? source_->DataSet() : nullptr; }
    bool Active() const { return DataSet() && DataSet()->Active(); }
    bool Editing() const;

    virtual void ActiveChanged() {}
    virtual void LayoutChanged() {}
    virtual void DataSetChanged() {}
    virtual void RowsFetched(int /*count*/) {}
    virtual void RecordChanged(TField* /*field*/) {}
    virtual void DataSetScrolled(int /*distance*/) {}
    virtual void EditingChanged() {}
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    TDataSource* source_ = nullptr;
};
