#pragma once

#include "TDataSet.h"
#include "platform/base/TStringList.h"

#include <QObject>

// The statements that write a cached dataset's changes: parameters named like the result
// columns take the row's current values, parameters prefixed OLD_ the values as read.
class TUpdateSQL : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString ModifyText READ ModifyText)
    Q_PROPERTY(QString InsertText READ InsertText)
    Q_PROPERTY(QString DeleteText READ DeleteText)
public:
    explicit TUpdateSQL(QObject* owner = nullptr) : QObject(owner) {}

    TStringList& ModifySQL() { return modify_; }
    TStringList& InsertSQL() { return insert_; }
    TStringList& DeleteSQL() { return delete_; }
    TStringList& SQL(TUpdateKind kind);

    QString ModifyText() const { return modify_.Text(); }
    QString InsertText() const { return insert_.Text(); }
    QString DeleteText() const { return delete_.Text(); }

private:
    TStringList modify_, insert_, delete_;
};
