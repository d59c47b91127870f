/*
 * Presents a result as a list of visible row ids with a current row, reading it from the
 * subclass's cursor in batches as positions are asked for. Rows land in store_ and their ids in
 * order_; typed values wait in editBuffer_ until Post hands them to cache_, so a cell is looked up
 * in the buffer, then the cache, then the store. Moves first settle an open edit through
 * CheckBrowseMode, and bound data sources learn of changes through DataEvent. Before a write on
 * the same connection the cursor may be let go; the next FetchMore then opens a new one and skips
 * rows already held.
 */
#include "TDataSet.h"

#include "EDatabaseError.h"
#include "EFieldLimitError.h"
#include "FieldCells.h"
#include "TDataSource.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/Variants.h"

#include <algorithm>

namespace {
// Rows read when a dataset opens, and on each later demand: about one screen.
constexpr int kBatch = 64;
// Rows a result reads on before a write rather than letting go of its cursor.
constexpr int kReadOnBeforeWrite = 1024;
} // namespace

TDataSet::TDataSet(QObject* owner)
    : QObject(owner), cache_([this](uint32_t id, std::vector<QVariant>& out) {
          // Ids with kLocalBit were made by DoInsert and name no row in the store, so there are no
          // stored values to hand the cache.
          if (id & kLocalBit) return false;
          store_.Values(id, types_, out);
          return true;
      }) {}

TDataSet::~TDataSet() {
    // Looping over a copy keeps the iterators valid if a source detaches itself while it is being
    // told.
    const auto sources = sources_;
    for (TDataSource* s : sources)
        s->SetDataSet(nullptr);
}

void TDataSet::Fail(const QString& message) const {
    const QString name = objectName().isEmpty() ? QString() : objectName() + QStringLiteral(": ");
    throw EDatabaseError(name + message);
}

void TDataSet::CheckActive() const {
    if (!Active()) Fail(QStringLiteral("operação não permitida num conjunto de dados fechado"));
}

void TDataSet::Fire(const TDataSetNotifyEvent& handler) {
    // Calling an empty std::function throws, so an event nobody set is skipped here.
    if (handler) handler(this);
}

// ---------------------------------------------------------------- open and close

void TDataSet::Open() {
    if (Active()) return;
    // Fired outside the try block: a handler that throws leaves the dataset closed with no cursor
    // to clean up.
    Fire(BeforeOpen);
    std::vector<TFieldDef> defs;
    try {
        defs = OpenCursor();
        store_.Clear();
        order_.clear();
        cache_.Reset(defs.size());
        allFetched_ = false;
        released_ = false;
        heldKeys_.clear();
        types_.clear();
        // Types stay as declared while the first rows are read, ftUnknown included; the loop
        // further down settles them.
        for (const auto& d : defs)
            types_.push_back(d.type);
        // The first batch is read before any field exists, because columns of unknown type are
        // judged by these rows. A result of exactly 64 rows leaves allFetched_ false until a later
        // fetch finds nothing.
        for (int i = 0; i < kBatch; ++i) {
            if (!FetchRow(store_)) {
                allFetched_ = true;
                break;
            }
            // A row's id is its index in the store, which is why rows must be appended and never
            // moved while the dataset is open.
            order_.push_back(store_.Count() - 1);
        }
    } catch (...) {
        // This also runs when OpenCursor itself threw, so a subclass's CloseCursor must cope with
        // a cursor that did not open. state_ is still dsInactive, so the dataset simply stays
        // closed.
        CloseCursor();
        store_.Clear();
        order_.clear();
        throw;
    }
    // Columns without a declared type take the kind of their first value.
    fields_.clear();
    // For an undeclared column the first non-null cell decides: null, null, 3 gives ftInteger.
    // When the first batch holds nothing but nulls the column stays ftString, whatever later rows
    // contain.
    for (size_t c = 0; c < defs.size(); ++c) {
        TFieldType type = defs[c].type;
        if (type == TFieldType::ftUnknown) {
            type = TFieldType::ftString;
            for (uint32_t r = 0; r < store_.Count(); ++r) {
                const TCellType kind = store_.CellKind(r, int(c));
                if (kind == TCellType::Null) continue;
                if (kind == TCellType::Integer)
                    type = TFieldType::ftInteger;
                else if (kind == TCellType::Float)
                    type = TFieldType::ftFloat;
                else if (kind == TCellType::Blob)
                    type = TFieldType::ftBlob;
                else if (FormatSettings::LooksLikeIsoDateTime(
                             QString::fromUtf8(store_.CellText(r, int(c)).data(),
                                               qsizetype(store_.CellText(r, int(c)).size()))))
                    type = TFieldType::ftDateTime;
                break;
            }
        }
        // types_ and the field must agree, since stored cells are read by types_ and keys are
        // built by the field's type.
        types_[c] = type;
        fields_.push_back(std::make_unique<TField>(this, int(c), defs[c].name, type));
        fields_.back()->SetLimit(defs[c].limit);
    }
    // Local ids count up from 0x80000000 while store ids count up from 0, so the high bit alone
    // tells them apart.
    nextLocal_ = kLocalBit;
    cur_ = order_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = order_.empty();
    modified_ = false;
    // Set before the events below, so that sources and handlers already find an active dataset
    // standing on its first row.
    state_ = TDataSetState::dsBrowse;
    DataEvent(TDataEvent::deActiveChanged);
    Fire(AfterOpen);
    if (!order_.empty()) Fire(AfterScroll);
}

void TDataSet::Close() {
    if (!Active()) return;
    // A handler that throws here keeps the dataset open. Closing does not post an open edit; what
    // was typed is dropped with the buffer.
    Fire(BeforeClose);
    InternalClose();
    Fire(AfterClose);
}

void TDataSet::CloseWithoutEvents() {
    if (Active()) InternalClose();
}

void TDataSet::InternalClose() {
    CloseCursor();
    state_ = TDataSetState::dsInactive;
    editBuffer_.clear();
    cache_.Reset(0);
    order_.clear();
    store_.Clear();
    cur_ = -1;
    bof_ = eof_ = true;
    // With nothing left to fetch, a closed dataset stays out of the fetch loops.
    allFetched_ = true;
    released_ = false;
    heldKeys_.clear();
    // Sent while the fields still exist, so a listener holding a TField pointer can let go of it
    // before the fields are destroyed below.
    DataEvent(TDataEvent::deActiveChanged);
    fields_.clear();
    types_.clear();
}

// ---------------------------------------------------------------- fetching

int TDataSet::FetchMore(int count) {
    if (allFetched_ || !Active()) return 0;
    // After BeforeConnectionWrite let the cursor go there is nothing to read from, so a new one
    // must be opened first.
    if (released_) Resume();
    int got = 0;
    while (got < count) {
        if (!FetchRow(store_)) {
            allFetched_ = true;
            heldKeys_.clear();
            break;
        }
        const uint32_t id = store_.Count() - 1;
        // A reopened cursor starts again from the top. With 1088 rows held, those 1088 come round
        // again, are dropped and are not counted in got, and the loop reads on to the rows past
        // them. Dropping from the store keeps the ids dense.
        if (!heldKeys_.empty() && heldKeys_.count(StoredKey(id))) {
            store_.DropLast();
            continue;
        }
        order_.push_back(id);
        ++got;
    }
    if (got > 0) DataEvent(TDataEvent::deRowsFetched, got);
    return got;
}

void TDataSet::FetchAll() {
    // Sources are told of each batch, and one of them might close the dataset, hence the check for
    // Active on every round.
    while (!allFetched_ && Active())
        FetchMore(4096);
}

void TDataSet::BeforeConnectionWrite() {
    if (!Active() || allFetched_ || released_) return;
    // Called straight after Open, this brings the rows held from 64 to at most 1088; a result that
    // ends within that needs no second cursor.
    FetchMore(kReadOnBeforeWrite);
    if (allFetched_) return;
    // Kept in a member because Resume and FetchMore build their keys from the same columns later.
    keyColumns_ = KeyColumns();
    if (keyColumns_.empty()) {
        FetchAll();
        return;
    }
    DropCursor();
    heldKeys_.clear();
    // From here on allFetched_ is still false, so the next demand for rows goes through FetchMore
    // into Resume.
    released_ = true;
}

void TDataSet::Resume() {
    // released_ is cleared only after this succeeds: if the statement fails, the next fetch tries
    // to reopen again.
    ReopenCursor();
    released_ = false;
    // Every row held, whether shown, deleted here or inserted here, under the key it was read
    // with and the one it shows now: the new cursor may give it either way.
    heldKeys_.clear();
    for (uint32_t id = 0; id < store_.Count(); ++id)
        heldKeys_.insert(StoredKey(id));
    // A row read with key 5 and changed here to 9 puts both 5 and 9 in the set, so it is
    // recognised whether or not the new cursor sees the change.
    cache_.ForEach([this](uint32_t, const TRowChange& change) {
        heldKeys_.insert(ValuesKey(change.Values()));
        if (change.Stored()) heldKeys_.insert(ValuesKey(change.ReadValues()));
    });
    // An edit not yet posted is in neither the store nor the cache, so its key comes from the
    // buffer.
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert)
        heldKeys_.insert(ValuesKey(editBuffer_));
    // A key of nothing but nulls tells no row apart.
    heldKeys_.erase(ValuesKey(std::vector<QVariant>(types_.size())));
}

namespace {
// One key value as text: numbers by their value whatever form they came in.
void AppendKeyPart(QString& key, const QVariant& value, TFieldType type) {
    // Null gets a mark of its own, so that it differs from an empty text.
    if (Variants::IsNull(value)) {
        key += QChar(1);
    } else if (IsNumericType(type)) {
        // Seventeen significant digits keep different doubles apart, while an integer 5 and a
        // float 5.0 both give "5". A value that cannot be converted is keyed by its text instead.
        try {
            key += QString::number(Variants::ToFloat(value), 'g', 17);
        } catch (...) {
            key += Variants::ToString(value);
        }
    } else {
        key += Variants::ToString(value);
    }
    // The separator keeps neighbouring columns from running together: "a", "bc" and "ab", "c"
    // would otherwise give the same key.
    key += QChar(0x1f);
}
} // namespace

QString TDataSet::StoredKey(uint32_t id) const {
    QString key;
    for (int c : keyColumns_)
        AppendKeyPart(key, store_.Value(id, c, types_[size_t(c)]), fields_[size_t(c)]->DataType());
    return key;
}

QString TDataSet::ValuesKey(const std::vector<QVariant>& values) const {
    QString key;
    // Must give the same text as StoredKey for equal values, or held rows would be taken twice. A
    // column past the end of the values counts as null.
    for (int c : keyColumns_)
        AppendKeyPart(key, size_t(c) < values.size() ? values[size_t(c)] : QVariant(),
                      fields_[size_t(c)]->DataType());
    return key;
}

bool TDataSet::EnsureFetched(int position) {
    // Asked for position 200 with 64 rows held, this fetches three batches and stops at 256. A
    // negative position fetches nothing and gives false.
    while (position >= int(order_.size()) && !allFetched_)
        FetchMore(kBatch);
    return position >= 0 && position < int(order_.size());
}

// ---------------------------------------------------------------- values

std::vector<QVariant> TDataSet::RowValues(uint32_t id) const {
    // The values the row shows now, leaving out an edit in progress. A local row the cache does
    // not know gives nulls.
    if (const TRowChange* change = cache_.Find(id)) return change->Values();
    std::vector<QVariant> out(types_.size());
    if (!(id & kLocalBit)) store_.Values(id, types_, out);
    return out;
}

std::vector<QVariant> TDataSet::RowBase(uint32_t id) const {
    // The values as they were read, against RowValues' current ones; Post and Delete pass them on
    // as the old values of a change.
    if (const TRowChange* change = cache_.Find(id)) return change->ReadValues();
    std::vector<QVariant> out(types_.size());
    if (!(id & kLocalBit)) store_.Values(id, types_, out);
    return out;
}

QVariant TDataSet::CellValue(uint32_t id, int column) const {
    // The buffer belongs to one row, so other rows must still be read from the cache or the store
    // during an edit.
    if ((state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) && id == editId_)
        return editBuffer_[size_t(column)];
    if (!cache_.Empty()) {
        if (const TRowChange* change = cache_.Find(id)) return change->Values()[size_t(column)];
    }
    if (id & kLocalBit) return {};
    return store_.Value(id, column, types_[size_t(column)]);
}

QVariant TDataSet::RowValue(int position, int column) const {
    // Rows not fetched yet count as out of range: this answers null and does not read on.
    if (position < 0 || position >= int(order_.size()) || column < 0 || column >= FieldCount())
        return {};
    return CellValue(order_[size_t(position)], column);
}

QVariant TDataSet::GetFieldValue(int index) const {
    if (!HasCurrentRow() || index < 0 || index >= FieldCount()) return {};
    return CellValue(order_[size_t(cur_)], index);
}

QVariant TDataSet::GetOldFieldValue(int index) const {
    if (!HasCurrentRow() || index < 0 || index >= FieldCount()) return {};
    const uint32_t id = order_[size_t(cur_)];
    // Skips the edit buffer on purpose, so the old value stays readable while a new one is being
    // typed.
    if (const TRowChange* change = cache_.Find(id)) return change->ReadValues()[size_t(index)];
    if (id & kLocalBit) return {};
    return store_.Value(id, index, types_[size_t(index)]);
}

void TDataSet::SetFieldValue(int index, const QVariant& value) {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        Fail(QStringLiteral("o conjunto de dados não está em modo de edição ou inserção"));
    // Only the buffer changes; the cache and the database see the value at Post. The index must be
    // that of an existing field.
    editBuffer_[size_t(index)] = value;
    // This flag is what makes CheckBrowseMode post the row rather than cancel it.
    modified_ = true;
    if (fields_[size_t(index)]->IsBlob()) blobModified_[size_t(index)] = true;
    DataEvent(TDataEvent::deRecordChange, reinterpret_cast<qintptr>(fields_[size_t(index)].get()));
}

bool TDataSet::IsFieldModified(int index) const {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return false;
    // Flags are set for blob fields alone, so a changed number or text still answers false here.
    return index >= 0 && size_t(index) < blobModified_.size() && blobModified_[size_t(index)];
}

// ---------------------------------------------------------------- fields

TField* TDataSet::Fields(int index) const {
    if (index < 0 || index >= FieldCount())
        Fail(QStringLiteral("índice de campo fora dos limites (%1)").arg(index));
    return fields_[size_t(index)].get();
}

TField* TDataSet::FindField(const QString& name) const {
    // Names are compared without regard to case, and of two columns with the same name the first
    // one is found.
    for (const auto& f : fields_)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const {
    TField* f = FindField(name);
    if (!f) Fail(QStringLiteral("campo '%1' não encontrado").arg(name));
    return f;
}

QStringList TDataSet::FieldNames() const {
    QStringList names;
    for (const auto& f : fields_)
        names << f->FieldName();
    return names;
}

// ---------------------------------------------------------------- navigation

void TDataSet::ScrollTo(int position) {
    // Staying on the same row fires no scroll events but still clears both end flags; callers that
    // reached an end set theirs afterwards.
    if (position == cur_) {
        bof_ = eof_ = false;
        return;
    }
    Fire(BeforeScroll);
    const int distance = position - cur_;
    cur_ = position;
    bof_ = eof_ = false;
    DataEvent(TDataEvent::deDataSetScroll, distance);
    Fire(AfterScroll);
}

void TDataSet::First() {
    CheckActive();
    CheckBrowseMode();
    if (!EnsureFetched(0)) {
        bof_ = eof_ = true;
        return;
    }
    ScrollTo(0);
    // Must follow ScrollTo, which clears it.
    bof_ = true;
}

void TDataSet::Last() {
    CheckActive();
    CheckBrowseMode();
    FetchAll();
    if (order_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    ScrollTo(int(order_.size()) - 1);
    eof_ = true;
}

void TDataSet::Next() {
    CheckActive();
    CheckBrowseMode();
    // Past the last row the current row stays where it is and only eof_ is raised, which ends a
    // loop that runs until Eof.
    if (EnsureFetched(cur_ + 1))
        ScrollTo(cur_ + 1);
    else
        eof_ = true;
}

void TDataSet::Prior() {
    CheckActive();
    CheckBrowseMode();
    if (cur_ > 0)
        ScrollTo(cur_ - 1);
    else
        bof_ = true;
}

int TDataSet::MoveBy(int distance) {
    CheckActive();
    CheckBrowseMode();
    if (order_.empty() && !EnsureFetched(0)) return 0;
    int target = cur_ + distance;
    // With 10 rows in all and cur_ at 7, moving by 5 aims at 12, is held to 9 and returns 2;
    // falling short of the distance raises eof_. Going back by 5 from 2 stops at 0, returns -2 and
    // raises bof_ in the same way.
    if (distance > 0 && !EnsureFetched(target)) target = int(order_.size()) - 1;
    if (target < 0) target = 0;
    const int moved = target - cur_;
    ScrollTo(target);
    if (distance > 0 && moved < distance) eof_ = true;
    if (distance < 0 && moved > distance) bof_ = true;
    return moved;
}

bool TDataSet::IsEmpty() {
    if (!Active()) return true;
    // The row being inserted counts, even when it is the only one. In browse mode the answer may
    // need a fetch.
    if (state_ == TDataSetState::dsInsert) return false;
    return !EnsureFetched(0);
}

void TDataSet::SetRecNo(int recNo) {
    CheckActive();
    CheckBrowseMode();
    // Record numbers start at 1, so 0 asks for position -1 and fails like a number past the end.
    if (!EnsureFetched(recNo - 1)) Fail(QStringLiteral("registro %1 não existe").arg(recNo));
    ScrollTo(recNo - 1);
}

int TDataSet::RecordCount() {
    if (!Active()) return 0;
    // Counts visible rows: inserts made here are included, rows deleted here are not.
    FetchAll();
    return int(order_.size());
}

bool TDataSet::Locate(const QString& fieldNames, const QVariantList& values,
                      TLocateOptions options) {
    CheckActive();
    CheckBrowseMode();
    // What each key looks for, worked out once rather than at every row.
    struct TKey {
        int index;
        TFieldType type;
        bool wantNull;
        // A partial search turns this off, since a prefix makes sense only on text.
        bool byNumber; // compared as numbers (numeric fields, whole values)
        bool wantIsNumber;
        double number;
        QString text;
    };
    std::vector<TKey> keys;
    for (const QString& name : fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const TField* f = FieldByName(name.trimmed());
        keys.push_back({f->Index(),
                        f->DataType(),
                        false,
                        f->IsNumeric() && !options.partialKey,
                        false,
                        0,
                        {}});
    }
    if (int(keys.size()) != values.size())
        Fail(QStringLiteral("Locate: número de campos e de valores diferente"));
    for (size_t k = 0; k < keys.size(); ++k) {
        TKey& key = keys[k];
        const QVariant& want = values[int(k)];
        key.wantNull = Variants::IsNull(want);
        key.text = Variants::ToString(want);
        // Text that is no number leaves wantIsNumber false, so the key cannot match a numeric
        // field that holds a value.
        if (key.byNumber) key.wantIsNumber = FormatSettings::TryStrToFloat(key.text, key.number);
    }
    const Qt::CaseSensitivity cs =
        options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Rows are fetched as the search reaches them, so a match near the top does not read the whole
    // result. Without a match the current row stays put.
    for (int pos = 0; (options.withinRows <= 0 || pos < options.withinRows) && EnsureFetched(pos);
         ++pos) {
        const uint32_t id = order_[size_t(pos)];
        bool match = true;
        for (size_t k = 0; k < keys.size() && match; ++k) {
            const TKey& key = keys[k];
            // A stored cell is compared from its bytes; edited and cached rows by value.
            TCell cell;
            QVariant have;
            const bool stored = StoredCell(pos, key.index, cell);
            if (!stored) have = CellValue(id, key.index);
            const bool haveNull = stored ? cell.type == TCellType::Null : Variants::IsNull(have);
            // Null matches null and nothing else, so an empty text does not find a null, not even
            // as a prefix.
            if (haveNull || key.wantNull) {
                match = haveNull && key.wantNull;
            } else if (key.byNumber) {
                match = key.wantIsNumber && (stored ? FieldCells::Float(cell, key.type)
                                                    : Variants::ToFloat(have)) == key.number;
            } else if (stored && cell.type == TCellType::Text && !IsDateTimeType(key.type) &&
                       !options.partialKey && cs == Qt::CaseSensitive) {
                // Compares the cell's UTF-8 bytes with the wanted text directly, without building
                // a QString for every row. Dates, prefixes and case-insensitive searches need the
                // converted text below.
                match = QAnyStringView::compare(
                            QUtf8StringView(cell.bytes.data(), qsizetype(cell.bytes.size())),
                            key.text) == 0;
            } else {
                const QString h =
                    stored ? FieldCells::String(cell, key.type) : Variants::ToString(have);
                match =
                    options.partialKey ? h.startsWith(key.text, cs) : h.compare(key.text, cs) == 0;
            }
        }
        if (match) {
            ScrollTo(pos);
            return true;
        }
    }
    return false;
}

TBookmark TDataSet::GetBookmark() const {
    // The row's id rather than its position, so a bookmark still holds after rows are inserted or
    // removed above it. TBookmark has 64 bits, which keeps local ids positive and clear of -1.
    return HasCurrentRow() ? TBookmark(order_[size_t(cur_)]) : TBookmark(-1);
}

bool TDataSet::BookmarkValid(TBookmark bookmark) const {
    return bookmark >= 0 &&
           std::find(order_.begin(), order_.end(), uint32_t(bookmark)) != order_.end();
}

void TDataSet::GotoBookmark(TBookmark bookmark) {
    CheckActive();
    // Has to come before the lookup: cancelling an untouched insert takes a row out of order_ and
    // shifts the positions after it.
    CheckBrowseMode();
    const auto it = std::find(order_.begin(), order_.end(), uint32_t(bookmark));
    if (bookmark < 0 || it == order_.end()) Fail(QStringLiteral("registro não encontrado"));
    ScrollTo(int(it - order_.begin()));
}

// ---------------------------------------------------------------- editing

void TDataSet::SetState(TDataSetState state) {
    if (state_ == state) return;
    state_ = state;
    DataEvent(TDataEvent::deUpdateState);
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        // Controls write their text into the fields first, since that may be what sets modified_.
        // If Post then throws, the caller's move does not happen.
        UpdateRecord();
        if (modified_)
            Post();
        else
            Cancel();
    }
}

void TDataSet::UpdateRecord() {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        Fail(QStringLiteral("o conjunto de dados não está em modo de edição ou inserção"));
    DataEvent(TDataEvent::deUpdateRecord);
}

void TDataSet::Insert() {
    DoInsert(false);
}
void TDataSet::Append() {
    DoInsert(true);
}

void TDataSet::DoInsert(bool append) {
    CheckActive();
    CheckBrowseMode();
    // Both events come before any change, so a handler that throws leaves rows and state as they
    // were.
    Fire(BeforeInsert);
    Fire(BeforeScroll);
    int position;
    if (append) {
        // The whole result has to be in, or rows fetched later would land after the appended one.
        FetchAll();
        position = int(order_.size());
    } else {
        EnsureFetched(0);
        position = HasCurrentRow() ? cur_ : int(order_.size());
    }
    const uint32_t id = nextLocal_++;
    // The row becomes visible at once, though until Post its values live only in the edit buffer.
    order_.insert(order_.begin() + position, id);
    editId_ = id;
    editBuffer_.assign(fields_.size(), QVariant());
    blobModified_.assign(fields_.size(), false);
    cur_ = position;
    bof_ = eof_ = false;
    state_ = TDataSetState::dsInsert;
    DataEvent(TDataEvent::deDataSetChange);
    DataEvent(TDataEvent::deUpdateState);
    Fire(OnNewRecord);
    // Cleared after OnNewRecord so that defaults filled in there do not count as typing: leaving
    // such a row untouched cancels it. Values set in AfterInsert do count.
    modified_ = false;
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TDataSet::Edit() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
    // With no row to edit, editing starts a new one instead.
    if (IsEmpty()) {
        Insert();
        return;
    }
    Fire(BeforeEdit);
    editId_ = order_[size_t(cur_)];
    // Filled before the state changes, because CellValue reads this row from the buffer as soon as
    // the state is dsEdit.
    editBuffer_ = RowValues(editId_);
    blobModified_.assign(fields_.size(), false);
    modified_ = false;
    SetState(TDataSetState::dsEdit);
    Fire(AfterEdit);
}

void TDataSet::Post() {
    CheckActive();
    // Throws outside edit and insert mode, so Post needs an open edit. It also runs before
    // BeforePost, letting the handler see what the controls held.
    UpdateRecord();
    Fire(BeforePost);
    // What the column cannot hold is refused here, naming the field, rather than by the
    // engine in its own words; the row stays in edit mode with what was typed. A value left
    // as it was read is the database's business, not this edit's.
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        // An insert has no values as read, so every limited field of it is checked.
        const std::vector<QVariant> read =
            state_ == TDataSetState::dsEdit ? RowBase(editId_) : std::vector<QVariant>();
        for (const auto& f : fields_) {
            const size_t i = size_t(f->Index());
            if (!f->Limit().Any() || (i < read.size() && read[i] == editBuffer_[i])) continue;
            if (!f->Fits(editBuffer_[i])) throw EFieldLimitError(*f);
        }
    }
    const bool inserting = state_ == TDataSetState::dsInsert;
    if (cachedUpdates_) {
        if (inserting)
            cache_.PostInsert(editId_, editBuffer_);
        else
            cache_.PostEdit(editId_, editBuffer_);
    } else {
        // Without a cache the change goes to the database at once; a failure leaves the
        // row in edit mode with what was typed.
        const std::vector<QVariant> base =
            inserting ? std::vector<QVariant>(types_.size()) : RowBase(editId_);
        // Runs before the buffer and state are touched; a throw from here skips the lines below,
        // and the user can correct the row and post again.
        Save([&] {
            ApplyChange(inserting ? TUpdateKind::ukInsert : TUpdateKind::ukModify, editBuffer_,
                        base);
        });
        // The row store is never rewritten: the cache holds the row's new stored values.
        cache_.PostSubmitted(editId_, editBuffer_);
    }
    editBuffer_.clear();
    modified_ = false;
    state_ = TDataSetState::dsBrowse;
    DataEvent(TDataEvent::deDataSetChange);
    DataEvent(TDataEvent::deUpdateState);
    Fire(AfterPost);
}

void TDataSet::RemoveFromOrder(int position) {
    order_.erase(order_.begin() + position);
    // The index stays, so the row after the removed one becomes current. Removing the last of
    // three rows moves cur_ from 2 to 1.
    if (cur_ >= int(order_.size())) cur_ = int(order_.size()) - 1;
    if (order_.empty()) {
        // The rows held may be gone while the cursor still has more, so try to read on before
        // calling the dataset empty.
        EnsureFetched(0);
        cur_ = order_.empty() ? -1 : 0;
    }
    bof_ = cur_ <= 0;
    eof_ = order_.empty();
}

void TDataSet::Cancel() {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    Fire(BeforeCancel);
    // An insert has to give back its place in order_. An edit has changed nothing but the buffer,
    // so clearing that undoes it.
    if (state_ == TDataSetState::dsInsert) {
        const auto it = std::find(order_.begin(), order_.end(), editId_);
        if (it != order_.end()) RemoveFromOrder(int(it - order_.begin()));
    }
    editBuffer_.clear();
    modified_ = false;
    state_ = TDataSetState::dsBrowse;
    DataEvent(TDataEvent::deDataSetChange);
    DataEvent(TDataEvent::deUpdateState);
    Fire(AfterCancel);
}

void TDataSet::Delete() {
    CheckActive();
    // A row not yet posted is unknown to cache and database, so deleting it is a plain cancel,
    // with the cancel events and not the delete ones.
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (state_ == TDataSetState::dsEdit) Cancel();
    if (IsEmpty()) Fail(QStringLiteral("não é possível excluir: o conjunto de dados está vazio"));
    Fire(BeforeDelete);
    Fire(BeforeScroll);
    const uint32_t id = order_[size_t(cur_)];
    if (cachedUpdates_) {
        // The position goes along so that CancelUpdates can put the row back where it was.
        cache_.Delete(id, size_t(cur_));
    } else {
        // A throw here leaves the row visible and current, as it is taken out of order_ only
        // afterwards.
        Save([&] { ApplyChange(TUpdateKind::ukDelete, RowValues(id), RowBase(id)); });
        cache_.Forget(id);
    }
    RemoveFromOrder(cur_);
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterDelete);
    Fire(AfterScroll);
}

// ---------------------------------------------------------------- cached updates

void TDataSet::SetCachedUpdates(bool on) {
    if (on == cachedUpdates_) return;
    // Changes waiting in the cache depend on ApplyUpdates, so the mode may not change under them.
    if (Active() && UpdatesPending())
        Fail(QStringLiteral("há alterações pendentes; não é possível mudar o modo de atualização"));
    cachedUpdates_ = on;
}

bool TDataSet::UpdatesPending() const {
    return cache_.Pending();
}

TUpdateStatus TDataSet::UpdateStatus() const {
    // A new row reaches the cache only when posted, so until then the state answers for it.
    if (state_ == TDataSetState::dsInsert) return TUpdateStatus::usInserted;
    if (!HasCurrentRow()) return TUpdateStatus::usUnmodified;
    return cache_.Status(order_[size_t(cur_)]);
}

void TDataSet::ApplyChange(TUpdateKind, const std::vector<QVariant>&,
                           const std::vector<QVariant>&) {
    // Datasets are read-only unless a subclass overrides this.
    Fail(QStringLiteral("o conjunto de dados não pode ser alterado"));
}

void TDataSet::ApplyUpdates() {
    CheckActive();
    // Posts an open edit first, so that it is sent with the other changes.
    CheckBrowseMode();
    Save([this] {
        cache_.Apply([this](TUpdateKind kind, const std::vector<QVariant>& values,
                            const std::vector<QVariant>& oldValues) {
            ApplyChange(kind, values, oldValues);
        });
    });
}

void TDataSet::CommitUpdates() {
    if (!Active()) return;
    cache_.Commit();
}

void TDataSet::CancelUpdates() {
    if (!Active()) return;
    // Comes first because an insert not yet posted is not in the cache and the walk below would
    // miss it.
    Cancel();
    cache_.Cancel([this](uint32_t id, const TRowChange& change) {
        if (change.Status() == TUpdateStatus::usInserted) {
            const auto it = std::find(order_.begin(), order_.end(), id);
            if (it != order_.end()) order_.erase(it);
        } else if (change.Status() == TUpdateStatus::usDeleted) {
            // The remembered position is held to the current size: a row deleted at 9 goes to the
            // end when only 6 rows are left.
            order_.insert(order_.begin() + std::min(change.DeletedAt(), order_.size()), id);
        }
    });
    // The current position is kept where possible, not the current row, so a different row may be
    // current afterwards. No scroll events are fired for that.
    if (cur_ >= int(order_.size())) cur_ = int(order_.size()) - 1;
    if (cur_ < 0 && !order_.empty()) cur_ = 0;
    bof_ = cur_ <= 0;
    eof_ = order_.empty();
    DataEvent(TDataEvent::deDataSetChange);
}

// ---------------------------------------------------------------- controls

void TDataSet::DisableControls() {
    ++disableCount_;
}

void TDataSet::EnableControls() {
    // Calls nest, and only the last one sends a single deDataSetChange in place of whatever was
    // held back. A call without a matching DisableControls does nothing.
    if (disableCount_ > 0 && --disableCount_ == 0 && pendingChange_) {
        pendingChange_ = false;
        DataEvent(TDataEvent::deDataSetChange);
    }
}

void TDataSet::AttachDataSource(TDataSource* source) {
    // A source attached twice is kept once, so it is not notified twice.
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end())
        sources_.push_back(source);
}

void TDataSet::DetachDataSource(TDataSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void TDataSet::DataEvent(TDataEvent event, qintptr info) {
    // Two events pass even while controls are disabled: without deUpdateRecord a post would miss
    // text still in the controls, and without deActiveChanged sources would not hear that the
    // fields are about to go.
    if (disableCount_ > 0 && event != TDataEvent::deUpdateRecord &&
        event != TDataEvent::deActiveChanged) {
        pendingChange_ = true;
        return;
    }
    // A copy, because a source may attach or detach while it handles the event.
    const auto sources = sources_;
    for (TDataSource* s : sources)
        s->Notify(event, info);
}
