/*
 * Turns the rows of a search filter into the lines of an SQL condition. BuildCriteria looks up
 * each row's field and operator, writes the value as the field's type needs it, and joins the
 * lines with AND or OR. The result is all or nothing: one faulty row leaves no lines, only an
 * outcome telling an unreadable date from other faults.
 */
#include "FilterCriteria.h"

#include "platform/base/FormatSettings.h"
#include "platform/db/TDataSet.h"
#include "platform/db/sql/SqlLexer.h"

#include <QRegularExpression>

namespace FilterCriteria {

// SqlOperator pairs this list with its own by index, so a name added, removed or moved here needs
// the same change there.
const QStringList& Operators() {
    static const QStringList names = {
        QStringLiteral("CONTENDO"), QStringLiteral("DENTRO"),      QStringLiteral("DIFERENTE"),
        QStringLiteral("ENTRE"),    QStringLiteral("FINALIZADO"),  QStringLiteral("IGUAL"),
        QStringLiteral("INICIADO"), QStringLiteral("MAIOR"),       QStringLiteral("MAIOR IGUAL"),
        QStringLiteral("MENOR"),    QStringLiteral("MENOR IGUAL"), QStringLiteral("NULO")};
    return names;
}

// Gives an empty string for an unknown name, which BuildCriteria treats as a faulty row. MAIOR
// IGUAL is at index 8 in the names and gives >= from index 8 here. Case matters; outer spaces do
// not.
QString SqlOperator(const QString& operador) {
    static const QStringList sql = {
        QStringLiteral("LIKE"),    QStringLiteral("IN"),   QStringLiteral("<>"),
        QStringLiteral("BETWEEN"), QStringLiteral("LIKE"), QStringLiteral("="),
        QStringLiteral("LIKE"),    QStringLiteral(">"),    QStringLiteral(">="),
        QStringLiteral("<"),       QStringLiteral("<="),   QStringLiteral("IS NULL")};
    const int i = int(Operators().indexOf(operador.trimmed()));
    return i < 0 ? QString() : sql[i];
}

// Accepts -5, 3. and .5, but not an empty text, a plus sign, an exponent or a decimal comma such
// as 1,5.
bool IsPlainNumber(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    return re.match(text).hasMatch();
}

bool IsValidList(const QString& text) {
    // Items separated by commas outside quotes; each a plain number or one quoted literal.
    QStringList items;
    QString item;
    bool quoted = false;
    for (QChar c : text) {
        // A doubled quote inside a literal flips the flag twice and so leaves it as it was:
        // 'a''b,c' stays one item, and its comma does not split it.
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (c == QLatin1Char(',') && !quoted) {
            items << item;
            item.clear();
        } else {
            item += c;
        }
    }
    // An odd number of quotes means a literal was never closed.
    if (quoted) return false;
    items << item;
    static const QRegularExpression literal(QStringLiteral("^'([^']|'')*'$"));
    // Empty items fail both tests, so an empty text, 1,,2 and a trailing comma are all refused.
    for (const QString& raw : items) {
        const QString v = raw.trimmed();
        if (!IsPlainNumber(v) && !literal.match(v).hasMatch()) return false;
    }
    return true;
}

// Takes dates only: any text with a colon, and so with a time, is refused with an empty result. 5
// March 2024 is written as TO_DATE('05/03/2024', 'DD-MM-YYYY').
QString DateLiteral(const QString& text) {
    if (text.contains(QLatin1Char(':'))) return {};
    const QDateTime dt = FormatSettings::TryStrToDateTime(text);
    if (!dt.isValid()) return {};
    return QStringLiteral("TO_DATE('") + dt.date().toString(QStringLiteral("dd/MM/yyyy")) +
           QStringLiteral("', 'DD-MM-YYYY')");
}

namespace {

enum class TKind { Text, Date, Number };

// Number is the fallback, so a type that is neither text nor date has to be given a plain number.
TKind KindOf(TFieldType type) {
    if (type == TFieldType::ftString || type == TFieldType::ftMemo) return TKind::Text;
    if (IsDateTimeType(type)) return TKind::Date;
    return TKind::Number;
}

// One value written as the column's kind asks; sets the outcome when it cannot be.
QString WriteValue(TKind kind, const QString& value, TOutcome& outcome) {
    switch (kind) {
    case TKind::Text:
        return QuoteString(value);
    case TKind::Date: {
        const QString literal = DateLiteral(value);
        if (literal.isEmpty()) outcome = TOutcome::InvalidDate;
        return literal;
    }
    case TKind::Number:
        // The text is returned even when it is refused; BuildCriteria drops the lines once the
        // outcome is not Ok.
        if (!IsPlainNumber(value) && outcome == TOutcome::Ok) outcome = TOutcome::InvalidCriterion;
        return value;
    }
    return {};
}

} // namespace

TWhere BuildCriteria(const std::vector<TCriterion>& rows, const TDataSet& table) {
    TWhere where;
    bool invalid = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TCriterion& row = rows[i];
        const QString campo = row.campo.trimmed();
        const QString operador = row.operador.trimmed();
        const QString sqlOperator = SqlOperator(operador);
        const TField* field = table.FindField(campo);
        // The loop goes on after a fault, because a later row may hold an unreadable date, and
        // that outcome takes precedence.
        if (!field || sqlOperator.isEmpty()) {
            invalid = true;
            continue;
        }
        const TKind kind = KindOf(field->DataType());
        const QString v1 = row.valor1.trimmed();
        TOutcome outcome = TOutcome::Ok;
        QString value;
        // The wildcards go in before the value is checked. On a numeric column 5 becomes %5%,
        // which is no plain number, so the row counts as invalid.
        if (operador == QLatin1String("CONTENDO"))
            value = WriteValue(kind, QLatin1Char('%') + v1 + QLatin1Char('%'), outcome);
        else if (operador == QLatin1String("INICIADO"))
            value = WriteValue(kind, v1 + QLatin1Char('%'), outcome);
        else if (operador == QLatin1String("FINALIZADO"))
            value = WriteValue(kind, QLatin1Char('%') + v1, outcome);
        else if (operador == QLatin1String("DENTRO")) {
            // The list goes into the SQL as typed, with its own quotes, so only its form is
            // checked and the column's kind plays no part: 1, 2 becomes (1, 2).
            if (!IsValidList(v1)) outcome = TOutcome::InvalidCriterion;
            value = QLatin1Char('(') + v1 + QLatin1Char(')');
        } else if (operador == QLatin1String("ENTRE")) {
            value = WriteValue(kind, v1, outcome) + QStringLiteral(" AND ");
            TOutcome second = TOutcome::Ok;
            value += WriteValue(kind, row.valor2.trimmed(), second);
            // Keeps the first value's fault unless the second is an unreadable date, which has to
            // win because it ends the whole build.
            if (outcome == TOutcome::Ok || second == TOutcome::InvalidDate) outcome = second;
        } else if (operador != QLatin1String("NULO")) {
            value = WriteValue(kind, v1, outcome);
        }
        // An unreadable date stops at once; other faults only fail the test.
        if (outcome == TOutcome::InvalidDate) {
            where.outcome = TOutcome::InvalidDate;
            where.lines.clear();
            return where;
        }
        if (outcome == TOutcome::InvalidCriterion) invalid = true;
        QString connector;
        // The first row's connector is ignored. On later rows OU gives OR and anything else, blank
        // included, gives AND. Testing the row index is enough even after a skipped row, since the
        // lines are then discarded anyway.
        if (i > 0)
            connector = row.conector.trimmed() == QLatin1String("OU") ? QStringLiteral("OR")
                                                                      : QStringLiteral("AND");
        where.lines << connector + QStringLiteral("  ") + QuoteIdentifier(campo) +
                           QLatin1Char(' ') + sqlOperator + QLatin1Char(' ') + value;
    }
    // Clears the lines of the good rows too, so a caller never gets a condition with some of its
    // rows missing.
    if (invalid) {
        where.outcome = TOutcome::InvalidCriterion;
        where.lines.clear();
    }
    return where;
}

} // namespace FilterCriteria
