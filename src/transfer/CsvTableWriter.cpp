/*
 * Gathers rows as UTF-8 bytes in pending_ and hands them in blocks to a QSaveFile, which replaces
 * the target only on Commit. Begin writes the titles as the first row; after that each value
 * passes through Put, which adds separator and quotes, and EndRow closes the row.
 */
#include "CsvTableWriter.h"

#include "platform/base/Exception.h"

namespace {

constexpr qsizetype kFlushBytes = 1 << 16;

} // namespace

TCsvTableWriter::TCsvTableWriter(const QString& path) : file_(path) {
    if (!file_.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                            .arg(path, file_.errorString()));
    pending_ = QByteArrayLiteral("\xEF\xBB\xBF");
}

// Not committed: QSaveFile drops what it wrote.
TCsvTableWriter::~TCsvTableWriter() = default;

QString TCsvTableWriter::Field(const QString& text) {
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    // Inner quotes are doubled before the outer ones are added: a;"b" becomes "a;""b""".
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void TCsvTableWriter::Put(const QString& text) {
    if (!firstInRow_) pending_ += ';';
    firstInRow_ = false;
    pending_ += Field(text).toUtf8();
}

void TCsvTableWriter::Begin(const TTransferColumns& columns) {
    for (const TTransferColumn& c : columns)
        Put(c.title);
    EndRow();
}

void TCsvTableWriter::Null() {
    // Still adds its separator, so the following values stay under their titles.
    Put({});
}

void TCsvTableWriter::Text(const QString& text) {
    Put(text);
}

void TCsvTableWriter::Number(double, const QString& shown) {
    Put(shown);
}

void TCsvTableWriter::Date(const QDateTime&, const QString& shown) {
    Put(shown);
}

void TCsvTableWriter::EndRow() {
    pending_ += "\r\n";
    firstInRow_ = true;
    // Tested only between rows, so a block may exceed 65536 bytes by part of a row.
    if (pending_.size() < kFlushBytes) return;
    if (file_.write(pending_) != pending_.size())
        throw Exception(QStringLiteral("Erro ao gravar o arquivo %1: %2")
                            .arg(file_.fileName(), file_.errorString()));
    pending_.clear();
}

void TCsvTableWriter::Commit() {
    // Writes the remainder that never reached the block size, then puts the file in place.
    if (file_.write(pending_) != pending_.size() || !file_.commit())
        throw Exception(QStringLiteral("Erro ao gravar o arquivo %1: %2")
                            .arg(file_.fileName(), file_.errorString()));
    pending_.clear();
}
