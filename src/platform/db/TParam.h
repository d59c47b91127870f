#pragma once

#include "TFieldType.h"

#include <QDateTime>
#include <QVariant>

// One parameter of a query or statement, named as in the SQL text (":empresa" is
// "empresa", ":\"Código\"" is "Código", ":1" is "1").
class TParam {
public:
    explicit TParam(QString name) : name_(std::move(name)) {}

    const QString& Name() const { return name_; }
    const QVariant& Value() const { return value_; }
    void SetValue(const QVariant& value);
    bool Bound() const { return bound_; }
    TFieldType DataType() const { return dataType_; }

    bool IsNull() const;
    void Clear(); // binds NULL

    QString AsString() const;
    double AsFloat() const;
    qint64 AsInteger() const;
    QDateTime AsDateTime() const;
    void SetAsString(const QString& v);
    void SetAsFloat(double v);
    void SetAsInteger(qint64 v);
    void SetAsDateTime(const QDateTime& v);

private:
    QString name_;
    QVariant value_;
    bool bound_ = false;
    TFieldType dataType_ = TFieldType::ftUnknown;
};
