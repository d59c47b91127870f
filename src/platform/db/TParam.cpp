/*
 * Keeps a parameter's value together with a type derived from it. The setters and Clear all go
 * through SetValue, so value, bound flag and type change together, while the As readers convert
 * the stored value on each call.
 */
#include "TParam.h"

#include "platform/base/Variants.h"

void TParam::SetValue(const QVariant& value) {
    value_ = value;
    bound_ = true;
    // Doubles are tested ahead of the general number test, so 2.5 becomes ftFloat and ftInteger is
    // left for the other numbers.
    if (Variants::IsNull(value))
        dataType_ = TFieldType::ftUnknown;
    else if (Variants::IsDateTime(value))
        dataType_ = TFieldType::ftDateTime;
    else if (value.typeId() == QMetaType::Double)
        dataType_ = TFieldType::ftFloat;
    else if (Variants::IsNumber(value))
        dataType_ = TFieldType::ftInteger;
    else if (value.typeId() == QMetaType::QByteArray)
        dataType_ = TFieldType::ftBlob;
    else
        dataType_ = TFieldType::ftString;
}

bool TParam::IsNull() const {
    return Variants::IsNull(value_);
}
// NULL still counts as bound, so a query runs with it.
void TParam::Clear() {
    SetValue(QVariant());
}
QString TParam::AsString() const {
    return Variants::ToString(value_);
}
double TParam::AsFloat() const {
    return Variants::ToFloat(value_);
}
qint64 TParam::AsInteger() const {
    return Variants::ToInt64(value_);
}
QDateTime TParam::AsDateTime() const {
    return Variants::ToDateTime(value_);
}
void TParam::SetAsString(const QString& v) {
    SetValue(v);
}
void TParam::SetAsFloat(double v) {
    SetValue(v);
}
void TParam::SetAsInteger(qint64 v) {
    SetValue(v);
}
void TParam::SetAsDateTime(const QDateTime& v) {
    SetValue(v);
}
