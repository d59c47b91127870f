/*
 * Rows of criteria go through BuildCriteria against an open query, and the tests compare the WHERE
 * lines and the outcome that come back. The fixture's query offers one column of each kind,
 * because the same operator writes its values differently for text, numbers and dates. Two tests
 * pin the exact text of accepted rows, one pins which outcome a refused row gives, and the last
 * one splits the produced line into SQL tokens to show that a typed value stays a value.
 */
#include "search/FilterCriteria.h"
#include "../platform/db/DbFixture.h"
#include "platform/db/sql/SqlLexer.h"

using namespace FilterCriteria;

// The filtered query: a text, a number and a date column, named as a browse screen names
// its columns.
class FilterCriteriaTest : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        table_ = Query(QStringLiteral(
            "SELECT * FROM (SELECT NAME \"Descrição\", CODE \"Código\", BORN \"Data\" FROM ITEM)"));
        // Opened here because every test hands this query to BuildCriteria, which has to tell the
        // kinds of its columns apart.
        table_->Open();
    }

    TWhere Build(std::vector<TCriterion> rows) { return BuildCriteria(rows, *table_); }
    // Builds a single criterion and returns its line. Being the first row, it shows no connector,
    // so the text begins with the two spaces that precede the column.
    QString Line(const QString& campo, const QString& op, const QString& v1,
                 const QString& v2 = {}) {
        const TWhere w = Build({{QStringLiteral("E"), campo, op, v1, v2}});
        EXPECT_EQ(w.outcome, TOutcome::Ok) << op.toStdString() << " " << v1.toStdString();
        // value(0) gives an empty string for an empty list, so a refused criterion shows up as a
        // failed comparison and not as an index out of range.
        return w.lines.value(0);
    }

    std::unique_ptr<TQuery> table_;
};

TEST_F(FilterCriteriaTest, OperatorsWriteTheirValuesByTheColumnsKind) {
    const QString text = QStringLiteral("Descrição"), number = QStringLiteral("Código"),
                  date = QStringLiteral("Data");
    // Text values are trimmed and quoted, with inner quotes doubled: copo d'água becomes 'copo
    // d''água'. DENTRO on text expects the user to type the quotes and keeps the list as typed.
    // Numbers go in bare. Dates are normalised before they are written, so 5/1/2024 becomes
    // 05/01/2024 and the year 24 becomes 2024. NULO ignores both values and leaves a space at the
    // end of its line.
    struct Case {
        QString campo, op, v1, v2, line;
    } cases[] = {
        {text, "CONTENDO", " caixa ", "", "  \"Descrição\" LIKE '%caixa%'"},
        {text, "INICIADO", "Ca", "", "  \"Descrição\" LIKE 'Ca%'"},
        {text, "FINALIZADO", "xa", "", "  \"Descrição\" LIKE '%xa'"},
        {text, "IGUAL", "copo d'água", "", "  \"Descrição\" = 'copo d''água'"},
        {text, "DIFERENTE", "a", "", "  \"Descrição\" <> 'a'"},
        {text, "ENTRE", "a", "m", "  \"Descrição\" BETWEEN 'a' AND 'm'"},
        {text, "DENTRO", "'a', 'b''c'", "", "  \"Descrição\" IN ('a', 'b''c')"},
        {text, "NULO", "", "", "  \"Descrição\" IS NULL "},
        {number, "MAIOR", "10", "", "  \"Código\" > 10"},
        {number, "MAIOR IGUAL", "-1.5", "", "  \"Código\" >= -1.5"},
        {number, "MENOR", ".5", "", "  \"Código\" < .5"},
        {number, "MENOR IGUAL", "20", "", "  \"Código\" <= 20"},
        {number, "ENTRE", "10", "20", "  \"Código\" BETWEEN 10 AND 20"},
        {number, "DENTRO", "10, 20,30", "", "  \"Código\" IN (10, 20,30)"},
        {date, "IGUAL", "5/1/2024", "", "  \"Data\" = TO_DATE('05/01/2024', 'DD-MM-YYYY')"},
        {date, "ENTRE", "01/01/24", "31/12/2024",
         "  \"Data\" BETWEEN TO_DATE('01/01/2024', 'DD-MM-YYYY') AND TO_DATE('31/12/2024', "
         "'DD-MM-YYYY')"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Line(c.campo, c.op, c.v1, c.v2), c.line);
}

TEST_F(FilterCriteriaTest, RowsAreJoinedByTheirConnectorsAndTheFirstConnectorIsIgnored) {
    // OU becomes OR and E becomes AND, each put before the row's own two-space indent. The OU of
    // the first row has nothing to join and is dropped.
    const TWhere w = Build({{"OU", "Descrição", "CONTENDO", "caixa", ""},
                            {"OU", "Código", "ENTRE", "10", "20"},
                            {"E", "Código", "NULO", "", ""}});
    ASSERT_EQ(w.outcome, TOutcome::Ok);
    EXPECT_EQ(w.lines,
              (QStringList{"  \"Descrição\" LIKE '%caixa%'", "OR  \"Código\" BETWEEN 10 AND 20",
                           "AND  \"Código\" IS NULL "}));
}

TEST_F(FilterCriteriaTest, UnreadableDatesStopAndOtherFaultsFailTheTest) {
    // 31/02/2024 has the right shape but is no calendar day. On the date column even CONTENDO asks
    // for a full date, and a time after the date is refused as well. On the number column ENTRE
    // needs both ends, and DENTRO needs every item of its list to be a number.
    struct Case {
        std::vector<TCriterion> rows;
        TOutcome outcome;
    } cases[] = {
        {{{"E", "Data", "IGUAL", "31/02/2024", ""}}, TOutcome::InvalidDate},
        {{{"E", "Data", "CONTENDO", "2024", ""}}, TOutcome::InvalidDate},
        {{{"E", "Data", "IGUAL", "05/01/2024 10:00", ""}}, TOutcome::InvalidDate},
        {{{"E", "Código", "IGUAL", "12a", ""}}, TOutcome::InvalidCriterion},
        {{{"E", "Código", "ENTRE", "10", ""}}, TOutcome::InvalidCriterion},
        {{{"E", "Código", "CONTENDO", "1", ""}}, TOutcome::InvalidCriterion},
        {{{"E", "Código", "DENTRO", "1, x", ""}}, TOutcome::InvalidCriterion},
        {{{"E", "Nope", "IGUAL", "1", ""}}, TOutcome::InvalidCriterion},
        {{{"E", "Código", "PARECIDO", "1", ""}}, TOutcome::InvalidCriterion},
        // a bad number before an unreadable date: the date message wins
        {{{"E", "Código", "IGUAL", "x", ""}, {"E", "Data", "IGUAL", "x", ""}},
         TOutcome::InvalidDate},
    };
    for (const auto& c : cases) {
        const TWhere w = Build(c.rows);
        EXPECT_EQ(w.outcome, c.outcome) << c.rows.back().valor1.toStdString();
        // A refusal hands back no lines at all, so a caller can't append half of a condition.
        EXPECT_TRUE(w.lines.isEmpty());
    }
}

TEST_F(FilterCriteriaTest, NoTypedValueChangesTheStatementsStructure) {
    // Quotes, comment marks, semicolons, line breaks and brackets: each value would alter the
    // statement if any part of it were read as SQL.
    const QString hostile[] = {
        "x' OR '1'='1",   "'; DELETE FROM ITEM; --", "a /* b */ c", "a -- b",     "a\nOR 1=1",
        "\"Código\" = 1", "%' OR 1=1 OR '",          "a;b",         "1) OR (1=1", "') OR ('1'='1",
    };
    for (const QString& value : hostile) {
        for (const char* op : {"IGUAL", "CONTENDO", "ENTRE", "DENTRO"}) {
            // Text column: the whole value stays inside one string literal.
            const TWhere text = Build({{"E", "Descrição", op, value, value}});
            // A refusal needs no look at the text, as there is none. Only an accepted value has to
            // prove its shape.
            if (text.outcome == TOutcome::Ok) {
                // Column, operator, then literals only: nothing of the value outside them.
                QStringList shape;
                // Each string token is reduced to the word literal, so the comparison doesn't
                // depend on the value. For IGUAL with x' OR '1'='1 the quotes are doubled, the
                // whole value is one token, and the shape is "Descrição", =, literal.
                for (const auto& t : TokenizeSql(text.lines[0]))
                    if (!t.IsTrivia())
                        shape << (t.kind == TSqlTokenKind::String ? QStringLiteral("literal")
                                                                  : t.text);
                const QString op2 =
                    QString::fromUtf8(op) == QLatin1String("IGUAL")   ? QStringLiteral("=")
                    : QString::fromUtf8(op) == QLatin1String("ENTRE") ? QStringLiteral("BETWEEN")
                                                                      : QStringLiteral("LIKE");
                QStringList expected{QStringLiteral("\"Descrição\""), op2,
                                     QStringLiteral("literal")};
                // ENTRE gets the same value at both ends, which makes five tokens: column,
                // BETWEEN, literal, AND, literal.
                if (op2 == QLatin1String("BETWEEN"))
                    expected << QStringLiteral("AND") << QStringLiteral("literal");
                EXPECT_EQ(shape, expected) << text.lines[0].toStdString();
                // DENTRO takes a list of quoted literals, which none of these values is, so
                // reaching this point with DENTRO is a failure.
                EXPECT_NE(QString::fromUtf8(op), QStringLiteral("DENTRO")) << value.toStdString();
            }
            // Number and date columns refuse such values.
            EXPECT_NE(Build({{"E", "Código", op, value, value}}).outcome, TOutcome::Ok)
                << value.toStdString();
            // Only the refusal matters here; which of the refusing outcomes comes back is left
            // open.
            EXPECT_NE(Build({{"E", "Data", op, value, value}}).outcome, TOutcome::Ok)
                << value.toStdString();
        }
    }
}
