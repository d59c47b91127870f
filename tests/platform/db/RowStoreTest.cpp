#include "DbFixture.h"
#include "platform/base/Exception.h"
#include "platform/db/TRowStore.h"

#include <QDateTime>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// A cursor positioned on a row of cells given by the test.
class RowCursor : public IDriverStatement {
public:
    // The row that every call below answers from; a test assigns it before each Append(). Text and
    // blob cells are views, not copies, so the strings behind them must live at least until
    // Append() returns.
    std::vector<TCell> row;

    void ReadRow(std::vector<TCell>& cells) const override { cells = row; }
    void Bind(int, const QVariant&) override {}
    void Execute() override {}
    // The cursor claims to stand on a row and never moves on, since tests change rows by replacing
    // the row member and not by stepping.
    bool HasRow() const override { return true; }
    bool Next() override { return false; }
    int RowsAffected() const override { return 0; }
    int ColumnCount() const override { return int(row.size()); }
    QString ColumnName(int) const override { return {}; }
    QString ColumnDeclaredType(int) const override { return {}; }
    TCellType CellType(int column) const override { return row[size_t(column)].type; }
    qint64 CellInteger(int column) const override { return row[size_t(column)].integer; }
    double CellFloat(int column) const override { return row[size_t(column)].real; }
    std::string_view CellBytes(int column) const override { return row[size_t(column)].bytes; }
};

// The members a cell's type does not use stay zero or empty here and in the two helpers below,
// because the first test compares type, integer, real and bytes of the cell it reads back, used or
// not.
TCell Int(qint64 v) {
    return {TCellType::Integer, v, 0, {}};
}
TCell Real(double v) {
    return {TCellType::Float, 0, v, {}};
}
TCell Bytes(TCellType type, std::string_view bytes) {
    return {type, 0, 0, bytes};
}

// The type of expected counts as well as its value, so an integer case must spell its number as
// qint64 to match.
struct Case {
    TCell cell;
    TFieldType type; // of the field reading it
    QVariant expected;
};

} // namespace

TEST(RowStore, EveryKindOfCellReadsBackAsWritten) {
    using Limits = std::numeric_limits<qint64>;
    // Holds characters of one, two, three and four UTF-8 bytes; the last one also takes two units
    // in a QString.
    const std::string utf8 = "ação € 😀";
    const std::string medium(300, 'm');     // length takes two bytes
    const std::string longText(70000, 'l'); // three bytes
    // The explicit length is needed because the bytes start with a zero: built from the literal
    // alone, the string would be empty.
    const std::string blob("\0\x01\xff\x7f\x80", 5);
    const QDateTime when(QDate(2024, 1, 5), QTime(13, 45, 10));

    // The integers come in pairs on either side of the 8, 16 and 32 bit limits, such as 127 and
    // 128 or -32768 and -32769, so a number kept in too few bytes comes back changed. An empty
    // text must stay a string and not turn null, while the null cell gives a QVariant with no
    // type.
    const std::vector<Case> cases = {
        {{}, TFieldType::ftString, QVariant()},
        {Int(0), TFieldType::ftInteger, qint64(0)},
        {Int(127), TFieldType::ftInteger, qint64(127)},
        {Int(128), TFieldType::ftInteger, qint64(128)},
        {Int(-128), TFieldType::ftInteger, qint64(-128)},
        {Int(-129), TFieldType::ftInteger, qint64(-129)},
        {Int(32767), TFieldType::ftInteger, qint64(32767)},
        {Int(32768), TFieldType::ftInteger, qint64(32768)},
        {Int(-32768), TFieldType::ftInteger, qint64(-32768)},
        {Int(-32769), TFieldType::ftInteger, qint64(-32769)},
        {Int(2147483647), TFieldType::ftInteger, qint64(2147483647)},
        {Int(2147483648LL), TFieldType::ftInteger, qint64(2147483648LL)},
        {Int(-2147483648LL), TFieldType::ftInteger, qint64(-2147483648LL)},
        {Int(-2147483649LL), TFieldType::ftInteger, qint64(-2147483649LL)},
        {Int(Limits::max()), TFieldType::ftLargeint, qint64(Limits::max())},
        {Int(Limits::min()), TFieldType::ftLargeint, qint64(Limits::min())},
        {Int(-7), TFieldType::ftFloat, -7.0}, // a whole number in a float column
        {Real(0.1), TFieldType::ftFloat, 0.1},
        {Real(-2.5e300), TFieldType::ftFloat, -2.5e300},
        {Real(5e-324), TFieldType::ftFloat, 5e-324},
        {Bytes(TCellType::Text, ""), TFieldType::ftString, QString()},
        {Bytes(TCellType::Text, utf8), TFieldType::ftString, QStringLiteral("ação € 😀")},
        {Bytes(TCellType::Text, medium), TFieldType::ftString, QString(300, QLatin1Char('m'))},
        {Bytes(TCellType::Text, longText), TFieldType::ftMemo, QString(70000, QLatin1Char('l'))},
        {Bytes(TCellType::Text, "2024-01-05 13:45:10"), TFieldType::ftDateTime, when},
        {Bytes(TCellType::Text, "abc"), TFieldType::ftBlob, QByteArray("abc")},
        {Bytes(TCellType::Blob, blob), TFieldType::ftBlob, QByteArray(blob.data(), 5)},
        {Bytes(TCellType::Blob, ""), TFieldType::ftBlob, QByteArray()},
    };

    // Two rows of the same cells, the second in reverse, read crosswise so that every read
    // jumps to the other row.
    RowCursor cursor;
    std::vector<TFieldType> types, reversedTypes;
    for (const Case& c : cases) {
        cursor.row.push_back(c.cell);
        types.push_back(c.type);
    }
    TRowStore store;
    ASSERT_EQ(store.Append(cursor, int(cases.size())), 0u);
    // Case c sits in column c of row 0 and in column n - 1 - c of row 1. With the 28 cases here,
    // case 5 (-129) is column 5 of the first row and column 22 of the second.
    std::reverse(cursor.row.begin(), cursor.row.end());
    reversedTypes.assign(types.rbegin(), types.rend());
    ASSERT_EQ(store.Append(cursor, int(cases.size())), 1u);
    ASSERT_EQ(store.Count(), 2u);

    const int n = int(cases.size());
    std::vector<QVariant> row0, row1;
    // Values() reads a whole row in one call and takes the types in that row's own column order,
    // hence the reversed list for row 1.
    store.Values(0, types, row0);
    store.Values(1, reversedTypes, row1);
    for (int c = 0; c < n; ++c) {
        const Case& want = cases[size_t(c)];
        SCOPED_TRACE(c);
        const QVariant a = store.Value(0, c, want.type);
        const QVariant b = store.Value(1, n - 1 - c, want.type);
        // Each case is read four times: alone and as part of a whole row, from both rows.
        for (const QVariant& got : {a, b, row0[size_t(c)], row1[size_t(n - 1 - c)]}) {
            // The type is compared on its own because QVariant equality converts between numbers,
            // so a qint64 -7 would pass for the double -7.0.
            EXPECT_EQ(got.typeId(), want.expected.typeId());
            EXPECT_EQ(got, want.expected);
        }
        // The kind is that of the cell and not of the field reading it: -7 read as ftFloat is
        // still stored as Integer.
        EXPECT_EQ(store.CellKind(0, c), want.cell.type);
        EXPECT_EQ(store.IsNull(1, n - 1 - c), want.cell.type == TCellType::Null);
        if (want.cell.type == TCellType::Text || want.cell.type == TCellType::Blob) {
            EXPECT_EQ(store.CellText(1, n - 1 - c), want.cell.bytes);
        }
        // The cell as stored, without a value built: the same number or the same bytes.
        for (const TCell& got : {store.Read(0, c), store.Read(1, n - 1 - c)}) {
            EXPECT_EQ(got.type, want.cell.type);
            EXPECT_EQ(got.integer, want.cell.integer);
            EXPECT_EQ(got.real, want.cell.real);
            EXPECT_EQ(got.bytes, want.cell.bytes);
        }
    }
}

TEST(RowStore, RowsSpanningManyChunksStayIntact) {
    // Enough rows to fill several chunks, and one cell larger than any chunk.
    const std::string huge(9 << 20, 'h');
    RowCursor cursor;
    TRowStore store;
    std::vector<std::string> texts;
    const int rows = 40000;
    // The tail of dots grows from 0 to 96 and starts over, so row lengths vary and rows do not
    // meet the chunk ends at one regular offset.
    for (int r = 0; r < rows; ++r)
        texts.push_back("row " + std::to_string(r) + std::string(size_t(r % 97), '.'));
    for (int r = 0; r < rows; ++r) {
        // The cast comes before the product because the last rows pass 32 bits: 39999 * 1000003 is
        // 39999119997.
        cursor.row = {Int(qint64(r) * 1000003), Bytes(TCellType::Text, texts[size_t(r)])};
        // Row 20000 gets a 9 MiB blob in place of its text, with ordinary rows before and after it
        // that must survive the oversized cell.
        if (r == rows / 2) cursor.row[1] = Bytes(TCellType::Blob, huge);
        store.Append(cursor, 2);
    }
    ASSERT_EQ(store.Count(), uint32_t(rows));
    EXPECT_GE(store.MemoryBytes(), huge.size());
    for (int r = 0; r < rows; ++r) {
        ASSERT_EQ(store.Value(uint32_t(r), 0, TFieldType::ftInteger), qint64(r) * 1000003) << r;
        const std::string_view want = r == rows / 2 ? std::string_view(huge) : texts[size_t(r)];
        ASSERT_EQ(store.CellText(uint32_t(r), 1), want) << r;
    }
    store.Clear();
    EXPECT_EQ(store.Count(), 0u);
}

TEST(RowStore, ChunksLetGoByOneStoreServeOthersWithoutMixingRows) {
    // A released store's chunks are reused by the next ones; two stores filled side by side
    // and one refilled after a Clear must each read back only their own rows.
    const auto text = [](char tag, int r) { return std::string(size_t(20 + r % 50), tag); };
    RowCursor cursor;
    {
        // The inner scope destroys this store before the next ones are made; without it there
        // would be no released chunks for them to take.
        TRowStore first;
        for (int r = 0; r < 100000; ++r) {
            // The string dies at the end of each iteration, so the store must have copied its
            // bytes during Append().
            const std::string t = text('x', r);
            cursor.row = {Int(r), Bytes(TCellType::Text, t)};
            first.Append(cursor, 2);
        }
        // The texts average 44.5 bytes, so 100000 rows hold about 4.45 million bytes of text
        // alone, more than the 4 MiB (4194304 bytes) asked for.
        ASSERT_GT(first.MemoryBytes(), size_t(4) << 20);
    }
    TRowStore a, b;
    // Tag and base differ between fills, so a row that strays from one store into another shows in
    // its text and its number. Quarters are exact in binary, which lets the check compare doubles
    // for equality.
    const auto fill = [&](TRowStore& store, char tag, qint64 base, int rows) {
        for (int r = 0; r < rows; ++r) {
            const std::string t = text(tag, r);
            cursor.row = {Int(base + r), Bytes(TCellType::Text, t), Real(r / 4.0)};
            store.Append(cursor, 3);
        }
    };
    const auto check = [&](const TRowStore& store, char tag, qint64 base, int rows) {
        ASSERT_EQ(store.Count(), uint32_t(rows));
        for (int r = 0; r < rows; ++r) {
            ASSERT_EQ(store.Read(uint32_t(r), 0).integer, base + r) << tag << r;
            ASSERT_EQ(store.CellText(uint32_t(r), 1), text(tag, r)) << tag << r;
            ASSERT_EQ(store.Read(uint32_t(r), 2).real, r / 4.0) << tag << r;
        }
    };
    fill(a, 'a', 1000000, 60000);
    fill(b, 'b', -5000000000LL, 70000);
    check(a, 'a', 1000000, 60000);
    check(b, 'b', -5000000000LL, 70000);
    a.Clear();
    // The refill is shorter than the first fill, 30000 rows against 60000, so rows left over from
    // before Clear() would show in Count().
    fill(a, 'c', 7, 30000);
    check(a, 'c', 7, 30000);
    // The other store is checked again because its rows must not change while the first one is
    // cleared and refilled.
    check(b, 'b', -5000000000LL, 70000);
}

// The typed getters of a field read the stored cell; in edit mode the same getters read the
// edit buffer's values. Both must give the same for every kind of value.
class TypedReadTest : public DbFixture {};

TEST_F(TypedReadTest, EveryGetterGivesTheValueAsStoredAndAsEdited) {
    enum Numbers { kNumber, kNotNumber, kOther }; // what AsInteger and AsFloat give
    struct Case {
        const char* declared;
        const char* literal;
        bool null;
        const char* asString;
        // With kOther neither AsInteger nor AsFloat is called, so the two numbers given for such a
        // case are placeholders.
        Numbers numbers;
        qint64 asInteger;
        double asFloat;
        const char* display; // null: as asString
    };
    // AsInteger rounds halves away from zero: 1.5 gives 2, -2.5 gives -3, and 0.1 gives 0. NULL
    // reads as 0 and as an empty string without throwing, unlike text that is no number.
    const Case cases[] = {
        {"NUMBER(9)", "0", false, "0", kNumber, 0, 0, nullptr},
        {"NUMBER(9)", "127", false, "127", kNumber, 127, 127, nullptr},
        {"NUMBER(9)", "-128", false, "-128", kNumber, -128, -128, nullptr},
        {"NUMBER(9)", "-129", false, "-129", kNumber, -129, -129, nullptr},
        {"NUMBER(9)", "32768", false, "32768", kNumber, 32768, 32768, nullptr},
        {"NUMBER(9)", "-32769", false, "-32769", kNumber, -32769, -32769, nullptr},
        {"NUMBER(18)", "2147483648", false, "2147483648", kNumber, 2147483648LL, 2147483648.0,
         nullptr},
        {"NUMBER(18)", "-2147483649", false, "-2147483649", kNumber, -2147483649LL, -2147483649.0,
         nullptr},
        {"NUMBER(18)", "9223372036854775807", false, "9223372036854775807", kNumber,
         std::numeric_limits<qint64>::max(), 9223372036854775807.0, nullptr},
        {"NUMBER(18)", "-9223372036854775808", false, "-9223372036854775808", kNumber,
         std::numeric_limits<qint64>::min(), -9223372036854775808.0, nullptr},
        {"NUMBER(12,2)", "1.5", false, "1.5", kNumber, 2, 1.5, nullptr},
        {"NUMBER(12,2)", "-2.5", false, "-2.5", kNumber, -3, -2.5, nullptr},
        // A whole number in a fraction column.
        {"NUMBER(12,2)", "3", false, "3", kNumber, 3, 3, nullptr},
        {"NUMBER", "0.1", false, "0.1", kNumber, 0, 0.1, nullptr},
        {"VARCHAR2(40)", "'ação € 😀'", false, "ação € 😀", kNotNumber, 0, 0, nullptr},
        {"VARCHAR2(40)", "'42'", false, "42", kNumber, 42, 42, nullptr},
        {"VARCHAR2(40)", "''", false, "", kOther, 0, 0, nullptr},
        {"DATE", "'2024-01-05 13:45:10'", false, "05/01/2024 13:45:10", kOther, 0, 0, nullptr},
        {"BLOB", "X'616263'", false, "abc", kOther, 0, 0, "(BLOB)"},
        {"NUMBER(9)", "NULL", true, "", kNumber, 0, 0, nullptr},
        {"NUMBER(12,2)", "NULL", true, "", kNumber, 0, 0, nullptr},
        {"VARCHAR2(40)", "NULL", true, "", kNumber, 0, 0, nullptr},
        {"BLOB", "NULL", true, "", kNumber, 0, 0, ""},
    };
    QStringList columns, values, nulls;
    for (size_t i = 0; i < std::size(cases); ++i) {
        columns << QStringLiteral("C%1 %2").arg(i).arg(QString::fromUtf8(cases[i].declared));
        values << QString::fromUtf8(cases[i].literal);
        nulls << QStringLiteral("NULL");
    }
    // Row K = 1 holds the literals in columns C0, C1 and so on, in the order of the cases; row K =
    // 2 holds NULL in all of them.
    ScratchDb::Exec(path_, QStringLiteral("CREATE TABLE V (K INTEGER, %1);"
                                          "INSERT INTO V VALUES (1, %2), (2, %3)")
                               .arg(columns.join(u','), values.join(u','), nulls.join(u',')));
    auto q = Query(QStringLiteral("SELECT * FROM V ORDER BY K"));
    // With cached updates Post() keeps the change on the client, so that CancelUpdates() can bring
    // back the value read.
    q->SetCachedUpdates(true);
    q->Open();

    // The query must stand on the row K = 1 when this runs, as the getters without a position read
    // the current row.
    const auto checkRow = [&](const char* how) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            // Field 0 is K, so case i is field i + 1.
            const TField* f = q->Fields(int(i) + 1);
            SCOPED_TRACE(std::string(how) + " " + c.declared + " " + c.literal);
            EXPECT_EQ(f->IsNull(), c.null);
            EXPECT_EQ(f->AsString(), QString::fromUtf8(c.asString));
            EXPECT_EQ(f->DisplayText(), QString::fromUtf8(c.display ? c.display : c.asString));
            if (c.numbers == kNumber) {
                EXPECT_EQ(f->AsInteger(), c.asInteger);
                EXPECT_EQ(f->AsFloat(), c.asFloat);
            } else if (c.numbers == kNotNumber) {
                EXPECT_THROW(f->AsInteger(), EConvertError);
                EXPECT_THROW(f->AsFloat(), EConvertError);
            }
            // The grid's and the report's read of the same row from another position.
            EXPECT_EQ(f->DisplayTextAt(0), QString::fromUtf8(c.display ? c.display : c.asString));
            // Position 1 is the row of NULLs, which must show as empty while the current row stays
            // where it is.
            EXPECT_EQ(f->DisplayTextAt(1), QString());
        }
    };
    checkRow("stored");
    q->Next();
    for (int i = 1; i < q->FieldCount(); ++i)
        EXPECT_TRUE(q->Fields(i)->IsNull()) << i;
    // Back to the row with the values before Edit(), which works on the current row.
    q->First();
    q->Edit();
    checkRow("edited");
    // A change shows at once, through the same getters, while editing and once cached.
    TField* text = q->Fields(15);
    // Field 15 is column C14, the case with the accented text. A case added before that one shifts
    // both this index and the name given to Locate() below.
    text->SetAsString(QStringLiteral("novo"));
    EXPECT_EQ(text->AsString(), QStringLiteral("novo"));
    EXPECT_EQ(text->DisplayTextAt(0), QStringLiteral("novo"));
    q->Post();
    EXPECT_EQ(text->AsString(), QStringLiteral("novo"));
    EXPECT_EQ(text->DisplayTextAt(0), QStringLiteral("novo"));
    // Locate() must search the cached value too: it finds the new text before the cancel, and only
    // the old one after it.
    EXPECT_TRUE(q->Locate(QStringLiteral("C14"), {QStringLiteral("novo")}));
    q->CancelUpdates();
    EXPECT_EQ(text->AsString(), QStringLiteral("ação € 😀"));
    EXPECT_TRUE(q->Locate(QStringLiteral("C14"), {QStringLiteral("ação € 😀")}));
    EXPECT_FALSE(q->Locate(QStringLiteral("C14"), {QStringLiteral("novo")}));
}

TEST_F(TypedReadTest, AReopenedQueryReadsItsNewRowsInReusedChunks) {
    // Each text is its ID padded with zeros to 120 characters, so a row read from the wrong place
    // gives itself away.
    ScratchDb::Exec(path_,
                    QStringLiteral("CREATE TABLE BIG (ID INTEGER PRIMARY KEY, T VARCHAR2(200));"
                                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                   "WHERE i < 50000) INSERT INTO BIG SELECT i, printf('%0120d', i) "
                                   "FROM n"));
    auto big = Query(QStringLiteral("SELECT ID, T FROM BIG ORDER BY ID"));
    big->Open();
    big->Last();
    EXPECT_EQ(big->Fields(1)->AsString(), QStringLiteral("%1").arg(50000, 120, 10, QChar(u'0')));
    big->Close();

    // Fewer, shorter rows in the other order, then the first query again with a changed row.
    auto other = Query(QStringLiteral("SELECT T, ID FROM BIG WHERE ID % 7 = 0 ORDER BY ID DESC"));
    other->Open();
    int seen = 0;
    for (other->First(); !other->Eof(); other->Next(), ++seen) {
        // 49994 is 7 * 7142, the largest multiple of 7 up to 50000. Counting down by 7 ends at ID
        // 7 when seen is 7141, which makes the 7142 rows that 50000 / 7 gives.
        const qint64 id = 49994 - 7 * seen;
        ASSERT_EQ(other->Fields(1)->AsInteger(), id);
        ASSERT_EQ(other->Fields(0)->AsString(), QStringLiteral("%1").arg(id, 120, 10, QChar(u'0')));
    }
    EXPECT_EQ(seen, 50000 / 7);
    // The change is made while the first query is closed, so seeing it after Open() proves that
    // the rows were read again and not kept.
    ScratchDb::Exec(path_, QStringLiteral("UPDATE BIG SET T = 'curto' WHERE ID = 2"));
    big->Open();
    big->Next();
    EXPECT_EQ(big->Fields(1)->AsString(), QStringLiteral("curto"));
    EXPECT_TRUE(big->Locate(QStringLiteral("T"), {QStringLiteral("curto")}));
    // RecNo() counts from 1, so the row with ID 2 is record 2.
    EXPECT_EQ(big->RecNo(), 2);
    EXPECT_TRUE(big->Locate(QStringLiteral("ID"), {QStringLiteral("40000")}));
    EXPECT_EQ(big->Fields(1)->AsString(), QStringLiteral("%1").arg(40000, 120, 10, QChar(u'0')));
}
