#include "LocateStatement.h"

#include "QueryMarkers.h"
#include "platform/db/sql/SqlLexer.h"

namespace LocateStatement {

namespace {

// Accented capitals and their plain letters, the same on the client and in the statement.
const QString kAccented = QStringLiteral("ÁÀÂÃÄÅÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑÝ");
const QString kPlain = QStringLiteral("AAAAAAEEEEIIIIOOOOOUUUUCNY");

// The first and last lines of the wrap; the comment tells them from the statement's own.
const QString kOpen = QStringLiteral("SELECT * FROM (SELECT * FROM ( /* Localiza */");
const QString kCloseTag = QStringLiteral("/* Fim Localiza */");

// Where the statement's own lines end: the filter's part or the order part, as the filter
// builder and the title sort find them (the first line is always the statement's).
int StatementEnd(const QStringList& lines) {
    const int where = QueryMarkers::LastMarkerLine(lines, QueryMarkers::kWhere);
    if (where > 0) return where;
    const int order = QueryMarkers::LastMarkerLine(lines, QueryMarkers::kOrderBy);
    return order > 0 ? order : int(lines.size());
}

QStringList WithoutSearch(QStringList lines) {
    if (lines.isEmpty() || lines.first() != kOpen) return lines;
    lines.removeFirst();
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].endsWith(kCloseTag)) {
            lines.removeAt(i);
            break;
        }
    return lines;
}

} // namespace

QString Fold(const QString& text) {
    QString folded = text.toUpper();
    for (QChar& c : folded)
        if (const qsizetype at = kAccented.indexOf(c); at >= 0) c = kPlain.at(at);
    return folded;
}

QString Parameter() {
    return QStringLiteral("LOCALIZA");
}

QString Pattern(const QString& typed) {
    return QLatin1Char('%') + Fold(typed.trimmed()) + QLatin1Char('%');
}

QStringList Apply(const QStringList& lines, const std::vector<TColumn>& columns,
                  const QString& typed) {
    QStringList result = WithoutSearch(lines);
    if (typed.trimmed().isEmpty() || columns.empty()) return result;
    QStringList tests;
    for (const TColumn& c : columns) {
        const QString column = QuoteIdentifier(c.field);
        // A number's digits have neither case nor accents.
        if (c.numeric)
            tests << QStringLiteral("TO_CHAR(%1) LIKE :%2").arg(column, Parameter());
        else
            tests << QStringLiteral("TRANSLATE(UPPER(%1), %2, %3) LIKE :%4")
                         .arg(column, QuoteString(kAccented), QuoteString(kPlain), Parameter());
    }
    const int end = StatementEnd(result);
    result.insert(end, QStringLiteral(") LOCALIZA_ WHERE ") + tests.join(QStringLiteral(" OR ")) +
                           QStringLiteral(") LOCALIZADOS_ ") + kCloseTag);
    result.insert(0, kOpen);
    return result;
}

namespace {

// The statement's lines without its order.
QStringList Unordered(const QStringList& lines) {
    const int order = QueryMarkers::LastMarkerLine(lines, QueryMarkers::kOrderBy);
    return order > 0 ? lines.mid(0, order) : lines;
}

} // namespace

QStringList CountOf(const QStringList& lines) {
    return QStringList{QStringLiteral("SELECT COUNT(*) FROM (")} + Unordered(lines) +
           QStringList{QStringLiteral(") CONTADOS_")};
}

QStringList RowsOf(const QStringList& lines) {
    return QStringList{QStringLiteral("SELECT 1 FROM (")} + Unordered(lines) +
           QStringList{QStringLiteral(") CONTADOS_")};
}

} // namespace LocateStatement
