#include "BrowseLocator.h"

#include "platform/base/Exception.h"
#include "platform/db/TField.h"
#include "platform/db/TFieldType.h"
#include "platform/db/TQuery.h"
#include "platform/ui/app/Guard.h"
#include "platform/ui/controls/TEdit.h"
#include "platform/ui/controls/TLabel.h"

#include <QKeyEvent>

BrowseLocator::BrowseLocator(QObject* owner, TQuery* query, TEdit* edit, TLabel* status)
    : QObject(owner), query_(query), edit_(edit), status_(status) {
    typing_.setSingleShot(true);
    counting_.setSingleShot(true);
    connect(&typing_, &QTimer::timeout, this, Guarded(this, [this] { ApplyNow(); }));
    connect(&counting_, &QTimer::timeout, this, Guarded(this, [this] { RecountNow(); }));
    connect(edit_, &QLineEdit::textChanged, this, [this] { typing_.start(Delay); });
    edit_->installEventFilter(this);
}

std::vector<LocateStatement::TColumn> BrowseLocator::Columns() const {
    std::vector<LocateStatement::TColumn> columns;
    for (const QString& name : Fields) {
        const TField* field = query_->Active() ? query_->FindField(name) : nullptr;
        columns.push_back({name, field && IsNumericType(field->DataType())});
    }
    return columns;
}

void BrowseLocator::ApplyNow() {
    typing_.stop();
    if (!edit_) return;
    const auto columns = Columns();
    const QString typed = edit_->text();
    const QStringList lines = LocateStatement::Apply(query_->SQL().Items(), columns, typed);
    const bool searching = lines != LocateStatement::Apply(lines, columns, QString());
    const QString pattern = LocateStatement::Pattern(typed);
    const TParam* bound = query_->Params().FindParam(LocateStatement::Parameter());
    const bool same = lines == query_->SQL().Items() &&
                      (!searching || (bound && bound->Value().toString() == pattern));
    if (same && query_->Active()) return;
    KeepingCurrent([&] {
        query_->SQL().Assign(lines);
        if (searching) query_->ParamByName(LocateStatement::Parameter()).SetValue(pattern);
        query_->Open();
    });
}

void BrowseLocator::Refresh() {
    typing_.stop();
    KeepingCurrent([this] {
        query_->Close();
        query_->Open();
    });
}

void BrowseLocator::KeepingCurrent(const std::function<void()>& reopen) {
    QVariant key;
    QString keyField;
    if (query_->Active() && !query_->IsEmpty() && query_->FieldCount() > 0) {
        keyField = query_->Fields(0)->FieldName();
        key = query_->Fields(0)->Value();
    }
    reopen();
    // The entry is looked for among the first rows only: a search for it through the whole
    // new list would read a million rows to the client when it went far down or out.
    TLocateOptions near;
    near.withinRows = KeepCurrentWithin;
    if (!keyField.isEmpty() && query_->Active() && !key.isNull())
        if (!query_->Locate(keyField, {key}, near)) query_->First();
}

bool BrowseLocator::eventFilter(QObject* watched, QEvent* e) {
    // Escape empties the box and shows the whole list at once; an empty box lets it pass.
    // The event's type is looked at first: the box's pointer is compared only for a key,
    // never while the box is being destroyed (it is no longer a TEdit by then).
    if (e->type() == QEvent::KeyPress && watched == edit_ &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && !edit_->text().isEmpty()) {
        edit_->clear();
        Guard(this, [this] { ApplyNow(); });
        return true;
    }
    return QObject::eventFilter(watched, e);
}

void BrowseLocator::RecountLater() {
    counting_.start(CountDelay);
}

void BrowseLocator::RecountNow() {
    counting_.stop();
    if (!status_ || !query_->Active()) return;
    // The whole list (or the filter's part of it) is counted by the engine; a search's list
    // is read up to just past the limit, so that the engine stops where it has found that
    // many, as the list's own first screen does.
    const bool searching = edit_ && !edit_->text().trimmed().isEmpty();
    TQuery count;
    count.SetDatabaseName(query_->DatabaseName());
    const QStringList lines = query_->SQL().Items();
    count.SQL().Assign(searching ? LocateStatement::RowsOf(lines) : LocateStatement::CountOf(lines));
    for (int i = 0; i < count.Params().Count(); ++i)
        if (const TParam* p = query_->Params().FindParam(count.Params()[i].Name()))
            count.Params()[i].SetValue(p->Value());
    qint64 n = 0;
    bool more = false;
    try {
        count.Open();
        if (!searching) {
            n = count.Fields(0)->AsInteger();
        } else {
            for (; !count.Eof() && n < CountLimit; count.Next())
                ++n;
            more = !count.Eof();
        }
    } catch (const Exception&) {
        // The count only adds to the list: when it cannot be read (a lost connection, which the
        // list's next step reports) the line stays empty rather than raising a second error.
        status_->SetCaption(QString());
        return;
    }
    status_->SetCaption(CountText ? CountText(n, more)
                                  : QString::number(n) + (more ? QStringLiteral("+") : QString()));
}
