/*
 * A list of text lines that can also be read as name=value pairs and that reports its changes.
 * Mutators alter items_ first and then call Changed, which fires OnChange at once or, during an
 * update block, only notes that something is pending; EndUpdate then fires it once. The name
 * functions work on the same lines, splitting them on demand.
 */
#include "TStringList.h"

#include "Exception.h"

TStringList& TStringList::operator=(const TStringList& other) {
    if (this != &other) {
        // Only the lines are copied; this list keeps its own OnChange and update count.
        items_ = other.items_;
        Changed();
    }
    return *this;
}

const QString& TStringList::operator[](int index) const {
    if (index < 0 || index >= Count())
        throw Exception(QStringLiteral("Índice de lista fora dos limites (%1)").arg(index));
    return items_[index];
}

void TStringList::SetStrings(int index, const QString& value) {
    (void)(*this)[index];
    // The discarded read above is the bounds check: it throws before anything changes. Delete
    // relies on the same check.
    items_[index] = value;
    Changed();
}

int TStringList::Add(const QString& line) {
    items_.append(line);
    Changed();
    return Count() - 1;
}

void TStringList::Insert(int index, const QString& line) {
    // An index equal to Count() is allowed and appends.
    if (index < 0 || index > Count())
        throw Exception(QStringLiteral("Índice de lista fora dos limites (%1)").arg(index));
    items_.insert(index, line);
    Changed();
}

void TStringList::Delete(int index) {
    (void)(*this)[index];
    items_.removeAt(index);
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list fires no event, whereas Assign reports a change even when the lines
    // are the same.
    if (items_.isEmpty()) return;
    items_.clear();
    Changed();
}

void TStringList::Assign(const QStringList& lines) {
    items_ = lines;
    Changed();
}

int TStringList::IndexOf(const QString& text) const {
    for (int i = 0; i < Count(); ++i)
        if (items_[i].compare(text, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString TStringList::Text() const {
    QString out;
    for (const QString& item : items_) {
        out += item;
        out += QLatin1Char('\n');
    }
    return out;
}

void TStringList::SetText(const QString& text) {
    QString normalized = text;
    // Pairs go first; replacing single carriage returns before them would turn each pair into two
    // line breaks.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalized.split(QLatin1Char('\n'));
    // Text() ends every line with a break, so the split leaves one empty piece at the end. Only
    // that one is dropped: "a\n\n" gives "a" and an empty line, and empty text gives an empty
    // list.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    items_ = lines;
    Changed();
}

int TStringList::IndexOfName(const QString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (Names(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString TStringList::Values(const QString& name) const {
    const int i = IndexOfName(name);
    // A missing name and a name with nothing after the sign both give empty text; IndexOfName
    // tells them apart.
    return i < 0 ? QString() : ValueFromIndex(i);
}

void TStringList::SetValues(const QString& name, const QString& value) {
    const int i = IndexOfName(name);
    if (i < 0)
        Add(name + QLatin1Char('=') + value);
    else
        SetStrings(i, name + QLatin1Char('=') + value);
}

QString TStringList::Names(int index) const {
    const QString& item = (*this)[index];
    // The first sign splits the line, so "A=b=c" has the name "A" and the value "b=c". Spaces are
    // kept.
    const int eq = item.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : item.left(eq);
}

QString TStringList::ValueFromIndex(int index) const {
    const QString& item = (*this)[index];
    const int eq = item.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : item.mid(eq + 1);
}

void TStringList::EndUpdate() {
    // With nested blocks only the outermost end fires, and a surplus call does nothing.
    if (updateCount_ > 0 && --updateCount_ == 0 && pending_) {
        // Cleared before the call, so an update block opened inside the handler starts with
        // nothing pending.
        pending_ = false;
        if (OnChange) OnChange();
    }
}

void TStringList::Changed() {
    if (updateCount_ > 0) {
        pending_ = true;
        return;
    }
    if (OnChange) OnChange();
}
