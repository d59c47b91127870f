/*
 * Writes a workbook through libxlsxwriter, cell by cell from left to right. The constructor
 * creates it under a partial name, Begin writes the titles, the cell methods write at the current
 * row and column and move one column on, and EndRow moves to the next row. Commit closes the
 * workbook and gives it the target's name; without it the destructor discards everything. A
 * non-null book_ means that the workbook is still this object's to free.
 */
#include "XlsxTableWriter.h"

#include "platform/base/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <xlsxwriter.h>

TXlsxTableWriter::TXlsxTableWriter(const QString& path) : path_(path) {
    // The workbook is made under a name of its own beside the target and renamed at the end,
    // so that nothing half written ever carries the target's name.
    const QFileInfo target(path);
    // For lista.xlsx in process 4321 this is .lista.xlsx.4321.part. Being in the same folder keeps
    // the final rename within one file system.
    partial_ = target.dir().filePath(QStringLiteral(".%1.%2.part")
                                         .arg(target.fileName())
                                         .arg(QCoreApplication::applicationPid()));
    partialName_ = QFile::encodeName(partial_);
    lxw_workbook_options options = {};
    // In this mode a row is flushed once a later one starts, so cells must come in row order.
    options.constant_memory = LXW_TRUE;
    // A million rows of text pass the 4 GiB a plain zip entry may hold uncompressed.
    options.use_zip64 = LXW_TRUE;
    book_ = workbook_new_opt(partialName_.constData(), &options);
    if (!book_) throw Exception(QStringLiteral("Não foi possível criar o arquivo %1").arg(path));
    sheet_ = workbook_add_worksheet(book_, nullptr);
    title_ = workbook_add_format(book_);
    format_set_bold(title_);
    date_ = workbook_add_format(book_);
    format_set_num_format(date_, "dd/mm/yyyy");
    dateTime_ = workbook_add_format(book_);
    format_set_num_format(dateTime_, "dd/mm/yyyy hh:mm:ss");
}

TXlsxTableWriter::~TXlsxTableWriter() {
    if (!book_) return;
    // Dropped without being written: the library's temporary files go with it, and the
    // zip it may have started under the partial name too.
    lxw_workbook_free(book_);
    QFile::remove(partial_);
}

// Takes an int because the header declares the library's structs but not its error enum.
void TXlsxTableWriter::Check(int error) const {
    if (error != LXW_NO_ERROR)
        throw Exception(QStringLiteral("Erro ao gravar o arquivo %1: %2")
                            .arg(path_, QString::fromUtf8(lxw_strerror(lxw_error(error)))));
}

void TXlsxTableWriter::Begin(const TTransferColumns& columns) {
    for (size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].widthPixels > 0)
            Check(worksheet_set_column_pixels(sheet_, lxw_col_t(c), lxw_col_t(c),
                                              uint32_t(columns[c].widthPixels), nullptr));
        Check(worksheet_write_string(sheet_, 0, lxw_col_t(c), columns[c].title.toUtf8().constData(),
                                     title_));
    }
    worksheet_freeze_panes(sheet_, 1, 0);
    row_ = 1;
    column_ = 0;
}

// Nothing is written, but the column must advance or later values would shift left.
void TXlsxTableWriter::Null() {
    ++column_;
}

void TXlsxTableWriter::Text(const QString& text) {
    if (!text.isEmpty())
        Check(worksheet_write_string(sheet_, row_, column_, text.toUtf8().constData(), nullptr));
    ++column_;
}

void TXlsxTableWriter::Number(double value, const QString&) {
    Check(worksheet_write_number(sheet_, row_, column_, value, nullptr));
    ++column_;
}

void TXlsxTableWriter::Date(const QDateTime& value, const QString& shown) {
    // Text has already moved the column, hence the return.
    if (!value.isValid()) {
        Text(shown);
        return;
    }
    const QDate d = value.date();
    const QTime t = value.time();
    lxw_datetime cell = {d.year(), d.month(),  d.day(),
                         t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    // A time of exactly midnight counts as a date alone and shows no hours.
    Check(worksheet_write_datetime(sheet_, row_, column_, &cell,
                                   t == QTime(0, 0) ? date_ : dateTime_));
    ++column_;
}

void TXlsxTableWriter::EndRow() {
    if (qint64(row_) + 1 >= kMaxRows)
        throw Exception(QStringLiteral("Uma planilha comporta no máximo %1 linhas; a lista tem "
                                       "mais. Filtre a lista ou exporte em CSV.")
                            .arg(kMaxRows - 1));
    ++row_;
    column_ = 0;
}

void TXlsxTableWriter::Commit() {
    lxw_workbook* book = book_;
    // Cleared before closing, or the destructor would free the workbook a second time.
    book_ = nullptr;
    const lxw_error error = workbook_close(book); // frees the workbook either way
    if (error != LXW_NO_ERROR) {
        QFile::remove(partial_);
        // Throws here, since the error is known to be set, so the rename is not reached.
        Check(error);
    }
    // On POSIX systems this replaces an existing target, which QFile::rename refuses to do.
    if (std::rename(partialName_.constData(), QFile::encodeName(path_).constData()) != 0) {
        QFile::remove(partial_);
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1").arg(path_));
    }
}
