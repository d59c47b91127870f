#pragma once

// Spreadsheet files as programs that are not ours read them: a workbook through the
// distribution's openpyxl, a CSV file as bytes.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace Spreadsheet {

// The first sheet of a workbook: {"freeze": "A2", "bold": [title cells bold?],
// "widths": [pixels], "rows": [[{"type": "n"|"s"|"d"|"null", "value": ...}, ...], ...]}.
inline QJsonObject ReadXlsx(const QString& path) {
    static const char* const kScript = R"(
import datetime, json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
def cell(c):
    v = c.value
    if v is None: return {"type": "null"}
    if isinstance(v, bool): return {"type": "b", "value": v}
    if isinstance(v, (int, float)): return {"type": "n", "value": v}
    if isinstance(v, datetime.datetime): return {"type": "d", "value": v.isoformat()}
    return {"type": "s", "value": v}
rows = [[cell(c) for c in r] for r in ws.iter_rows()]
letters = [openpyxl.utils.get_column_letter(i + 1) for i in range(ws.max_column)]
# The file gives widths in characters of 7 pixels (the default font's digit, padding included).
widths = [round(ws.column_dimensions[l].width * 7) for l in letters]
print(json.dumps({"freeze": ws.freeze_panes, "bold": [bool(c.font.b) for c in ws[1]],
                  "widths": widths, "rows": rows}))
)";
    QProcess p;
    // The distribution's interpreter, where python3-openpyxl installs.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromLatin1(kScript), path});
    p.waitForFinished(60000);
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(out).object();
}

// The cells of a workbook's rows as text, joined by '|' (a number as Python writes it).
inline QStringList XlsxRows(const QJsonObject& book) {
    QStringList rows;
    for (const QJsonValue& row : book[QStringLiteral("rows")].toArray()) {
        QStringList cells;
        for (const QJsonValue& c : row.toArray()) {
            const QJsonValue v = c.toObject()[QStringLiteral("value")];
            cells << (v.isDouble() ? QString::number(v.toDouble(), 'g', 15) : v.toString());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

inline QByteArray Bytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

} // namespace Spreadsheet
