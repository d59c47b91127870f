#pragma once

#include "TableWriter.h"

#include <QSaveFile>
#include <QTextStream>

// Text separated by semicolons, in UTF-8 with a byte order mark, as spreadsheet programs set
// up for Portuguese read it: every value as the grid shows it.
class TCsvTableWriter : public TTableWriter {
public:
    explicit TCsvTableWriter(const QString& path);
    ~TCsvTableWriter() override;

    void Begin(const TTransferColumns& columns) override;
    void Null() override;
    void Text(const QString& text) override;
    void Number(double value, const QString& shown) override;
    void Date(const QDateTime& value, const QString& shown) override;
    void EndRow() override;
    void Commit() override;

    // The field as it goes between separators: quoted when it holds a separator, a quote or
    // a line break.
    static QString Field(const QString& text);

private:
    void Put(const QString& text);

    QSaveFile file_;
    QByteArray pending_;
    bool firstInRow_ = true;
};
