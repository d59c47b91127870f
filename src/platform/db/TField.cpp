/*
 * Reads and writes one column of a dataset while keeping no value of its own: each access goes to
 * the dataset by the column's index. The null test, the text, float and integer getters and the
 * display text try the stored cell first and fall back to a QVariant when there is none. Writes
 * pass through Coerce, so the dataset receives either null or a value converted for the field's
 * kind. Fits is a separate check that SetValue does not make. The dataset pointer is used
 * unchecked, so the dataset must outlive its fields.
 */
#include "TField.h"

#include "FieldCells.h"
#include "TDataSet_p.h"
#include "platform/base/Exception.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/Variants.h"

#include <cmath>

TField::TField(TDataSet* dataSet, int index, QString name, TFieldType type)
    : dataSet_(dataSet), index_(index), name_(std::move(name)), type_(type) {}

QVariant TField::Value() const {
    return TDataSetAccess::FieldValue(*dataSet_, index_);
}
QVariant TField::OldValue() const {
    return TDataSetAccess::OldFieldValue(*dataSet_, index_);
}
void TField::SetValue(const QVariant& value) {
    TDataSetAccess::SetFieldValue(*dataSet_, index_, Coerce(value));
}

// The getters read a stored cell straight from its bytes; edits, cached changes and rows
// inserted here hold values, read through the general conversions.
bool TField::StoredCell(int position, TCell& cell) const {
    return TDataSetAccess::StoredCell(*dataSet_, position, index_, cell);
}

bool TField::IsNull() const {
    TCell cell;
    if (StoredCell(dataSet_->CurrentPosition(), cell)) return cell.type == TCellType::Null;
    return Variants::IsNull(Value());
}

QString TField::AsString() const {
    TCell cell;
    if (StoredCell(dataSet_->CurrentPosition(), cell)) return FieldCells::String(cell, type_);
    return Variants::ToString(Value());
}

double TField::AsFloat() const {
    try {
        TCell cell;
        if (StoredCell(dataSet_->CurrentPosition(), cell)) return FieldCells::Float(cell, type_);
        return Variants::ToFloat(Value());
    } catch (const EConvertError&) {
        // Raised anew because the conversion knows neither the field nor its name; AsString reads
        // the value again to quote it.
        throw EConvertError(QStringLiteral("'%1' não é um valor numérico válido para o campo '%2'")
                                .arg(AsString(), name_));
    }
}

qint64 TField::AsInteger() const {
    try {
        TCell cell;
        if (StoredCell(dataSet_->CurrentPosition(), cell)) return FieldCells::Integer(cell, type_);
        return Variants::ToInt64(Value());
    } catch (const EConvertError&) {
        throw EConvertError(QStringLiteral("'%1' não é um número inteiro válido para o campo '%2'")
                                .arg(AsString(), name_));
    }
}

QDateTime TField::AsDateTime() const {
    try {
        // Dates have no stored-cell path here: they go through Value and the general conversion.
        return Variants::ToDateTime(Value());
    } catch (const EConvertError&) {
        throw EConvertError(
            QStringLiteral("'%1' não é uma data válida para o campo '%2'").arg(AsString(), name_));
    }
}

void TField::SetAsString(const QString& text) {
    SetValue(text);
}

QString TField::DisplayText() const {
    return DisplayTextAt(dataSet_->CurrentPosition());
}

QString TField::DisplayTextAt(int position) const {
    TCell cell;
    if (StoredCell(position, cell)) return FieldCells::DisplayText(cell, type_);
    // RowValue takes the position, so a row other than the current one is read without moving the
    // dataset.
    const QVariant v = dataSet_->RowValue(position, index_);
    if (Variants::IsNull(v)) return {};
    if (type_ == TFieldType::ftBlob) return QStringLiteral("(BLOB)");
    return Variants::ToString(v);
}

bool TField::Fits(const QVariant& value) const {
    if (Variants::IsNull(value)) return true;
    // Numbers, dates and large objects skip the length test even when a size is set.
    if (limit_.size > 0 && !IsNumericType(type_) && !IsDateTimeType(type_) && !IsBlob())
        return Variants::ToString(value).size() <= limit_.size;
    if (limit_.precision > 0 && Variants::IsNumber(value)) {
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
            const int whole = limit_.precision - limit_.scale;
            // Ten to the 19th does not fit in a qint64, and no qint64 has more than 19 digits, so
            // the value fits without a test.
            if (whole >= 19) return true;
            // The bound is the first number with too many digits: precision 5 and scale 2 leave 3
            // whole digits, so 999 fits and 1000 does not.
            qint64 bound = 1;
            for (int i = 0; i < whole; ++i)
                bound *= 10;
            const qint64 n = value.toLongLong();
            return n < bound && n > -bound;
        }
        // Rounding comes first because it can add a digit: with precision 5 and scale 2, 999.994
        // becomes 999.99 and fits, while 999.996 becomes 1000 and does not.
        const double rounded = std::round(value.toDouble() * std::pow(10.0, limit_.scale)) /
                               std::pow(10.0, limit_.scale);
        return std::fabs(rounded) < std::pow(10.0, limit_.precision - limit_.scale);
    }
    return true;
}

bool TField::Modified() const {
    return TDataSetAccess::FieldModified(*dataSet_, index_);
}

QVariant TField::Coerce(const QVariant& value) const {
    // A null of whatever type becomes a plain empty QVariant, so Clear works for every kind of
    // field.
    if (Variants::IsNull(value)) return QVariant();
    const bool isText = value.typeId() == QMetaType::QString;
    if (IsNumericType(type_)) {
        if (isText && value.toString().trimmed().isEmpty()) return QVariant();
        // The numeric kinds other than these three are kept as qint64, these as double.
        const bool whole = type_ != TFieldType::ftFloat && type_ != TFieldType::ftCurrency &&
                           type_ != TFieldType::ftBCD;
        if (isText) {
            const QString text = value.toString();
            double d = 0;
            qint64 n = 0;
            if (whole && FormatSettings::TryStrToInt64(text, n)) return n;
            if (!whole && FormatSettings::TryStrToFloat(text, d)) return d;
            // Also reached by a text with decimals given to a whole-number field: it is refused,
            // not rounded.
            throw EConvertError(
                QStringLiteral("'%1' não é um valor %2 válido para o campo '%3'")
                    .arg(text, whole ? QStringLiteral("inteiro") : QStringLiteral("numérico"),
                         name_));
        }
        if (Variants::IsNumber(value)) {
            if (whole) return Variants::ToInt64(value);
            return value.toDouble();
        }
        throw EConvertError(QStringLiteral("'%1' não é um valor numérico válido para o campo '%2'")
                                .arg(Variants::ToString(value), name_));
    }
    if (IsDateTimeType(type_)) {
        if (isText && value.toString().trimmed().isEmpty()) return QVariant();
        try {
            return Variants::ToDateTime(value);
        } catch (const EConvertError&) {
            throw EConvertError(QStringLiteral("'%1' não é uma data válida para o campo '%2'")
                                    .arg(Variants::ToString(value), name_));
        }
    }
    if (type_ == TFieldType::ftBlob) {
        // Bytes are kept as they are; any other value is stored as the UTF-8 of its text.
        if (value.typeId() == QMetaType::QByteArray) return value;
        return Variants::ToString(value).toUtf8();
    }
    // Text: an empty text is no value, as the suite's database stores it.
    const QString text = Variants::ToString(value);
    // Only a text of no length becomes null; blanks are not trimmed here, unlike in the numeric
    // and date branches. Memo, boolean and unknown fields end here too.
    if (text.isEmpty()) return QVariant();
    return text;
}
