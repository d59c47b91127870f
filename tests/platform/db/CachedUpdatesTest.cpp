/*
 * Exercises a query that keeps its edits in memory and writes them through the three statements of
 * an update object, on each engine the suite is instantiated with. SetUp opens the query over
 * ITEM; a test edits it, then compares the rows the query shows (Listed) with what a separate
 * query reads from the table (Names). ApplyUpdates sends the cached changes, CommitUpdates drops
 * them once they are stored, and CancelUpdates puts the read values back. The later tests let
 * another writer change or lock rows between the read and the save, and expect a refused save to
 * write nothing and keep the user's edits.
 */
#include "DbFixture.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/TUpdateSQL.h"

#include <QElapsedTimer>
#include <QMap>
#include <chrono>
#include <thread>

// A query as the browse screens hold it: cached updates and an update object whose
// statements bind result columns and OLD_ values.
class CachedUpdatesTest : public DbEngineFixture {
protected:
    void SetUp() override {
        DbEngineFixture::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be checked
        // here before the database is used.
        if (IsSkipped()) return;
        upd_ = std::make_unique<TUpdateSQL>();
        // ID is used only to find the row, through its old value; a changed ID is therefore never
        // written by this statement.
        upd_->ModifySQL().SetText(
            QStringLiteral("update ITEM set CODE = :\"Código\", NAME = :NAME where ID = :OLD_ID"));
        upd_->InsertSQL().SetText(
            QStringLiteral("insert into ITEM (ID, CODE, NAME) values (:ID, :\"Código\", :NAME)"));
        upd_->DeleteSQL().SetText(QStringLiteral("delete from ITEM where ID = :OLD_ID"));
        // The inner select renames CODE so that the result column has the name the statements
        // bind. NOTE is left out on purpose of the save check: a change to it by someone else is
        // not a conflict. ORDER BY ID fixes the positions that First and Next rely on.
        q_ = Query(QStringLiteral(
            "SELECT * FROM (SELECT ID, CODE \"Código\", NAME FROM ITEM)\nORDER BY ID"));
        q_->SetCachedUpdates(true);
        q_->SetUpdateObject(upd_.get());
        q_->Open();
    }

    // Reads the table through a query of its own, so it shows what has reached the database and
    // not what waits in the cache of q_.
    QString Names() { return Joined(QStringLiteral("SELECT NAME FROM ITEM ORDER BY ID")); }

    // Walks q_ itself, cached changes included. The walk moves the cursor, so a bookmark brings it
    // back, provided the row it marks still exists.
    QString Listed() {
        QStringList names;
        const TBookmark mark = q_->GetBookmark();
        for (q_->First(); !q_->Eof(); q_->Next())
            names << q_->FieldByName(QStringLiteral("NAME"))->AsString();
        if (q_->BookmarkValid(mark)) q_->GotoBookmark(mark);
        return names.join(QLatin1Char(','));
    }

    // Works on the row under the cursor, so position q_ first. With cached updates on, Post leaves
    // the change in the cache.
    void SetName(const QString& name) {
        q_->Edit();
        q_->FieldByName(QStringLiteral("NAME"))->SetAsString(name);
        q_->Post();
    }

    // Declared before q_ and so destroyed after it: q_ is given a bare pointer to this object.
    std::unique_ptr<TUpdateSQL> upd_;
    std::unique_ptr<TQuery> q_;
};

TEST_P(CachedUpdatesTest, InsertModifyDeleteWaitInTheCacheUntilApplied) {
    q_->Locate(QStringLiteral("ID"), {2});
    SetName(QStringLiteral("BANCO"));
    q_->Last();
    q_->Append();
    q_->FieldByName(QStringLiteral("ID"))->SetAsInteger(9);
    q_->FieldByName(QStringLiteral("Código"))->SetAsInteger(90);
    q_->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("novo"));
    q_->Post();
    // Deletes row 1, \"caixa\", so that one apply has to carry a modify, an insert and a delete.
    q_->First();
    q_->Delete();
    EXPECT_TRUE(q_->UpdatesPending());
    EXPECT_EQ(Listed(), QStringLiteral("BANCO,clientes,novo"));
    EXPECT_EQ(Names(), QStringLiteral("caixa,banco,clientes")); // nothing sent yet

    // The cache is dropped only after the database commit. Calling CommitUpdates earlier would
    // leave nothing to send again if the commit failed.
    database_->StartTransaction();
    q_->ApplyUpdates();
    database_->Commit();
    q_->CommitUpdates();
    EXPECT_FALSE(q_->UpdatesPending());
    EXPECT_EQ(Names(), QStringLiteral("BANCO,clientes,novo"));

    // After the commit, the rows' stored values are what OLD_ binds: the key may change.
    q_->Locate(QStringLiteral("NAME"), {QStringLiteral("novo")});
    q_->Edit();
    // OLD_ID still binds 9, the stored key, while the field says 10. The update finds row 9 and
    // renames it there; binding the new value would look for ID 10 and reach no row.
    q_->FieldByName(QStringLiteral("ID"))->SetAsInteger(10); // not written by the modify statement
    q_->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("novo 2"));
    q_->Post();
    q_->ApplyUpdates();
    q_->CommitUpdates();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT NAME FROM ITEM WHERE ID = 9")),
              QStringLiteral("novo 2"));
}

TEST_P(CachedUpdatesTest, CancelUpdatesRestoresEveryRow) {
    SetName(QStringLiteral("mudado"));
    q_->Next();
    q_->Delete();
    // The delete of row 2 leaves the cursor on \"clientes\", and Insert puts the new row before
    // it. That gives the order checked below: changed row, new row, \"clientes\".
    q_->Insert();
    q_->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("inserido"));
    q_->Post();
    // This edit is left open, so the cancel has to deal with an unposted row as well as with the
    // posted changes.
    q_->Edit();
    q_->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("sem post"));
    EXPECT_EQ(Listed(), QStringLiteral("mudado,sem post,clientes"));
    q_->CancelUpdates();
    EXPECT_EQ(q_->State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(q_->UpdatesPending());
    EXPECT_EQ(Listed(), QStringLiteral("caixa,banco,clientes"));
}

TEST_P(CachedUpdatesTest, AChangeThatReachesNoRowIsAnErrorAndRollbackKeepsTheCache) {
    // The query has just been opened, so the cursor is on row 1, the row that is deleted next.
    SetName(QStringLiteral("meu valor"));
    // Someone else removes the row after it was read.
    auto other = Query(QStringLiteral("DELETE FROM ITEM WHERE ID = 1"));
    other->ExecSQL();
    EXPECT_EQ(other->RowsAffected(), 1);

    database_->StartTransaction();
    try {
        q_->ApplyUpdates();
        FAIL() << "a modify that changes no row must fail";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("outro usuário")));
    }
    database_->Rollback();
    // Rolling back the database does not touch the cache, so the user's change can still be saved
    // again.
    EXPECT_TRUE(q_->UpdatesPending());
    q_->First();
    EXPECT_EQ(q_->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("meu valor"));

    // A statement failing halfway leaves nothing applied once rolled back.
    q_->CancelUpdates();
    // Row 1 is gone from the table but still in the rows q_ has read, so the test moves on to rows
    // 2 and 3, which exist in both.
    q_->Locate(QStringLiteral("ID"), {2});
    SetName(QStringLiteral("outro"));
    q_->Next();
    SetName(QStringLiteral("mais um"));
    // For row 2 the CASE keeps code 20, so the first update succeeds. For row 3 it sets 20 as
    // well, which row 2 already has, so the second fails. The rollback must then also undo the new
    // name of row 2.
    upd_->ModifySQL().SetText(QStringLiteral("update ITEM set NAME = :NAME, CODE = CASE WHEN ID = "
                                             "3 THEN 20 ELSE CODE END where ID = :OLD_ID"));
    database_->StartTransaction();
    EXPECT_THROW(q_->ApplyUpdates(), EDatabaseError); // the second row breaks the unique code
    database_->Rollback();
    EXPECT_EQ(Names(), QStringLiteral("banco,clientes"));
}

TEST_P(CachedUpdatesTest, CommentOnlyStatementsKeepRowsLocal) {
    TUpdateSQL local;
    local.ModifySQL().Add(QStringLiteral("/* inserido para permitir alterar */"));
    local.InsertSQL().Add(QStringLiteral("/* inserido para permitir inserir */"));
    local.DeleteSQL().Add(QStringLiteral("/* inserido para permitir excluir */"));
    // The false condition gives a result with its columns but no rows; the rows are then built in
    // memory only.
    auto criteria = Query(QStringLiteral("select 'E' conector, 'x' campo from ITEM where 1 = 0"));
    criteria->SetCachedUpdates(true);
    criteria->SetUpdateObject(&local);
    criteria->Open();
    EXPECT_TRUE(criteria->IsEmpty());
    for (const char* name : {"CODE", "NAME"}) {
        criteria->Append();
        criteria->FieldByName(QStringLiteral("CAMPO"))->SetAsString(QString::fromUtf8(name));
        criteria->Post();
    }
    criteria->First();
    criteria->Edit();
    criteria->FieldByName(QStringLiteral("CONECTOR"))->SetAsString(QStringLiteral("OU"));
    criteria->Post();
    criteria->ApplyUpdates(); // nothing reaches the engine, nothing fails
    // The appended rows stay in the list after the apply although no table holds them.
    EXPECT_EQ(criteria->RecordCount(), 2);
    EXPECT_EQ(criteria->FieldByName(QStringLiteral("CONECTOR"))->AsString(), QStringLiteral("OU"));
    EXPECT_EQ(Names(), QStringLiteral("caixa,banco,clientes"));

    // An empty statement is a mistake, not a silent success.
    TUpdateSQL none;
    criteria->SetUpdateObject(&none);
    // CommitUpdates was not called, so the two rows are still pending and this apply has to use
    // the empty statement.
    EXPECT_THROW(criteria->ApplyUpdates(), EDatabaseError);
}

TEST_P(CachedUpdatesTest, AnOpenListKeepsReadingThroughCommitAndRollback) {
    // The recursion yields IDs 4 to 1000, 997 rows, which with the three seeded ones makes an
    // unbroken 1 to 1000.
    Raw(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
        "INSERT INTO ITEM (ID, CODE, NAME) SELECT i, i * 10, 'item ' || i FROM n"));
    auto list = Query(QStringLiteral("SELECT ID, NAME FROM ITEM")); // unordered: a plain scan
    list->Open();
    // If the whole result were already in memory, the transactions below could not disturb it and
    // the test would prove nothing.
    ASSERT_FALSE(list->AllFetched());
    auto write = [&](const QString& sql) {
        auto w = Query(sql);
        w->ExecSQL();
    };
    // One transaction is rolled back and one committed while the list is half read. A list that
    // ran its select again would also count row 6000 and give 1001.
    database_->StartTransaction();
    write(QStringLiteral("INSERT INTO ITEM (ID, CODE, NAME) VALUES (5000, 50000, 'novo')"));
    write(QStringLiteral("DELETE FROM ITEM WHERE ID BETWEEN 500 AND 600"));
    database_->Rollback();
    database_->StartTransaction();
    write(QStringLiteral("INSERT INTO ITEM (ID, CODE, NAME) VALUES (6000, 60000, 'outro')"));
    database_->Commit();
    int rows = 0;
    // The count alone would miss one row read twice in place of another. The IDs 1 to 1000 must
    // add up to 500500.
    qint64 sum = 0;
    for (list->First(); !list->Eof(); list->Next()) {
        ++rows;
        sum += list->Fields(0)->AsInteger();
    }
    EXPECT_EQ(rows, 1000); // exactly the rows of the result as opened
    EXPECT_EQ(sum, qint64(1000) * 1001 / 2);
}

TEST_P(CachedUpdatesTest, ASaveInALongListShowsEveryRowOnceWithoutReadingTheListFirst) {
    // Adds IDs 4 to 3000, so the table holds 3000 rows with code = ID * 10, up to 30000.
    Raw(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "INSERT INTO ITEM (ID, CODE, NAME) SELECT i, i * 10, 'item ' || i FROM n"));
    auto list = Query(QStringLiteral(
        "SELECT * FROM (SELECT ID, CODE \"Código\", NAME FROM ITEM)\nORDER BY \"Código\""));
    list->SetCachedUpdates(true);
    list->SetUpdateObject(upd_.get());
    list->Open();
    // A save as the record editor makes it: a row read moves to the end of the order, one
    // is deleted and a new one sorts among the rows not read yet.
    list->Locate(QStringLiteral("ID"), {2});
    list->Edit();
    // Above the highest code, 30000, so row 2 moves from the second place to the last. It must not
    // show up at both.
    list->FieldByName(QStringLiteral("Código"))->SetAsInteger(99999);
    list->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("movido"));
    list->Post();
    list->Locate(QStringLiteral("ID"), {3});
    list->Delete();
    list->Insert();
    list->FieldByName(QStringLiteral("ID"))->SetAsInteger(5000);
    // Falls between row 1500 (code 15000) and row 1501 (code 15010), in a part of the list that
    // has not been read yet.
    list->FieldByName(QStringLiteral("Código"))->SetAsInteger(15005);
    list->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("novo"));
    list->Post();
    database_->StartTransaction();
    list->ApplyUpdates();
    database_->Commit();
    list->CommitUpdates();
    EXPECT_EQ(list->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("novo"));
    // The list has about 3000 rows, so a count under 2000 shows that the save did not fetch to the
    // end.
    EXPECT_LT(list->FetchedCount(), 2000); // the save did not hold the whole list
    // Another user's changes to rows not read yet show when the list gets to them.
    Raw(QStringLiteral("UPDATE ITEM SET NAME = 'de outro' WHERE ID = 2500; "
                       "INSERT INTO ITEM (ID, CODE, NAME) VALUES (7000, 25005, 'outro novo')"));

    // Counts how often the walk meets each ID. QMap keeps its keys sorted, so the IDs joined below
    // come out in the order of the ORDER BY ID they are compared with.
    QMap<qint64, int> seen;
    QMap<qint64, QString> names;
    for (list->First(); !list->Eof(); list->Next()) {
        const qint64 id = list->FieldByName(QStringLiteral("ID"))->AsInteger();
        ++seen[id];
        names[id] = list->FieldByName(QStringLiteral("NAME"))->AsString();
    }
    QStringList ids, twice;
    for (auto it = seen.begin(); it != seen.end(); ++it) {
        ids << QString::number(it.key());
        if (it.value() > 1) twice << QString::number(it.key());
    }
    // Comparing joined text instead of a flag makes a failure print the IDs that were met twice.
    EXPECT_EQ(twice.join(QLatin1Char(',')), QString());
    EXPECT_EQ(ids.join(QLatin1Char(',')), Joined(QStringLiteral("SELECT ID FROM ITEM ORDER BY ID")));
    EXPECT_EQ(names.value(2), QStringLiteral("movido"));
    EXPECT_EQ(names.value(2500), QStringLiteral("de outro"));
    EXPECT_EQ(names.value(7000), QStringLiteral("outro novo"));
}

TEST_P(CachedUpdatesTest, ApplyingOutsideATransactionIsAllOrNothingAndTheRetrySucceeds) {
    SetName(QStringLiteral("um"));
    q_->Next();
    SetName(QStringLiteral("dois"));
    q_->Last();
    q_->Append();
    q_->FieldByName(QStringLiteral("ID"))->SetAsInteger(9);
    q_->FieldByName(QStringLiteral("Código"))->SetAsInteger(30); // the code of "clientes"
    q_->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("novo"));
    q_->Post();
    // Row 3 is changed after the insert was cached, so a change is still waiting behind the one
    // that fails.
    q_->First();
    q_->Next();
    q_->Next();
    SetName(QStringLiteral("quatro"));

    EXPECT_THROW(q_->ApplyUpdates(), EDatabaseError); // the third change breaks the unique code
    // The caller opened no transaction, so ApplyUpdates has to undo \"um\" and \"dois\" itself and
    // leave none open.
    EXPECT_FALSE(database_->InTransaction());
    EXPECT_EQ(Names(), QStringLiteral("caixa,banco,clientes"));
    EXPECT_TRUE(q_->UpdatesPending());
    EXPECT_EQ(Listed(), QStringLiteral("um,dois,quatro,novo"));

    q_->Last();
    q_->Edit();
    // Code 90 is free. The same four changes are then sent again, with the corrected row still
    // going out as an insert.
    q_->FieldByName(QStringLiteral("Código"))->SetAsInteger(90);
    q_->Post();
    q_->ApplyUpdates();
    q_->CommitUpdates();
    EXPECT_EQ(Names(), QStringLiteral("um,dois,quatro,novo"));
}

TEST_P(CachedUpdatesTest, ASaveOverAnotherUsersChangeIsRefusedAndWritesNothing) {
    struct Case {
        const char* name;
        const char* other; // what another user writes after the row was read
        bool deleting;     // the save deletes row 2 instead of renaming it
        // When false, Post and Delete write to the database at once and there is no ApplyUpdates
        // step.
        bool cached;
        // True when the other write touches a column of row 2 that q_ has read. NOTE is not read
        // and row 3 is not being saved, so the last two cases go through.
        bool refused;
    } cases[] = {
        {"the same column", "UPDATE ITEM SET NAME = 'dele' WHERE ID = 2", false, true, true},
        {"a column left alone", "UPDATE ITEM SET CODE = 21 WHERE ID = 2", false, true, true},
        {"a column set to null", "UPDATE ITEM SET CODE = NULL WHERE ID = 2", false, true, true},
        {"a delete", "UPDATE ITEM SET NAME = 'dele' WHERE ID = 2", true, true, true},
        {"a direct post", "UPDATE ITEM SET CODE = 21 WHERE ID = 2", false, false, true},
        {"a direct delete", "UPDATE ITEM SET CODE = 21 WHERE ID = 2", true, false, true},
        {"an unread column", "UPDATE ITEM SET NOTE = 'nota' WHERE ID = 2", false, true, false},
        {"another row", "UPDATE ITEM SET NAME = 'outro' WHERE ID = 3", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Raw(QStringLiteral("DELETE FROM ITEM; INSERT INTO ITEM VALUES "
                           "(1, 10, 'caixa', 1.5, NULL, NULL), "
                           "(2, 20, 'banco', NULL, NULL, NULL), "
                           "(3, 30, 'clientes', 3, NULL, NULL)"));
        // The query is closed to switch the cache mode and reopened to read the rows just reset.
        q_->Close();
        q_->SetCachedUpdates(c.cached);
        q_->Open();
        q_->Locate(QStringLiteral("ID"), {2});
        // Must come after the open and the Locate: the save can only detect a conflict if q_
        // already holds the earlier values of row 2.
        Raw(QString::fromUtf8(c.other));
        // Taken after the other user's write, so finding the same text later shows that the
        // refused save changed nothing.
        const QString theirs = Joined(QStringLiteral("SELECT CODE, NAME FROM ITEM ORDER BY ID"));
        // In the cached cases the error comes from ApplyUpdates, in the direct ones from Post or
        // Delete, so the whole save runs inside the try below.
        auto save = [&] {
            if (c.deleting) {
                q_->Delete();
            } else {
                q_->Edit();
                q_->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("meu"));
                q_->Post();
            }
            if (c.cached) q_->ApplyUpdates();
        };
        if (!c.refused) {
            save();
            q_->CommitUpdates();
            EXPECT_EQ(Scalar(QStringLiteral("SELECT NAME FROM ITEM WHERE ID = 2")),
                      c.deleting ? QStringLiteral("<none>") : QStringLiteral("meu"));
            continue;
        }
        try {
            save();
            // Unlike FAIL, this does not return, so the remaining checks and cases still run.
            ADD_FAILURE() << "the save went through";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().startsWith(
                QStringLiteral("O registro foi alterado ou excluído por outro usuário")))
                << e.Message().toStdString();
        }
        EXPECT_FALSE(database_->InTransaction());
        // Nothing written: the file holds the other user's values.
        EXPECT_EQ(Joined(QStringLiteral("SELECT CODE, NAME FROM ITEM ORDER BY ID")), theirs);
        // The user's change is still there to be saved again or cancelled.
        if (c.cached) {
            EXPECT_TRUE(q_->UpdatesPending());
            EXPECT_EQ(Listed(), c.deleting ? QStringLiteral("caixa,clientes")
                                           : QStringLiteral("caixa,meu,clientes"));
            q_->CancelUpdates();
        } else if (!c.deleting) {
            // A refused direct Post leaves the row in edit mode with the typed text. Cancel then
            // ends the edit before the next case closes the query.
            EXPECT_EQ(q_->State(), TDataSetState::dsEdit);
            EXPECT_EQ(q_->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("meu"));
            q_->Cancel();
        }
    }
}

TEST_P(CachedUpdatesTest, ASaveWhileAnotherUserWritesWaitsThenSaysSoAndKeepsTheCache) {
    // The save of a screen: on its own, or in a transaction of the caller's that reads first.
    for (const bool callersTransaction : {false, true}) {
        SCOPED_TRACE(callersTransaction ? "caller's transaction" : "own transaction");
        q_->First();
        SetName(callersTransaction ? QStringLiteral("dentro") : QStringLiteral("sozinho"));
        auto save = [&] {
            if (!callersTransaction) {
                q_->ApplyUpdates();
            } else {
                // Stands outside the try: if the transaction cannot be started, there is nothing
                // to roll back.
                database_->StartTransaction();
                try {
                    Names();
                    q_->ApplyUpdates();
                    database_->Commit();
                } catch (...) {
                    // Rolls back only if a transaction is still open, then passes on the original
                    // error, whose message is checked below.
                    if (database_->InTransaction()) database_->Rollback();
                    throw;
                }
            }
            // Reached only when nothing was thrown, so a failed save keeps its changes pending.
            q_->CommitUpdates();
        };

        // Another user is changing the same row (a column this screen does not show).
        OtherBegin(QStringLiteral("UPDATE ITEM SET NOTE = 'x' WHERE ID = 1"));
        // Started once the other user holds the lock, so it times the save alone.
        QElapsedTimer timer;
        timer.start();
        try {
            save();
            ADD_FAILURE() << "the save went through a lock held by another user";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().startsWith(
                QStringLiteral("O banco de dados está em uso por outro usuário. Tente novamente")))
                << e.Message().toStdString();
        }
        const qint64 waited = timer.elapsed();
        RecordProperty(callersTransaction ? "busy_wait_ms_callers" : "busy_wait_ms_own",
                       int(waited));
        // Half a second under the timeout, to allow for timer inaccuracy. A save that failed at
        // once would fall far below it.
        EXPECT_GE(waited, 4500); // the busy timeout, 5 s
        EXPECT_FALSE(database_->InTransaction());
        EXPECT_TRUE(q_->UpdatesPending());
        EXPECT_EQ(Listed().section(QLatin1Char(','), 0, 0),
                  callersTransaction ? QStringLiteral("dentro") : QStringLiteral("sozinho"));

        // Once the other user is done, the same save goes through.
        OtherCommit();
        // Nothing is edited again: the change comes from the cache. The other user's new NOTE does
        // not count as a conflict because q_ never read that column.
        save();
        EXPECT_FALSE(q_->UpdatesPending());
        EXPECT_EQ(Names().section(QLatin1Char(','), 0, 0),
                  callersTransaction ? QStringLiteral("dentro") : QStringLiteral("sozinho"));
    }
}

TEST_P(CachedUpdatesTest, AChangeCommittedWhileTheSaveWaitsForTheRowSurvivesTheSave) {
    // Another user changes row 2 and still holds it when this user saves the same row; they
    // commit while the save waits. On the server the save's check locks the row before it
    // compares, so it reads the committed change. On the embedded engine the save's
    // transaction takes the file's write lock before it reads anything, so the check runs
    // only after the other user's commit; a transaction that read first and locked later
    // would fail with a busy file instead of this message.
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "delete" : "change");
        Raw(QStringLiteral("DELETE FROM ITEM; INSERT INTO ITEM VALUES "
                           "(1, 10, 'caixa', 1.5, NULL, NULL), "
                           "(2, 20, 'banco', NULL, NULL, NULL)"));
        q_->Close();
        q_->Open();
        q_->Locate(QStringLiteral("ID"), {2});
        if (deleting) {
            q_->Delete();
        } else {
            SetName(QStringLiteral("meu"));
        }

        // The row is already edited here, so the old value q_ compares with is \"banco\", not
        // \"deles\".
        OtherBegin(QStringLiteral("UPDATE ITEM SET NAME = 'deles' WHERE ID = 2"));
        QElapsedTimer timer;
        timer.start();
        // This thread is blocked inside ApplyUpdates, so the other commit has to come from a
        // second one. The delay of 1.5 s stays well inside the 5 s busy timeout, so the wait ends
        // with the lock released and not with a busy error.
        std::thread other([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            OtherCommit();
        });
        try {
            q_->ApplyUpdates();
            // A FAIL here would return with the thread still joinable, and destroying such a
            // std::thread ends the program.
            ADD_FAILURE() << "the save overwrote a change committed while it waited";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().startsWith(
                QStringLiteral("O registro foi alterado ou excluído por outro usuário")))
                << e.Message().toStdString();
        }
        // Read before the join; afterwards the thread's own sleep would count, and the check below
        // would pass even if the save had not waited.
        const qint64 waited = timer.elapsed();
        other.join();
        // The lock is held for about 1500 ms; the lower bound leaves room for the time between
        // starting the timer and the thread.
        EXPECT_GE(waited, 1000) << "the save did not wait for the other user's lock";
        EXPECT_FALSE(database_->InTransaction());
        // The same in both rounds: row 2 is neither deleted nor renamed by this user, and it keeps
        // the name the other user committed.
        EXPECT_EQ(Names(), QStringLiteral("caixa,deles"));
        EXPECT_TRUE(q_->UpdatesPending());
        q_->CancelUpdates();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CachedUpdatesTest, SuiteEngines::Both(), SuiteEngines::Name);
