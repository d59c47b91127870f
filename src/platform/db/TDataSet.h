#pragma once

#include "TField.h"
#include "TRowStore.h"
#include "TUpdateCache.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class TDataSource;
class TDataSetAccess;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
enum class TDataEvent {
    deActiveChanged, // opened or closed
    deDataSetChange, // rows came or went, or the whole row set changed
    deRecordChange,  // a field of the current row changed (info: the field, or null for all)
    deDataSetScroll, // the current row moved (info: distance)
    deUpdateState,   // state changed (browse, edit, insert)
    deUpdateRecord,  // controls write their pending edits into the fields
    deLayoutChange,  // fields were rebuilt
    deRowsFetched    // more rows came from the cursor at the end (info: how many)
};

// Identifies a row for as long as the dataset stays open.
using TBookmark = qint64;

struct TLocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
    // Looks only among the first so many rows (fetching up to them); 0 looks through all.
    int withinRows = 0;
};

// A set of rows with a current row, states, navigation, events and a cache of pending
// updates. Rows are fetched lazily from the subclass's cursor.
class TDataSet : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(bool CachedUpdates READ CachedUpdates WRITE SetCachedUpdates)

public:
    using TDataSetNotifyEvent = std::function<void(TDataSet*)>;

    explicit TDataSet(QObject* owner = nullptr);
    ~TDataSet() override;

    // Events. A handler that throws stops the operation; see each operation for the state
    // the dataset is left in.
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, OnNewRecord;
    TDataSetNotifyEvent BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost;
    TDataSetNotifyEvent BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete;
    TDataSetNotifyEvent BeforeScroll, AfterScroll;

    void Open();
    void Close();
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    TDataSetState State() const { return state_; }

    // Navigation.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty();
    int RecNo() const { return cur_ + 1; } // 1-based; 0 when there is no row
    void SetRecNo(int recNo);
    // Number of rows; reads the whole result first.
    int RecordCount();
    bool Locate(const QString& fieldNames, const QVariantList& values, TLocateOptions options = {});
    TBookmark GetBookmark() const;
    bool BookmarkValid(TBookmark bookmark) const;
    void GotoBookmark(TBookmark bookmark);

    // Editing.
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts a pending edit (or cancels an insert that nobody touched) before moving on.
    void CheckBrowseMode();
    // Asks the bound controls to write their pending edits into the fields.
    void UpdateRecord();
    bool Modified() const { return modified_; }

    // Fields.
    int FieldCount() const { return int(fields_.size()); }
    TField* Fields(int index) const;
    TField* FindField(const QString& name) const;
    TField* FieldByName(const QString& name) const; // throws when there is none
    QStringList FieldNames() const;

    // Cached updates.
    bool CachedUpdates() const { return cachedUpdates_; }
    void SetCachedUpdates(bool on);
    bool UpdatesPending() const;
    TUpdateStatus UpdateStatus() const;
    // Sends every cached change to the database, in the order it was made. The cache is
    // kept until CommitUpdates(); a failure leaves it whole.
    void ApplyUpdates();
    // The applied changes become the rows' stored values; the cache empties.
    void CommitUpdates();
    // Drops every change not committed: edits and inserts (posted or not) are undone and
    // deleted rows come back.
    void CancelUpdates();

    // Controls.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // Row access by position without moving the current row (grids, reports). Positions
    // count the rows fetched so far.
    int FetchedCount() const { return int(order_.size()); }
    bool AllFetched() const { return allFetched_; }
    // Fetches up to count more rows; returns how many came.
    int FetchMore(int count);
    void FetchAll();
    // Before a statement that writes on the same connection. A result with a few rows left
    // reads them. A longer one whose rows have a key lets go of its cursor instead: the rows
    // it holds stay as they are, and the rest comes from a new cursor, run after the write,
    // when rows past them are wanted (rows it already holds are not taken twice). One
    // without a key reads to its end.
    void BeforeConnectionWrite();
    QVariant RowValue(int position, int column) const;
    int CurrentPosition() const { return cur_; }
    // Bytes held for the fetched rows (row store and row order), for measurements.
    size_t RowMemoryBytes() const {
        return store_.MemoryBytes() + order_.capacity() * sizeof(uint32_t);
    }

protected:
    struct TFieldDef {
        QString name;
        TFieldType type;
        TFieldLimit limit = {};
    };

    // The subclass opens its cursor and describes its columns; it may leave the first row
    // ready to be fetched.
    virtual std::vector<TFieldDef> OpenCursor() = 0;
    virtual void CloseCursor() = 0;
    // Appends the cursor's next row to the store; false at the end of the result.
    virtual bool FetchRow(TRowStore& store) = 0;
    // Columns whose values tell the result's rows apart (none when nothing does).
    virtual std::vector<int> KeyColumns() const { return {}; }
    // Lets go of the cursor without reading on, the dataset staying open.
    virtual void DropCursor() { CloseCursor(); }
    // Runs the statement again, as it was opened, for a new cursor over the same columns.
    virtual void ReopenCursor() { OpenCursor(); }
    // Sends one change to the database (not called for changes that need no statement).
    virtual void ApplyChange(TUpdateKind kind, const std::vector<QVariant>& values,
                             const std::vector<QVariant>& oldValues);
    // Runs the changes of one save (a post, a delete, a whole cache) so that they take
    // effect together or not at all.
    virtual void Save(const std::function<void()>& changes) { changes(); }

    void CheckActive() const;
    [[noreturn]] void Fail(const QString& message) const;
    // Closes without running any event (for destructors of subclasses).
    void CloseWithoutEvents();

private:
    // Fields and data sources reach these through TDataSetAccess.
    friend class TDataSetAccess;
    QVariant GetFieldValue(int index) const;
    // The stored cell at a position, when the row shows what was read (no edit, cached
    // change or local insert over it); false otherwise.
    bool StoredCell(int position, int column, TCell& cell) const;
    QVariant GetOldFieldValue(int index) const;
    void SetFieldValue(int index, const QVariant& value);
    bool IsFieldModified(int index) const;
    void AttachDataSource(TDataSource* source);
    void DetachDataSource(TDataSource* source);
    void DataEvent(TDataEvent event, qintptr info = 0);

    // Ids of rows inserted here; the others are positions in the row store.
    static constexpr uint32_t kLocalBit = 0x80000000u;

    void Fire(const TDataSetNotifyEvent& handler);
    void InternalClose();
    bool EnsureFetched(int position);
    void DoInsert(bool append);
    void ScrollTo(int position);
    void SetState(TDataSetState state);
    std::vector<QVariant> RowValues(uint32_t id) const;
    std::vector<QVariant> RowBase(uint32_t id) const;
    QVariant CellValue(uint32_t id, int column) const;
    bool HasCurrentRow() const { return cur_ >= 0 && cur_ < int(order_.size()); }
    void RemoveFromOrder(int position);
    // A new cursor for the rows past those held, after the cursor was let go.
    void Resume();
    // What identifies a row: its key columns' values, as stored or as given.
    QString StoredKey(uint32_t id) const;
    QString ValuesKey(const std::vector<QVariant>& values) const;

    TDataSetState state_ = TDataSetState::dsInactive;
    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<TFieldType> types_;
    TRowStore store_;
    std::vector<uint32_t> order_; // visible rows, in order
    TUpdateCache cache_;
    uint32_t nextLocal_ = kLocalBit;
    bool allFetched_ = true;
    // The cursor was let go before a write; the rows past those held come from a new one.
    bool released_ = false;
    std::vector<int> keyColumns_;
    // While a new cursor is read: the keys of the rows held when it was run.
    std::unordered_set<QString> heldKeys_;
    int cur_ = -1;
    bool eof_ = true;
    bool bof_ = true;

    // Edit buffer of the row being edited or inserted.
    std::vector<QVariant> editBuffer_;
    std::vector<bool> blobModified_;
    uint32_t editId_ = 0;
    bool modified_ = false;

    bool cachedUpdates_ = false;
    int disableCount_ = 0;
    bool pendingChange_ = false;
    std::vector<TDataSource*> sources_;
};

// Inline: the reads of every field of every row go through here.
inline bool TDataSet::StoredCell(int position, int column, TCell& cell) const {
    if (position < 0 || size_t(position) >= order_.size()) return false;
    const uint32_t id = order_[size_t(position)];
    if (id & kLocalBit) return false;
    if (id == editId_ && (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert))
        return false;
    if (!cache_.Empty() && cache_.Find(id)) return false;
    cell = store_.Read(id, column);
    return true;
}
