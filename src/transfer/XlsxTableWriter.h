#pragma once

#include "TableWriter.h"

#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// An Excel workbook of one sheet: numbers as numbers, dates as dates, a bold title row that
// stays in place while scrolling, column widths as the grid has them. Rows go to disk as they
// come (the library's constant-memory mode), so a long list costs no more memory than a
// short one.
class TXlsxTableWriter : public TTableWriter {
public:
    explicit TXlsxTableWriter(const QString& path);
    ~TXlsxTableWriter() override;

    void Begin(const TTransferColumns& columns) override;
    void Null() override;
    void Text(const QString& text) override;
    void Number(double value, const QString& shown) override;
    void Date(const QDateTime& value, const QString& shown) override;
    void EndRow() override;
    void Commit() override;

    // A worksheet holds this many rows, the title's included.
    static constexpr qint64 kMaxRows = 1048576;

private:
    void Check(int error) const;

    QString path_;
    QString partial_;
    QByteArray partialName_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* title_ = nullptr;
    lxw_format* date_ = nullptr;
    lxw_format* dateTime_ = nullptr;
    quint32 row_ = 0;
    quint16 column_ = 0;
};
