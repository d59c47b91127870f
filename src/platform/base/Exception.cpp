/*
 * Holds each failure's text as QString and as UTF-8, so what() returns a pointer that lives as
 * long as the exception.
 */
#include "Exception.h"

// message_ is declared before utf8_, so the conversion reads the filled member, not the moved-from
// argument.
Exception::Exception(QString message)
    : message_(std::move(message)), utf8_(message_.toUtf8().toStdString()) {}

Exception::~Exception() = default;

EAbort::EAbort() : Exception(QStringLiteral("Operation aborted")) {}

void Abort() {
    throw EAbort();
}
