#pragma once

#include "Driver.h"
#include "TFieldType.h"

#include <QDateTime>
#include <QVariant>

class TDataSet;

// One column of a dataset's current row. Fields are made by the dataset when it opens and
// live until it closes.
class TField {
public:
    TField(TDataSet* dataSet, int index, QString name, TFieldType type);

    TDataSet* DataSet() const { return dataSet_; }
    int Index() const { return index_; }
    const QString& FieldName() const { return name_; }
    TFieldType DataType() const { return type_; }
    bool IsBlob() const { return IsBlobType(type_); }
    bool IsNumeric() const { return IsNumericType(type_); }

    // What the column's declared type lets it hold (none for an expression).
    const TFieldLimit& Limit() const { return limit_; }
    void SetLimit(const TFieldLimit& limit) { limit_ = limit; }
    // Whether a value of this field's kind fits the limit as the database will store it:
    // a text by its characters, a number by its digits before the point once rounded to
    // the scale (the server rounds extra decimals rather than refusing them).
    bool Fits(const QVariant& value) const;

    // Label shown where no caption of its own is given (grid titles); the name by default.
    QString DisplayLabel() const { return label_.isEmpty() ? name_ : label_; }
    void SetDisplayLabel(const QString& label) { label_ = label; }

    // The current row's value (the edit buffer while editing or inserting).
    QVariant Value() const;
    void SetValue(const QVariant& value);
    // The value as read from the database (NULL for a row not stored yet).
    QVariant OldValue() const;

    bool IsNull() const;
    void Clear() { SetValue(QVariant()); }
    QString AsString() const;
    double AsFloat() const;
    qint64 AsInteger() const;
    QDateTime AsDateTime() const;
    // Text is converted by the field's kind; a text that is no valid number or date raises
    // EConvertError naming the text and the field, and leaves the field as it was.
    void SetAsString(const QString& text);
    void SetAsFloat(double value) { SetValue(value); }
    void SetAsInteger(qint64 value) { SetValue(value); }
    void SetAsDateTime(const QDateTime& value) { SetValue(value); }

    // Text for display: dates in the short date format, numbers in plain notation.
    QString DisplayText() const;
    // The same for the row at a position of the dataset (grids, reports), without moving to it.
    QString DisplayTextAt(int position) const;

    // Large objects: whether the contents were set during the current edit or insert.
    bool Modified() const;

    // Converts a value to this field's storage kind (throws EConvertError).
    QVariant Coerce(const QVariant& value) const;

private:
    // The current row's cell as stored, when the value is the stored one (not an edit, a
    // cached change or a row inserted here).
    bool StoredCell(int position, TCell& cell) const;

    TDataSet* dataSet_;
    int index_;
    QString name_;
    TFieldType type_;
    QString label_;
    TFieldLimit limit_;
};
