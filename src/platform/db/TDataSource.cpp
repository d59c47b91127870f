/*
 * Passes dataset events on to the links registered with a source, and the links' requests to edit
 * back to the dataset. A source joins its dataset through TDataSetAccess; a link joins a source
 * through its own SetDataSource, which keeps the link's pointer and the source's list in step.
 * Notify turns an event into one virtual call per link.
 */
#include "TDataSource.h"

#include "TDataSet_p.h"

#include <algorithm>

TDataSource::TDataSource(QObject* owner) : QObject(owner) {}

TDataSource::~TDataSource() {
    SetDataSet(nullptr);
    const auto links = links_;
    // Cleared directly, so that a link outliving the source does not later call RemoveLink on a
    // destroyed object.
    for (TDataLink* l : links)
        l->source_ = nullptr;
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet_ == dataSet) return;
    if (dataSet_) TDataSetAccess::Detach(*dataSet_, this);
    dataSet_ = dataSet;
    if (dataSet_) TDataSetAccess::Attach(*dataSet_, this);
    Notify(TDataEvent::deActiveChanged, 0);
}

TDataSetState TDataSource::State() const {
    return dataSet_ ? dataSet_->State() : TDataSetState::dsInactive;
}

void TDataSource::Edit() {
    // Only browsing moves to editing: an edit or insert under way is left alone.
    if (AutoEdit && dataSet_ && dataSet_->State() == TDataSetState::dsBrowse) dataSet_->Edit();
}

void TDataSource::AddLink(TDataLink* link) {
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void TDataSource::RemoveLink(TDataLink* link) {
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

void TDataSource::Notify(TDataEvent event, qintptr info) {
    // A link may go away while others are told (a control destroyed by a handler).
    const auto links = links_;
    for (TDataLink* l : links) {
        // The loop runs over a copy, so handlers may add or remove links; one added meanwhile is
        // not told of this event.
        if (std::find(links_.begin(), links_.end(), l) == links_.end()) continue;
        switch (event) {
        case TDataEvent::deActiveChanged:
            l->ActiveChanged();
            break;
        case TDataEvent::deLayoutChange:
            l->LayoutChanged();
            break;
        case TDataEvent::deDataSetChange:
            l->DataSetChanged();
            break;
        case TDataEvent::deRowsFetched:
            l->RowsFetched(int(info));
            break;
        case TDataEvent::deRecordChange:
            l->RecordChanged(reinterpret_cast<TField*>(info));
            break;
        case TDataEvent::deDataSetScroll:
            l->DataSetScrolled(int(info));
            break;
        case TDataEvent::deUpdateState:
            l->EditingChanged();
            break;
        case TDataEvent::deUpdateRecord:
            l->UpdateData();
            break;
        }
    }
}

TDataLink::~TDataLink() {
    // The derived part is already gone, so the ActiveChanged called from here is the empty base
    // one.
    SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource* source) {
    if (source_ == source) return;
    if (source_) source_->RemoveLink(this);
    source_ = source;
    if (source_) source_->AddLink(this);
    ActiveChanged();
}

bool TDataLink::Editing() const {
    const TDataSet* ds = DataSet();
    return ds && (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert);
}
