/*
 * Checks how an open query behaves as a dataset: fields and their conversions, cursor movement,
 * event order, errors, lazy fetching and the notices sent to linked controls. Each test opens its
 * own query over the ITEM rows of the fixture and runs on each engine the suite is instantiated
 * with. Tests that edit mostly switch cached updates on, so Post changes the query's rows without
 * writing to the table. Refused operations are followed by a look at the state, because the value,
 * mode and cursor must survive them.
 */
#include "DbFixture.h"
#include "platform/base/FormatSettings.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TUpdateSQL.h"

#include <QStringList>

class DataSetTest : public DbEngineFixture {};

TEST_P(DataSetTest, FieldsTakeNamesAndTypesFromTheResult) {
    auto q = Query(QStringLiteral("SELECT ID, CODE \"Código\", NAME, PRICE, BORN, NOTE, "
                                  "CODE * 2 TWICE, 'x' LIT, PRICE / 2 HALF FROM ITEM ORDER BY ID"));
    q->Open();
    EXPECT_EQ(q->FieldNames(), (QStringList{"ID", "Código", "NAME", "PRICE", "BORN", "NOTE",
                                            "TWICE", "LIT", "HALF"}));
    // In the order of the select list. Computed columns get a type too: CODE is a large integer,
    // but CODE * 2 comes out as a plain one.
    const TFieldType expected[] = {
        TFieldType::ftInteger, TFieldType::ftLargeint, TFieldType::ftString,
        TFieldType::ftFloat,   TFieldType::ftDateTime, TFieldType::ftMemo,
        TFieldType::ftInteger, TFieldType::ftString,   TFieldType::ftFloat};
    for (int i = 0; i < q->FieldCount(); ++i)
        EXPECT_EQ(q->Fields(i)->DataType(), expected[i]) << q->Fields(i)->FieldName().toStdString();
    // Field lookup ignores case for accented letters as well: \"código\" finds \"Código\".
    EXPECT_EQ(q->FieldByName(QStringLiteral("código"))->AsInteger(), 10);
    // A date at midnight is shown as day/month/year without a time part.
    EXPECT_EQ(q->FieldByName(QStringLiteral("born"))->AsString(), QStringLiteral("05/01/2024"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("born"))->AsDateTime(),
              QDateTime(QDate(2024, 1, 5), QTime(0, 0)));
    EXPECT_EQ(q->FieldByName(QStringLiteral("price"))->AsString(), QStringLiteral("1.5"));
    q->Next();
    // Row 2 has no price. It reads as 0 and as empty text, so only IsNull tells it from a real
    // zero.
    EXPECT_TRUE(q->FieldByName(QStringLiteral("PRICE"))->IsNull());
    EXPECT_EQ(q->FieldByName(QStringLiteral("PRICE"))->AsFloat(), 0);
    EXPECT_EQ(q->FieldByName(QStringLiteral("PRICE"))->AsString(), QString());
    // FieldByName throws for an unknown name, while FindField returns null and leaves the check to
    // the caller.
    EXPECT_THROW(q->FieldByName(QStringLiteral("nope")), EDatabaseError);
    EXPECT_EQ(q->FindField(QStringLiteral("nope")), nullptr);
}

TEST_P(DataSetTest, NavigationKeepsEofAndBofAsTheSuiteExpects) {
    auto q = Query(QStringLiteral("SELECT CODE FROM ITEM ORDER BY CODE"));
    q->Open();
    EXPECT_TRUE(q->Bof());
    EXPECT_FALSE(q->Eof());
    QList<qint64> codes;
    for (q->First(); !q->Eof(); q->Next())
        codes << q->Fields(0)->AsInteger();
    EXPECT_EQ(codes, (QList<qint64>{10, 20, 30}));
    // The Next that sets Eof does not leave the last row, so RecNo is still 3 and Prior goes to
    // 20, not back to 30.
    EXPECT_EQ(q->RecNo(), 3);
    q->Prior();
    EXPECT_EQ(q->Fields(0)->AsInteger(), 20);
    EXPECT_TRUE(q->Locate(QStringLiteral("CODE"), {30}));
    EXPECT_EQ(q->RecNo(), 3);
    // A failed Locate leaves the cursor where it was: the bookmark taken next still leads to code
    // 30.
    EXPECT_FALSE(q->Locate(QStringLiteral("CODE"), {99}));
    const TBookmark mark = q->GetBookmark();
    q->First();
    q->GotoBookmark(mark);
    EXPECT_EQ(q->Fields(0)->AsInteger(), 30);
    EXPECT_EQ(q->RecordCount(), 3);

    // With no rows both Eof and Bof are true and RecNo is 0. The fields exist all the same and
    // read as null.
    auto empty = Query(QStringLiteral("SELECT CODE FROM ITEM WHERE 1 = 0"));
    empty->Open();
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_TRUE(empty->Eof());
    EXPECT_TRUE(empty->Bof());
    EXPECT_EQ(empty->RecNo(), 0);
    EXPECT_TRUE(empty->Fields(0)->IsNull());
}

TEST_P(DataSetTest, EventsRunInOrderAndAThrowingHandlerKeepsTheState) {
    auto q = Query(QStringLiteral("SELECT ID, NAME FROM ITEM ORDER BY ID"));
    q->SetCachedUpdates(true);
    QStringList log;
    // Builds a handler that logs its own event name. The name is captured by value because the
    // parameter is gone once rec returns; the log is shared by reference.
    auto rec = [&](const char* name) { return [&log, name](TDataSet*) { log << name; }; };
    q->BeforeOpen = rec("BeforeOpen");
    q->AfterOpen = rec("AfterOpen");
    q->BeforeInsert = rec("BeforeInsert");
    q->OnNewRecord = rec("OnNewRecord");
    q->AfterInsert = rec("AfterInsert");
    q->BeforeEdit = rec("BeforeEdit");
    q->AfterEdit = rec("AfterEdit");
    q->BeforePost = rec("BeforePost");
    q->AfterPost = rec("AfterPost");
    q->BeforeCancel = rec("BeforeCancel");
    q->AfterCancel = rec("AfterCancel");
    q->BeforeDelete = rec("BeforeDelete");
    q->AfterDelete = rec("AfterDelete");
    q->BeforeScroll = rec("BeforeScroll");
    q->AfterScroll = rec("AfterScroll");
    q->BeforeClose = rec("BeforeClose");
    q->AfterClose = rec("AfterClose");

    q->Open();
    q->Next();
    // Insert and Delete move the cursor, so the scroll events are nested in theirs: BeforeInsert,
    // BeforeScroll, OnNewRecord, AfterInsert, AfterScroll. Edit, Post and Cancel add no scroll
    // events here.
    q->Insert();
    q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("novo"));
    q->Post();
    q->Edit();
    q->Cancel();
    q->Delete();
    q->Close();
    EXPECT_EQ(log, (QStringList{"BeforeOpen",   "AfterOpen",    "AfterScroll",  "BeforeScroll",
                                "AfterScroll",  "BeforeInsert", "BeforeScroll", "OnNewRecord",
                                "AfterInsert",  "AfterScroll",  "BeforePost",   "AfterPost",
                                "BeforeEdit",   "AfterEdit",    "BeforeCancel", "AfterCancel",
                                "BeforeDelete", "BeforeScroll", "AfterDelete",  "AfterScroll",
                                "BeforeClose",  "AfterClose"}));

    // A before-post handler that refuses keeps the row in edit mode with what was typed.
    q->BeforePost = [](TDataSet*) { Abort(); };
    q->Open();
    q->Edit();
    q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("typed"));
    EXPECT_THROW(q->Post(), EAbort);
    EXPECT_EQ(q->State(), TDataSetState::dsEdit);
    EXPECT_EQ(q->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("typed"));
    // The refused post must not have entered the cache; only the open edit holds the typed text.
    EXPECT_FALSE(q->UpdatesPending());
}

TEST_P(DataSetTest, FieldConversionsRefuseBadTextAndKeepTheValue) {
    auto q = Query(QStringLiteral("SELECT CODE, PRICE, BORN, NAME, NOTE FROM ITEM WHERE ID = 1"));
    q->SetCachedUpdates(true);
    q->Open();
    q->Edit();
    TField* code = q->FieldByName(QStringLiteral("CODE"));
    TField* price = q->FieldByName(QStringLiteral("PRICE"));
    TField* born = q->FieldByName(QStringLiteral("BORN"));
    TField* name = q->FieldByName(QStringLiteral("NAME"));
    // Text that does not fit the field: letters or a fraction for an integer, a trailing letter
    // after a number, a day that does not exist, and a word for a date.
    struct Bad {
        TField* field;
        const char* text;
    } bad[] = {{code, "12a"}, {code, "1.5"}, {price, "1,5x"}, {born, "31/02/2024"}, {born, "hoje"}};
    for (const auto& b : bad) {
        // Kept to show that a failed conversion leaves the field as it was and does not clear it.
        const QVariant before = b.field->Value();
        EXPECT_THROW(b.field->SetAsString(QString::fromUtf8(b.text)), EConvertError) << b.text;
        EXPECT_EQ(b.field->Value(), before) << b.text;
    }
    // Repeats one failure to look at its message, which has to name both the rejected text and the
    // field.
    try {
        code->SetAsString(QStringLiteral("12a"));
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("12a")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("CODE")));
    }
    // Surrounding spaces are accepted and dropped, so \" 42 \" is stored as the number 42.
    code->SetAsString(QStringLiteral(" 42 "));
    price->SetAsString(QStringLiteral("-3.25"));
    born->SetAsString(QStringLiteral("5/1/2024"));
    name->SetAsString(QString());
    EXPECT_EQ(code->Value(), QVariant(qint64(42)));
    EXPECT_DOUBLE_EQ(price->AsFloat(), -3.25);
    EXPECT_EQ(born->AsString(), QStringLiteral("05/01/2024"));
    EXPECT_TRUE(name->IsNull()); // an empty text is no value
    code->SetAsString(QString());
    EXPECT_TRUE(code->IsNull());
    // The other fields have been assigned by now, so this shows that Modified is kept per field
    // and not per row.
    EXPECT_FALSE(q->FieldByName(QStringLiteral("NOTE"))->Modified());
    q->FieldByName(QStringLiteral("NOTE"))->SetAsString(QStringLiteral("x"));
    EXPECT_TRUE(q->FieldByName(QStringLiteral("NOTE"))->Modified());
    // CODE went from 10 to 42 to null, yet OldValue is still the 10 that was read.
    EXPECT_EQ(q->FieldByName(QStringLiteral("CODE"))->OldValue().toLongLong(), 10);
}

TEST_P(DataSetTest, BadInputFailsClearlyAndLeavesTheDataSetUsable) {
    auto q = Query(QStringLiteral("SELEC * FROM ITEM"));
    try {
        q->Open();
        FAIL() << "should not open";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("syntax error")))
            << e.Message().toStdString();
    }
    EXPECT_FALSE(q->Active());

    // The same query object is used after the failed open; new text is enough to recover.
    q->SQL().SetText(QStringLiteral("SELECT * FROM ITEM WHERE CODE = :code"));
    try {
        q->Open();
        FAIL() << "unbound parameter";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("code")));
    }
    // The text says :code and the lookup CODE, so parameter names ignore case too.
    q->ParamByName(QStringLiteral("CODE")).SetAsInteger(20);
    q->Open();
    EXPECT_EQ(q->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("banco"));

    EXPECT_THROW(q->Post(), EDatabaseError);                     // not editing
    EXPECT_THROW(q->Fields(0)->SetAsInteger(1), EDatabaseError); // not editing
    q->Close();
    EXPECT_THROW(q->Post(), EDatabaseError); // inactive
    EXPECT_THROW(q->Edit(), EDatabaseError);

    auto other = Query(QStringLiteral("SELECT 1 FROM DUAL"));
    other->SetDatabaseName(QStringLiteral("NoSuchAlias"));
    EXPECT_THROW(other->Open(), EDatabaseError);
}

TEST_P(DataSetTest, ChangingTheTextClosesTheQuery) {
    auto q = Query(QStringLiteral("SELECT * FROM ITEM"));
    q->Open();
    // The open rows no longer match the text, so the edit closes the query. Opened again, it
    // returns codes 20 and 30.
    q->SQL().Add(QStringLiteral("WHERE CODE > 10"));
    EXPECT_FALSE(q->Active());
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
}

TEST_P(DataSetTest, RowsAreFetchedLazily) {
    // Adds IDs 4 to 5000, so with the seeded rows the ID equals the position in the list.
    Raw(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
        "INSERT INTO ITEM (ID, CODE, NAME) SELECT i, i * 10, 'item ' || i FROM n"));
    auto q = Query(QStringLiteral("SELECT ID, NAME FROM ITEM ORDER BY ID"));
    q->Open();
    EXPECT_LT(q->FetchedCount(), 200);
    EXPECT_FALSE(q->AllFetched());
    // Jumping to a position fetches up to it and a little beyond: row 1000 is reached with fewer
    // than 1200 of the 5000 rows read.
    q->SetRecNo(1000);
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 1000);
    EXPECT_LT(q->FetchedCount(), 1200);
    // The last row is known only once everything has been fetched.
    q->Last();
    EXPECT_TRUE(q->AllFetched());
    EXPECT_EQ(q->RecNo(), 5000);
}

TEST_P(DataSetTest, DataSourceTellsLinksAndCollectsPendingEdits) {
    // Stands in for a data-bound control: it logs each notice and, when asked, hands over text
    // typed but not yet stored in the field.
    struct Link : TDataLink {
        QStringList log;
        QString pending;
        void ActiveChanged() override { log << "active"; }
        void DataSetChanged() override { log << "changed"; }
        void DataSetScrolled(int d) override { log << QStringLiteral("scroll %1").arg(d); }
        void EditingChanged() override { log << "state"; }
        // The field may be null, in which case the log entry has no name.
        void RecordChanged(TField* f) override {
            log << "record " + (f ? f->FieldName() : QString());
        }
        void UpdateData() override {
            if (!pending.isEmpty())
                DataSet()->FieldByName(QStringLiteral("NAME"))->SetAsString(pending);
        }
    };
    auto q = Query(QStringLiteral("SELECT ID, NAME FROM ITEM ORDER BY ID"));
    q->SetCachedUpdates(true);
    TDataSource ds;
    ds.SetDataSet(q.get());
    Link link;
    link.SetDataSource(&ds);
    // Drops whatever attaching the link has logged, so the list below starts with the Open.
    link.log.clear();
    q->Open();
    q->Next();
    ds.Edit();
    link.pending = QStringLiteral("from control");
    // Post first asks the links for pending text, through UpdateData. Storing \"from control\"
    // logs \"record NAME\", and the post itself then logs \"changed\" and \"state\".
    q->Post();
    EXPECT_EQ(q->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("from control"));
    EXPECT_EQ(link.log,
              (QStringList{"active", "scroll 1", "state", "record NAME", "changed", "state"}));
    q.reset(); // the dataset goes first: the source forgets it
    EXPECT_EQ(ds.DataSet(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, DataSetTest, SuiteEngines::Both(), SuiteEngines::Name);
