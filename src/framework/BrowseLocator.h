#pragma once

#include "search/LocateStatement.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

class TEdit;
class TLabel;
class TQuery;

// What a browse screen adds to its main query as the user works the list: the typed
// search (narrowed on the server a moment after the last key), reading the list again, and
// the count of the entries it holds. Each keeps the current entry when it is still listed,
// found by the value of the query's first field.
class BrowseLocator : public QObject {
    Q_OBJECT
    Q_PROPERTY(int CountLimit MEMBER CountLimit)

public:
    BrowseLocator(QObject* owner, TQuery* query, TEdit* edit, TLabel* status);

    // The fields the typed text is looked for in.
    QStringList Fields;
    // The count's text for a number of entries; `more` when the list holds more than that
    // many (a search's count stops at CountLimit).
    std::function<QString(qint64 count, bool more)> CountText;
    // The most entries a search's count reads: counting every entry a common word matches
    // would read a large register from end to end, and the screen would wait for it.
    int CountLimit = 1000;
    // Milliseconds after the last key before the list is narrowed.
    int Delay = 80;
    // Milliseconds the count waits after the list changed: the list paints first, and keys
    // typed meanwhile put it off.
    int CountDelay = 250;

    // The list narrowed to what the box holds now (no wait).
    void ApplyNow();
    // Reads the list again as it stands: filter, sort and search kept.
    void Refresh();
    // Runs a change that reopens the query and makes the entry current before it current
    // again when it is still listed among the first KeepCurrentWithin rows; otherwise the
    // list's first row is current.
    void KeepingCurrent(const std::function<void()>& reopen);
    static constexpr int KeepCurrentWithin = 1000;
    // Counts the list's entries a moment later, once the screen has painted.
    void RecountLater();
    void RecountNow();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::vector<LocateStatement::TColumn> Columns() const;

    TQuery* query_;
    QPointer<TEdit> edit_;
    QPointer<TLabel> status_;
    QTimer typing_;
    QTimer counting_;
};
