// Oracle's single-row functions and its empty-text rule, as Oracle documents them, through
// the layer on both engines: each case once per engine, with the one expectation Oracle's
// documentation gives.
#include "../../../support/SuiteDbFixture.h"

#include <cmath>

namespace {

// A suite database opened as a workstation opens it: on the server, as a login that owns
// none of the suite's objects.
class OracleFunctionsTest : public SuiteDbEngineFixture {
protected:
    // Runs the base setup first and, on the server, swaps the connection it made for one opened as
    // another login. The embedded engine keeps the base fixture's connection as it is, so there
    // the tests start from what SuiteDbEngineFixture::SetUp() left.
    void SetUp() override {
        SuiteDbEngineFixture::SetUp();
        // A skip or a fatal assertion inside the base SetUp() only returns from that function.
        // Without these two checks the lines below would go on to use a path_ and a host_ that may
        // not have been set.
        if (IsSkipped() || HasFatalFailure() || !OnServer()) return;
        // PostgreSQL has no IF NOT EXISTS for CREATE ROLE, and a role belongs to the whole
        // cluster, so one made for an earlier test can still be there. The block swallows that
        // error. unique_violation covers two sessions creating the role at the same moment, when
        // the catalogue's unique index reports the clash instead of the check by name.
        ServerSql(QStringLiteral(
            "DO $$ BEGIN CREATE ROLE oracle_clerk LOGIN; "
            "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$"));
        // The component goes before the connection is closed, so that nothing still holds a native
        // handle whose host is gone.
        database_.reset();
        quira_connection_close(host_);
        // OpenHost() takes no argument, so the login has to be in path_ before the call. The
        // leading space separates the new pair from what path_ already holds.
        path_ += QStringLiteral(" user=oracle_clerk");
        host_ = OpenHost();
        // The fatal form is needed because host_ is dereferenced below. A fatal failure in SetUp()
        // also keeps the test body from running.
        ASSERT_NE(host_, nullptr);
        database_ = std::make_unique<TDatabase>();
        database_->SetDatabaseName(QStringLiteral("Data_Base"));
        // The component is told ORACLE while the handle carries the name of the driver that really
        // opened the connection. Open() is not called, since the component is handed a connection
        // that is already open.
        database_->SetDriverName(QStringLiteral("ORACLE"));
        database_->SetHandle(QString::fromLatin1(host_->driver), host_->native);
    }

    // The first column of the first row as a user reads it: "<null>" for NULL, a number in
    // its shortest decimal form, anything else as its text; or the error's message.
    QString First(const QString& sql, const QVariant& value = {}) {
        // Translation, binding and execution are all inside the try, so an error from any of them
        // becomes an ordinary return value. That lets one table field hold either an expected
        // value or an expected error.
        try {
            auto q = Query(sql);
            // The default QVariant is invalid and means that the statement has no :v. A QVariant
            // made from a null QString is still valid, so passing QString() does bind the
            // parameter.
            if (value.isValid()) q->ParamByName(QStringLiteral("v")).SetValue(value);
            q->Open();
            // A statement without rows has its own mark, so that it cannot be mistaken for a row
            // whose value is NULL.
            if (q->IsEmpty()) return QStringLiteral("<none>");
            const TField* f = q->Fields(0);
            // NULL is tested before the type, so it reads the same whichever type an engine gives
            // to the column.
            if (f->IsNull()) return QStringLiteral("<null>");
            // A double keeps any decimal of up to fifteen significant digits, so printing fifteen
            // rounds off binary noise: 0.1 + 0.2 held as 0.30000000000000004 prints as 0.3. The
            // 'g' format also drops trailing zeros, so a result of 15.70 from one engine and 15.7
            // from the other both read 15.7.
            if (IsNumericType(f->DataType())) return QString::number(f->AsFloat(), 'g', 15);
            return f->AsString();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
    }
};

// One row of the table below. Both fields are UTF-8 and are decoded as such by the test, which the
// accented rows depend on. The expression goes into the statement unchanged, so it has to be
// complete in itself, with no bound value.
struct TCase {
    const char* expression; // selected FROM DUAL
    const char* result;     // "<null>" for NULL; an error's message starts so
};

// From Oracle's SQL Language Reference (its examples where it gives one). Dates are read
// through TO_CHAR, as the reference's examples show them (day first: a text that reads as an
// ISO date would be taken for a date by the embedded engine's data set).
const TCase kCases[] = {
    // An empty text is NULL: || and CONCAT skip it, LENGTH has none, comparisons are unknown.
    {"'a' || NULL || 'b'", "ab"},
    {"'a' || '' || 'b'", "ab"},
    {"CONCAT('a', NULL)", "a"},
    {"CONCAT(CONCAT('Hello', ' '), 'World')", "Hello World"},
    {"NULL || ''", "<null>"},
    {"'x' || 1.5 || 7", "x1.57"},
    {"'n' || 0.5", "n.5"},
    {"'a' || 1 + 2", "ORA-01722"}, // one level of precedence: ('a' || 1) + 2
    {"LENGTH('')", "<null>"},
    {"NVL('', 'vazio')", "vazio"},
    {"CASE WHEN '' IS NULL THEN 'nulo' ELSE 'texto' END", "nulo"},
    {"CASE WHEN '' = '' THEN 'igual' ELSE 'desconhecido' END", "desconhecido"},
    // Text.
    {"SUBSTR('ABCDEFG', 3, 4)", "CDEF"},
    {"SUBSTR('ABCDEFG', -5, 4)", "CDEF"},
    {"SUBSTR('ABC', 4)", "<null>"},
    {"INSTR('CORPORATE FLOOR', 'OR', 3, 2)", "14"},
    {"INSTR('CORPORATE FLOOR', 'OR', -3, 2)", "2"},
    {"INSTR('CORPORATE FLOOR', 'OR')", "2"},
    {"INSTR('CORPORATE FLOOR', 'OR', 3)", "5"},
    {"INSTR('CORPORATE FLOOR', 'XY')", "0"},
    {"INSTR('CORPORATE FLOOR', NULL)", "<null>"},
    {"LENGTH('CANDIDE')", "7"},
    {"LENGTH('ação')", "4"},
    {"UPPER('ação')", "AÇÃO"},
    {"LOWER('MR. SCOTT MCMILLAN')", "mr. scott mcmillan"},
    {"INITCAP('the soap')", "The Soap"},
    {"INITCAP('JOÃO DA SILVA-SAURO')", "João Da Silva-Sauro"},
    {"LPAD('Page 1', 15, '*.')", "*.*.*.*.*Page 1"},
    {"RPAD('Page 1', 15, '*.')", "Page 1*.*.*.*.*"},
    {"LPAD('abc', 2)", "ab"},
    {"LPAD('abc', 0)", "<null>"},
    {"LTRIM('<=====>BROWNING<=====>', '<>=')", "BROWNING<=====>"},
    {"RTRIM('<=====>BROWNING<=====>', '<>=')", "<=====>BROWNING"},
    {"'[' || LTRIM('  x  ') || ']'", "[x  ]"},
    {"'[' || TRIM('  x  ') || ']'", "[x]"},
    {"TRIM('   ')", "<null>"},
    {"TRIM(LEADING '0' FROM '000123')", "123"},
    {"TRIM(TRAILING '0' FROM '123000')", "123"},
    {"TRIM(BOTH 'x' FROM 'xxAxx')", "A"},
    {"TRIM('x' FROM 'xxAxx')", "A"},
    {"'[' || TRIM(LEADING FROM '  a  ') || ']'", "[a  ]"},
    {"REPLACE('JACK and JUE', 'J', 'BL')", "BLACK and BLUE"},
    {"REPLACE('abcabc', 'b')", "acac"},
    {"REPLACE('abc', NULL, 'x')", "abc"},
    {"REPLACE('abc', 'abc')", "<null>"},
    {"TRANSLATE('SQL*Plus User''s Guide', ' */''', '___')", "SQL_Plus_Users_Guide"},
    {"TRANSLATE('2KRW229', '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', "
     "'9999999999XXXXXXXXXXXXXXXXXXXXXXXXXX')",
     "9XXX999"},
    {"ASCII('A')", "65"},
    {"ASCII('á')", "50081"}, // its bytes in the database's character set, UTF-8
    {"CHR(67) || CHR(65) || CHR(84)", "CAT"},
    {"CHR(50081)", "á"},
    // Numbers.
    {"ROUND(15.193, 1)", "15.2"},
    {"ROUND(15.193, -1)", "20"},
    {"ROUND(2.5)", "3"},
    {"ROUND(-2.5)", "-3"},
    {"ROUND(1.005, 2)", "1.01"},
    {"TRUNC(15.79, 1)", "15.7"},
    {"TRUNC(15.79, -1)", "10"},
    {"TRUNC(-15.79)", "-15"},
    {"MOD(11, 4)", "3"},
    {"MOD(-11, 4)", "-3"},
    {"MOD(11, -4)", "3"},
    {"MOD(11, 0)", "11"},
    {"MOD(10.5, 3)", "1.5"},
    {"ABS(-15)", "15"},
    {"CEIL(15.7)", "16"},
    {"CEIL(-15.7)", "-15"},
    {"FLOOR(15.7)", "15"},
    {"FLOOR(-15.7)", "-16"},
    {"POWER(3, 2)", "9"},
    {"POWER(2, -1)", "0.5"},
    {"SIGN(-15)", "-1"},
    {"SIGN(0)", "0"},
    {"SQRT(25)", "5"},
    {"ROUND(SQRT(26), 8)", "5.09901951"},
    {"GREATEST('HARRY', 'HARRIOT', 'HAROLD')", "HARRY"},
    {"LEAST('HARRY', 'HARRIOT', 'HAROLD')", "HAROLD"},
    {"GREATEST(1, '3.925', '2.4')", "3.925"},
    {"GREATEST(1, 5, 3)", "5"},
    {"LEAST(1, 2, NULL)", "<null>"},
    {"7 / 2", "3.5"},
    {"1 + 2 * 3", "7"},
    {"10 - 2 - 3", "5"},
    {"0.1 + 0.2", "0.3"},
    {"1 / 0", "ORA-01476"},
    // NULLs and choices.
    {"NVL(NULL, 'x')", "x"},
    {"NVL2(NULL, 'a', 'b')", "b"},
    {"NVL2('x', 'a', 'b')", "a"},
    {"NULLIF(1, 1)", "<null>"},
    {"NULLIF('a', 'b')", "a"},
    {"COALESCE(NULL, '', 'c')", "c"},
    {"DECODE(2, 1, 'um', 2, 'dois', 'outro')", "dois"},
    {"DECODE(NULL, NULL, 'nulo')", "nulo"},
    {"DECODE(3, 1, 'um')", "<null>"},
    {"DECODE(NULL, 1, 'um', NULL, 'nulo', 'outro')", "nulo"},
    {"DECODE(1, NULL, 'nulo', 'outro')", "outro"},
    {"DECODE('', NULL, 'vazio é nulo')", "vazio é nulo"},
    {"DECODE(DECODE(2, 2, NULL, 'x'), NULL, NVL(NULL, 'dentro'))", "dentro"},
    {"NVL(NULL, NULL)", "<null>"},
    {"NVL(1, 2)", "1"},
    {"DECODE(1, 2)", "ORA-00938"},
    {"NVL(1)", "ORA-00909"},
    {"CASE 2 WHEN 1 THEN 'um' WHEN 2 THEN 'dois' END", "dois"},
    {"CASE WHEN 1 > 2 THEN 'x' ELSE 'y' END", "y"},
    // Conversions of numbers.
    {"TO_CHAR(NULL)", "<null>"},
    {"TO_CHAR(123)", "123"},
    {"TO_CHAR(0.5)", ".5"},
    {"TO_CHAR(-1.25)", "-1.25"},
    {"TO_CHAR(0, '99.99')", "   .00"},
    {"TO_CHAR(0.1, '99.99')", "   .10"},
    {"TO_CHAR(-0.2, '99.99')", "  -.20"},
    {"TO_CHAR(0, '90.99')", "  0.00"},
    {"TO_CHAR(-0.2, '90.99')", " -0.20"},
    {"TO_CHAR(0, '9999')", "    0"},
    {"TO_CHAR(1, '9999')", "    1"},
    {"TO_CHAR(123.456, '999.999')", " 123.456"},
    {"TO_CHAR(-123.456, '999.999')", "-123.456"},
    {"TO_CHAR(123.456, 'FM999.009')", "123.456"},
    {"TO_CHAR(123.45, 'FM999.009')", "123.45"},
    {"TO_CHAR(123.0, 'FM999.009')", "123.00"},
    {"TO_CHAR(1234567890, '9999999999S')", "1234567890+"},
    {"TO_CHAR(1234.5, '999G990D00')", "   1,234.50"},
    {"TO_CHAR(1234.5, 'FM999G990D00')", "1,234.50"},
    {"TO_CHAR(-10000, '99G999D99MI')", "10,000.00-"},
    {"TO_CHAR(12345, '999')", "####"},
    {"TO_NUMBER('1,234.50', '9G999D99')", "1234.5"},
    {"TO_NUMBER('-15.5')", "-15.5"},
    {"TO_NUMBER('abc')", "ORA-01722"},
    // Conversions of dates; names in the session's language (Brazilian Portuguese) or the
    // one the call names.
    {"TO_CHAR(TO_DATE('27-10-1992', 'DD-MM-YYYY'), 'DD/MM/YYYY')", "27/10/1992"},
    {"TO_CHAR(DATE '2024-03-01', 'DY DAY MON MONTH')", "SEX SEXTA-FEIRA   MAR MARÇO    "},
    {"TO_CHAR(DATE '2024-03-01', 'fmDay, DD \"de\" Month \"de\" YYYY')",
     "Sexta-Feira, 1 de Março de 2024"},
    {"TO_CHAR(DATE '2024-03-01', 'fmDay, Month DD, YYYY', 'NLS_DATE_LANGUAGE = American')",
     "Friday, March 1, 2024"},
    {"TO_CHAR(DATE '2024-03-01', 'DY Mon', 'NLS_DATE_LANGUAGE = American')", "FRI Mar"},
    {"TO_CHAR(TO_DATE('2024-03-01 13:04:05', 'YYYY-MM-DD HH24:MI:SS'), "
     "'DD/MM/YYYY HH:MI:SS AM')",
     "01/03/2024 01:04:05 PM"},
    {"TO_CHAR(TO_DATE('January 15, 1989, 11:00 A.M.', 'Month dd, YYYY, HH:MI A.M.'), "
     "'DD/MM/YYYY HH24:MI')",
     "15/01/1989 11:00"},
    {"TO_CHAR(DATE '2024-03-01', 'DD', 'NLS_DATE_LANGUAGE = Klingon')", "ORA-12702"},
    // Dates.
    {"CASE WHEN SYSDATE > DATE '2024-01-01' THEN 'depois' END", "depois"},
    {"TRUNC(SYSDATE) - TRUNC(SYSDATE - 1)", "1"},
    {"TO_CHAR(DATE '2024-02-28' + 1, 'DD/MM/YYYY')", "29/02/2024"},
    {"TO_CHAR(1 + DATE '2024-02-28', 'DD/MM/YYYY')", "29/02/2024"},
    {"TO_CHAR(DATE '2024-03-01' + 0.5, 'DD/MM/YYYY HH24:MI')", "01/03/2024 12:00"},
    {"TO_CHAR(DATE '2024-03-01' - 1, 'DD/MM/YYYY')", "29/02/2024"},
    {"DATE '2024-03-01' - DATE '2024-02-01'", "29"},
    {"TO_DATE('2024-03-01 12:00', 'YYYY-MM-DD HH24:MI') - DATE '2024-03-01'", "0.5"},
    {"TO_CHAR(ADD_MONTHS(DATE '2024-01-31', 1), 'DD/MM/YYYY')", "29/02/2024"},
    {"TO_CHAR(ADD_MONTHS(DATE '2023-02-28', 1), 'DD/MM/YYYY')", "31/03/2023"},
    {"TO_CHAR(ADD_MONTHS(DATE '2024-03-15', -2), 'DD/MM/YYYY')", "15/01/2024"},
    {"TO_CHAR(LAST_DAY(DATE '2024-02-10'), 'DD/MM/YYYY')", "29/02/2024"},
    {"ROUND(MONTHS_BETWEEN(TO_DATE('02-02-1995', 'MM-DD-YYYY'), "
     "TO_DATE('01-01-1995', 'MM-DD-YYYY')), 8)",
     "1.03225806"},
    {"MONTHS_BETWEEN(DATE '2024-03-31', DATE '2024-02-29')", "1"},
    {"TO_CHAR(TRUNC(TO_DATE('27-10-1992', 'DD-MM-YYYY'), 'YYYY'), 'DD/MM/YYYY')", "01/01/1992"},
    {"TO_CHAR(TRUNC(TO_DATE('27-10-1992', 'DD-MM-YYYY'), 'MM'), 'DD/MM/YYYY')", "01/10/1992"},
    {"TO_CHAR(TRUNC(TO_DATE('1992-10-27 15:30', 'YYYY-MM-DD HH24:MI')), 'DD/MM/YYYY HH24:MI')",
     "27/10/1992 00:00"},
    {"TO_CHAR(ROUND(TO_DATE('1992-10-27 15:30', 'YYYY-MM-DD HH24:MI')), 'DD/MM/YYYY HH24:MI')",
     "28/10/1992 00:00"},
    {"TO_CHAR(ROUND(DATE '2000-10-27', 'YEAR'), 'DD/MM/YYYY')", "01/01/2001"},
    {"EXTRACT(YEAR FROM DATE '1998-03-07')", "1998"},
    {"EXTRACT(MONTH FROM DATE '1998-03-07')", "3"},
    {"EXTRACT(DAY FROM DATE '1998-03-07')", "7"},
    // A function the dialect does not know, whichever engine has one of that name.
    {"NO_SUCH_FUNCTION(1)", "ORA-00904: \"NO_SUCH_FUNCTION\""},
    {"IFNULL(NULL, 1)", "ORA-00904: \"IFNULL\""},
    {"STRPOS('abc', 'b')", "ORA-00904: \"STRPOS\""},
};

} // namespace

// The whole table runs in one test per engine, so the database is set up once and not for each
// row. The EXPECT forms let the loop go on after a mismatch, and the expression in the message
// tells which row failed.
TEST_P(OracleFunctionsTest, EveryCaseGivesOraclesDocumentedResult) {
    for (const TCase& c : kCases) {
        const QString expected = QString::fromUtf8(c.result);
        const QString got =
            First(QStringLiteral("SELECT %1 FROM DUAL").arg(QString::fromUtf8(c.expression)));
        // An error is compared only as far as the table spells it out. ORA-01722 accepts any
        // wording after the code, while the ORA-00904 rows go on to the quoted name and so also
        // fix which function is reported. A row whose proper value began with ORA- would land in
        // this branch too.
        if (expected.startsWith(QLatin1String("ORA-")))
            EXPECT_TRUE(got.startsWith(expected)) << c.expression << " gave " << got.toStdString();
        else
            EXPECT_EQ(got, expected) << c.expression;
    }
}

// Bound values and stored values follow the same rule: an empty text is NULL.
TEST_P(OracleFunctionsTest, AnEmptyTextBoundOrStoredIsNull) {
    // NVL2 gives its second argument when the first is not NULL, so a text that arrived as empty
    // but not NULL would read 'texto' here.
    EXPECT_EQ(First(QStringLiteral("SELECT NVL2(:v, 'texto', 'nulo') FROM DUAL"), QString()),
              QStringLiteral("nulo"));
    // PostgreSQL's own || gives NULL as soon as one operand is NULL, so getting "ab" shows that
    // the operator follows Oracle with a bound value as well as with a literal.
    EXPECT_EQ(First(QStringLiteral("SELECT 'a' || :v || 'b' FROM DUAL"), QString()),
              QStringLiteral("ab"));
    EXPECT_EQ(First(QStringLiteral("SELECT COUNT(*) FROM DUAL WHERE :v IS NULL"), QString()),
              QStringLiteral("1"));

    // The empty text goes in by two ways: as a literal in the statement here, and as a bound value
    // in the next INSERT. The names differ so that one SELECT can show which way failed.
    Exec(QStringLiteral("INSERT INTO QUIRA.QUIRA_SESSION (NAME, C_VALUE, N_VALUE) "
                        "VALUES ('VAZIO', '', 1)"));
    auto q = Query(QStringLiteral("INSERT INTO QUIRA.QUIRA_SESSION (NAME, C_VALUE, N_VALUE) "
                                  "VALUES ('LIGADO', :v, 2)"));
    q->ParamByName(QStringLiteral("v")).SetValue(QString());
    q->ExecSQL();
    // Rows() gives each row as its columns joined by a bar. The filter on the two names leaves out
    // whatever else the table may hold, and the ORDER BY puts LIGADO before VAZIO.
    EXPECT_EQ(Rows(QStringLiteral("SELECT NAME, NVL2(C_VALUE, 'texto', 'nulo') FROM "
                                  "QUIRA.QUIRA_SESSION WHERE NAME IN ('VAZIO', 'LIGADO') "
                                  "ORDER BY NAME")),
              (QStringList{"LIGADO|nulo", "VAZIO|nulo"}));
    // Comparing with '' is comparing with NULL, which is unknown for each row, so even the two
    // rows just stored are not counted. Had both been kept as empty texts and compared as such,
    // the count would be 2.
    EXPECT_EQ(First(QStringLiteral("SELECT COUNT(*) FROM QUIRA.QUIRA_SESSION WHERE C_VALUE = ''")),
              QStringLiteral("0"));
}

// A TEST_P body runs only for the parameters listed here. Both tests above therefore run on each
// engine that Both() supplies, and a new TEST_P on this fixture joins them without a change to
// this line.
INSTANTIATE_TEST_SUITE_P(Engines, OracleFunctionsTest, SuiteEngines::Both(), SuiteEngines::Name);
