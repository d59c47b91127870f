// The bounded cache of what a connection made of each statement text.
#include "../../support/QStringPrinter.h"
#include "platform/db/TLruCache.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "platform/db/sqlite/SqliteConnection.h"

#include <gtest/gtest.h>

TEST(TranslationCache, TheEntryUsedLongestAgoMakesRoomForANewOne) {
    TLruCache<int> cache(3);
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(cache.Insert(QString::number(i), i).empty());
    ASSERT_NE(cache.Find(QStringLiteral("1")), nullptr); // 1 is now the most recent
    EXPECT_EQ(cache.Insert(QStringLiteral("4"), 4), std::vector<int>{2});
    EXPECT_EQ(cache.Find(QStringLiteral("2")), nullptr);
    EXPECT_EQ(cache.Insert(QStringLiteral("5"), 5), std::vector<int>{3});
    for (const char* kept : {"1", "4", "5"})
        EXPECT_NE(cache.Find(QString::fromLatin1(kept)), nullptr) << kept;
    EXPECT_EQ(cache.Size(), 3u);
    // The same text again replaces its entry and pushes out nothing else.
    EXPECT_EQ(cache.Insert(QStringLiteral("4"), 40), std::vector<int>{4});
    EXPECT_EQ(*cache.Find(QStringLiteral("4")), 40);
    EXPECT_EQ(cache.Size(), 3u);
}

TEST(TranslationCache, ASessionOfManyDistinctSearchesKeepsABoundedCacheAndStillRunsThemAll) {
    const SqliteApi::THandle handle =
        SqliteApi::Open(QStringLiteral(":memory:"), SqliteApi::kOpenCreate);
    auto conn = TSqliteConnection::Adopt(handle.get(), QStringLiteral("ORACLE"));
    const int capacity = int(TSqliteConnection::kTranslationCacheCapacity);
    auto run = [&](int i) {
        // A search's shape: the typed value in a literal, a new text each time.
        auto statement = conn->Prepare(QStringLiteral("SELECT NVL(UPPER('%1'), 'x') FROM DUAL")
                                           .arg(QString(i % 7 + 1, 'a') + QString::number(i)));
        statement->Execute();
        if (!statement->HasRow()) return QString();
        const std::string_view bytes = statement->CellBytes(0);
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    };
    for (int i = 0; i < capacity + 300; ++i)
        ASSERT_EQ(run(i), QString(i % 7 + 1, 'A') + QString::number(i));
    EXPECT_EQ(conn->TranslationCacheSize(), capacity);
    // A text pushed out long ago is translated afresh.
    EXPECT_EQ(run(0), QStringLiteral("A0"));
    EXPECT_EQ(conn->TranslationCacheSize(), capacity);
}
