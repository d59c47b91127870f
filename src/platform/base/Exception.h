#pragma once

#include <QString>
#include <exception>
#include <string>

// Root of every failure the system raises. Carries the message text that the
// application-wide handler shows (or asks the database to translate).
class Exception : public std::exception {
public:
    explicit Exception(QString message);
    ~Exception() override;

    const QString& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

// The silent abort: cancels the operation in progress; no handler shows it.
class EAbort : public Exception {
public:
    EAbort();
};

// A value that cannot be converted (text "12a" read as a number, an unreadable date).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Raises the silent abort.
[[noreturn]] void Abort();
