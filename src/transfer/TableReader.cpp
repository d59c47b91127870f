/*
 * Turns a CSV file or the first sheet of a workbook into the same table of texts. ReadTable picks
 * the reader by suffix, and both readers collect one row's cells in a list that they pass to
 * AddRow, which decides whether it is the title row, a data row or a blank to skip. For a workbook
 * the shared strings are loaded before the sheet, because its cells refer to them by index. Damage
 * to the sheet and a table without titles end in an exception.
 */
#include "TableReader.h"

#include "platform/base/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cmath>
#include <memory>
#include <minizip/unzip.h>

namespace {

// A byte order mark settles the encoding and is cut off; without one, UTF-8 is kept if it decodes
// with no error.
QString Decode(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    // What spreadsheet programs on Windows write when not told to use UTF-8.
    QStringDecoder ansi("Windows-1252");
    return ansi(bytes);
}

// The separator of the title row: the one it holds more of, outside quotes.
QChar Separator(const QString& text) {
    int semicolons = 0, commas = 0;
    bool quoted = false;
    for (const QChar c : text) {
        // A doubled quote flips the state twice and so leaves it unchanged. The titles "a;b",c,d
        // count two commas and no semicolon; a tie, as with a single column, gives the semicolon.
        if (c == u'"') quoted = !quoted;
        if (quoted) continue;
        if (c == u'\n') break;
        if (c == u';') ++semicolons;
        if (c == u',') ++commas;
    }
    return commas > semicolons ? u',' : u';';
}

// The first row that is not blank becomes the titles. Rows and lines grow together, so one index
// serves both, and skipped blanks leave gaps in the line numbers. The list is emptied in every
// case, ready for the caller's next row.
void AddRow(TReadTable& table, QStringList& fields, int line) {
    const bool blank = std::all_of(fields.cbegin(), fields.cend(),
                                   [](const QString& f) { return f.trimmed().isEmpty(); });
    if (!blank) {
        if (table.titles.isEmpty() && table.rows.empty()) {
            table.titles = fields;
        } else {
            table.rows.push_back(fields);
            table.lines.push_back(line);
        }
    }
    fields.clear();
}

// Opens the zip's entry and gives its bytes; empty when there is no such entry.
QByteArray Entry(unzFile zip, const char* name) {
    if (unzLocateFile(zip, name, 0) != UNZ_OK) return {};
    if (unzOpenCurrentFile(zip) != UNZ_OK) return {};
    QByteArray out;
    char buffer[1 << 15];
    int n = 0;
    while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    // Closed before the check, so that the throw below leaves no entry open.
    unzCloseCurrentFile(zip);
    if (n < 0)
        throw Exception(QStringLiteral("O arquivo da planilha está danificado (%1)")
                            .arg(QString::fromLatin1(name)));
    return out;
}

// The position in the list is the index that cells refer to. Text formatted in parts has several t
// elements in one item, which are joined.
QStringList SharedStrings(const QByteArray& xml) {
    QStringList strings;
    QXmlStreamReader r(xml);
    QString current;
    bool inItem = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"si") {
            inItem = true;
            current.clear();
        } else if (r.isStartElement() && r.name() == u"t" && inItem) {
            current += r.readElementText();
        } else if (r.isEndElement() && r.name() == u"si") {
            strings << current;
            inItem = false;
        }
    }
    return strings;
}

// Column index of a cell reference ("C12" is 2).
int ColumnOf(QStringView reference) {
    // Letters count in base 26 from A = 1: "AB3" gives 1 * 26 + 2 = 28, so index 27. A reference
    // without letters gives -1.
    int column = 0;
    for (const QChar c : reference) {
        if (!c.isLetter()) break;
        column = column * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return column - 1;
}

// A number as a spreadsheet stores it, written as a person would type it.
QString NumberText(const QString& stored) {
    bool ok = false;
    const double d = stored.toDouble(&ok);
    // "1E3" becomes "1000" while "2.5" stays as stored. Below 1e15 a whole double is exact and
    // fits the integer.
    if (ok && std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return stored;
}

TReadTable ReadXlsx(const QString& path) {
    std::unique_ptr<void, int (*)(unzFile)> zip(unzOpen(QFile::encodeName(path).constData()),
                                                unzClose);
    if (!zip)
        throw Exception(
            QStringLiteral("O arquivo %1 não é uma planilha do Excel (.xlsx)").arg(path));
    const QStringList shared = SharedStrings(Entry(zip.get(), "xl/sharedStrings.xml"));
    const QByteArray sheet = Entry(zip.get(), "xl/worksheets/sheet1.xml");
    if (sheet.isEmpty())
        throw Exception(QStringLiteral("A planilha %1 não tem a primeira folha").arg(path));
    TReadTable table;
    QXmlStreamReader r(sheet);
    QStringList fields;
    int row = 0;
    QString type, value;
    int column = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"row") {
            row = r.attributes().value(QLatin1String("r")).toInt();
            fields.clear();
        } else if (r.isStartElement() && r.name() == u"c") {
            type = r.attributes().value(QLatin1String("t")).toString();
            column = ColumnOf(r.attributes().value(QLatin1String("r")));
            // A cell without a reference follows the last one read.
            if (column < 0) column = int(fields.size());
            value.clear();
        } else if (r.isStartElement() && (r.name() == u"v" || r.name() == u"t")) {
            value += r.readElementText();
        } else if (r.isEndElement() && r.name() == u"c") {
            QString text = value;
            if (type == u"s")
                text = shared.value(value.toInt());
            else if (type.isEmpty() || type == u"n")
                text = NumberText(value);
            // Empty cells may be absent from the file: after A, a cell in D first adds empty texts
            // for B and C.
            while (fields.size() <= column)
                fields << QString();
            fields[column] = text;
        } else if (r.isEndElement() && r.name() == u"row") {
            AddRow(table, fields, row);
        }
    }
    // The loop also ends on malformed XML, and without this check the rows read so far would pass
    // for the whole sheet.
    if (r.hasError())
        throw Exception(
            QStringLiteral("A planilha %1 está danificada: %2").arg(path, r.errorString()));
    return table;
}

} // namespace

TReadTable ReadCsv(const QByteArray& bytes) {
    const QString text = Decode(bytes);
    const QChar separator = Separator(text);
    TReadTable table;
    QStringList fields;
    QString field;
    bool quoted = false;
    int line = 1, rowLine = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Two quotes inside a quoted field stand for one, and the second is skipped.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                // A line break inside quotes belongs to the field but still counts, so later rows
                // keep their true line; this row keeps the line it began on.
                if (c == u'\n') ++line;
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == separator) {
            fields << field;
            field.clear();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            fields << field;
            field.clear();
            AddRow(table, fields, rowLine);
            rowLine = ++line;
        } else {
            field += c;
        }
    }
    // The last row may lack a line break; after a final break both are empty and no row is added.
    if (!field.isEmpty() || !fields.isEmpty()) {
        fields << field;
        AddRow(table, fields, rowLine);
    }
    return table;
}

TReadTable ReadTable(const QString& path) {
    TReadTable table;
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0) {
        table = ReadXlsx(path);
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                                .arg(path, file.errorString()));
        table = ReadCsv(file.readAll());
    }
    if (table.titles.isEmpty())
        throw Exception(QStringLiteral("O arquivo %1 não tem a linha de títulos").arg(path));
    for (QString& t : table.titles)
        t = t.trimmed();
    return table;
}
