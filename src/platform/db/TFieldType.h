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
