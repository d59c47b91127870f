/*
 * Prints a result set to a text stream in one of two layouts. In TSV mode a row goes out as soon
 * as it arrives and is not stored. In table mode rows stay in memory until End, because widths and
 * alignment depend on all the values. Begin must come first, since it resets the state that Row
 * and End build on.
 */
#include "ResultWriter.h"

#include <algorithm>

namespace {

// Works in one pass, so a backslash it adds is not escaped again. A real tab becomes \t, while a
// backslash followed by the letter t becomes \\t, which keeps the two apart.
QString EscapeTsv(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

} // namespace

void TResultWriter::Begin(const QStringList& columns) {
    columns_ = columns;
    rows_.clear();
    numeric_.assign(size_t(columns.size()), true);
    count_ = 0;
    if (tsv_) {
        QStringList header;
        for (const QString& c : columns)
            header << EscapeTsv(c);
        out_ << header.join(QLatin1Char('\t')) << '\n';
    }
}

void TResultWriter::Row(const QStringList& values, const std::vector<bool>& numeric) {
    ++count_;
    if (tsv_) {
        QStringList fields;
        for (const QString& v : values)
            fields << EscapeTsv(v);
        out_ << fields.join(QLatin1Char('\t')) << '\n';
        return;
    }
    // A column is right-aligned when every value in it is a number (or NULL).
    for (size_t c = 0; c < numeric.size() && c < numeric_.size(); ++c)
        if (!numeric[c] && !values[qsizetype(c)].isEmpty()) numeric_[c] = false;
    // End reads one value per column from each stored row, so values must be at least as long as
    // the list given to Begin.
    rows_.push_back(values);
}

int TResultWriter::End() {
    if (tsv_) {
        out_.flush();
        return count_;
    }
    const qsizetype n = columns_.size();
    std::vector<qsizetype> width(static_cast<size_t>(n));
    for (qsizetype c = 0; c < n; ++c) {
        // The width is that of the longest single line: header "id" with the value "ab\nabcd"
        // gives 4, not 7.
        width[size_t(c)] = columns_[c].size();
        for (const QStringList& r : rows_)
            for (const QString& part : r[c].split(QLatin1Char('\n')))
                width[size_t(c)] = std::max(width[size_t(c)], part.size());
    }
    auto cell = [&](const QString& v, qsizetype c) {
        const bool right = c < qsizetype(numeric_.size()) && numeric_[size_t(c)];
        return right ? v.rightJustified(width[size_t(c)]) : v.leftJustified(width[size_t(c)]);
    };
    auto line = [&](const QStringList& parts) {
        QString text = parts.join(QLatin1Char(' '));
        // Drops the padding after the last column, along with any spaces that end its value.
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        out_ << text << '\n';
    };
    QStringList header, rule;
    for (qsizetype c = 0; c < n; ++c) {
        header << columns_[c].leftJustified(width[size_t(c)]);
        rule << QString(width[size_t(c)], QLatin1Char('-'));
    }
    line(header);
    line(rule);
    for (const QStringList& r : rows_) {
        std::vector<QStringList> parts;
        qsizetype height = 1;
        for (qsizetype c = 0; c < n; ++c) {
            parts.push_back(r[c].split(QLatin1Char('\n')));
            height = std::max(height, parts.back().size());
        }
        for (qsizetype k = 0; k < height; ++k) {
            QStringList cells;
            // A cell with fewer lines than the tallest one in its row is filled with blanks, so
            // the columns after it stay in place.
            for (qsizetype c = 0; c < n; ++c)
                cells << cell(k < parts[size_t(c)].size() ? parts[size_t(c)][k] : QString(), c);
            line(cells);
        }
    }
    out_.flush();
    return count_;
}
