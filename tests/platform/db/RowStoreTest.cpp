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
    std::vector<TCell> row;

    void ReadRow(std::vector<TCell>& cells) const override { cells = row; }
    void Bind(int, const QVariant&) override {}
    void Execute() override {}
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

TCell Int(qint64 v) {
    return {TCellType::Integer, v, 0, {}};
}
TCell Real(double v) {
    return {TCellType::Float, 0, v, {}};
}
TCell Bytes(TCellType type, std::string_view bytes) {
    return {type, 0, 0, bytes};
}

struct Case {
    TCell cell;
    TFieldType type; // of the field reading it
    QVariant expected;
};

} // namespace

TEST(RowStore, EveryKindOfCellReadsBackAsWritten) {
    using Limits = std::numeric_limits<qint64>;
    const std::string utf8 = "ação € 😀";
    const std::string medium(300, 'm');     // length takes two bytes
    const std::string longText(70000, 'l'); // three bytes
    const std::string blob("\0\x01\xff\x7f\x80", 5);
    const QDateTime when(QDate(2024, 1, 5), QTime(13, 45, 10));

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
    std::reverse(cursor.row.begin(), cursor.row.end());
    reversedTypes.assign(types.rbegin(), types.rend());
    ASSERT_EQ(store.Append(cursor, int(cases.size())), 1u);
    ASSERT_EQ(store.Count(), 2u);

    const int n = int(cases.size());
    std::vector<QVariant> row0, row1;
    store.Values(0, types, row0);
    store.Values(1, reversedTypes, row1);
    for (int c = 0; c < n; ++c) {
        const Case& want = cases[size_t(c)];
        SCOPED_TRACE(c);
        const QVariant a = store.Value(0, c, want.type);
        const QVariant b = store.Value(1, n - 1 - c, want.type);
        for (const QVariant& got : {a, b, row0[size_t(c)], row1[size_t(n - 1 - c)]}) {
            EXPECT_EQ(got.typeId(), want.expected.typeId());
            EXPECT_EQ(got, want.expected);
        }
        EXPECT_EQ(store.CellKind(0, c), want.cell.type);
        if (want.cell.type == TCellType::Text || want.cell.type == TCellType::Blob) {
            EXPECT_EQ(store.CellText(1, n - 1 - c), want.cell.bytes);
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
    for (int r = 0; r < rows; ++r)
        texts.push_back("row " + std::to_string(r) + std::string(size_t(r % 97), '.'));
    for (int r = 0; r < rows; ++r) {
        cursor.row = {Int(qint64(r) * 1000003), Bytes(TCellType::Text, texts[size_t(r)])};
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
