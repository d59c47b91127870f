#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <vector>

// Writes a result set: as an aligned table (numbers to the right, a value of several lines
// on several lines) or as tab-separated lines under a header line, where NULL is an empty
// field and a tab, a line break or a backslash inside a value is written \t, \n, \r or \\.
class TResultWriter {
public:
    TResultWriter(QTextStream& out, bool tsv) : out_(out), tsv_(tsv) {}

    void Begin(const QStringList& columns);
    void Row(const QStringList& values, const std::vector<bool>& numeric);
    // Ends the result; returns the number of rows written.
    int End();

private:
    QTextStream& out_;
    bool tsv_;
    QStringList columns_;
    std::vector<QStringList> rows_;
    std::vector<bool> numeric_;
    int count_ = 0;
};
