#pragma once

#include <QString>

// Data types of fields and parameters, as the listing report and the filter builder tell
// them apart.
enum class TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBlob,
    ftMemo,
    ftLargeint
};

QString FieldTypeName(TFieldType type);
bool IsNumericType(TFieldType type);
bool IsDateTimeType(TFieldType type);
bool IsBlobType(TFieldType type);

// Field type from a column's declared type in the embedded engine (Oracle spellings
// included: NUMBER(10), VARCHAR2(40), DATE, CLOB, BLOB). Unknown when nothing is declared.
TFieldType FieldTypeFromDeclaration(const QString& declaredType);

// What a column's declared type lets it hold: characters of a text (VARCHAR2(100),
// CHAR(1); characters, not bytes), or digits in all and after the point of a number
// (NUMBER(9), NUMBER(15,2)). Zero where the declaration sets no limit.
struct TFieldLimit {
    int size = 0;
    int precision = 0;
    int scale = 0;
    bool Any() const { return size > 0 || precision > 0; }
};
TFieldLimit FieldLimitFromDeclaration(const QString& declaredType);
