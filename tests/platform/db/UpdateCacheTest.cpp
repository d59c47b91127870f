/*
 * Runs short scripts of edits, inserts, deletes, applies, commits and cancels against
 * TUpdateCache, and after each step compares three things with the script: the rows as a dataset
 * would show them, the calls the cache made, and whether it reports changes pending. Rows have a
 * single value, so a state fits in a short text such as "1 M A/a". The cache gets the stored
 * values through a callback.
 */
#include "platform/db/TUpdateCache.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <map>

namespace {

// Rows 1 and 2 are stored ("a", "b"); row 9 is a row inserted locally, never stored.
const std::map<uint32_t, QString> kStored = {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}};

// A null shows as a dash, which sets the missing old value of an inserted row apart from an empty
// text.
QString Text(const QVariant& v) {
    return v.isNull() ? QStringLiteral("-") : v.toString();
}

QChar Letter(TUpdateStatus status) {
    switch (status) {
    case TUpdateStatus::usModified:
        return QLatin1Char('M');
    case TUpdateStatus::usInserted:
        return QLatin1Char('I');
    case TUpdateStatus::usDeleted:
        return QLatin1Char('D');
    case TUpdateStatus::usUnmodified:
        break;
    }
    return QLatin1Char('U');
}

QString Kind(TUpdateKind kind) {
    return kind == TUpdateKind::ukModify   ? QStringLiteral("modify")
           : kind == TUpdateKind::ukInsert ? QStringLiteral("insert")
                                           : QStringLiteral("delete");
}

// What a dataset shows of rows 1, 2 and 9: status, current/old value. Stored rows shown as
// read and rows with no values at all are left out, so an empty text means "as opened".
QString Rows(const TUpdateCache& cache) {
    QStringList out;
    // The rows are listed by ID and not in the order the changes were made; that order shows only
    // in the calls.
    for (uint32_t id : {1u, 2u, 9u}) {
        const TRowChange* change = cache.Find(id);
        QString row;
        if (change) {
            // Status() and the change that Find() returns must agree, so each listing checks this
            // as well.
            EXPECT_EQ(cache.Status(id), change->Status());
            row = QStringLiteral("%1 %2 %3/%4")
                      .arg(id)
                      .arg(Letter(change->Status()))
                      .arg(Text(change->Values().at(0)), Text(change->ReadValues().at(0)));
        } else {
            EXPECT_EQ(cache.Status(id), TUpdateStatus::usUnmodified);
        }
        const auto stored = kStored.find(id);
        // A row counts as opened only when both its values equal the stored one: "1 U a/a" is left
        // out, but "1 U A/A", left by a change already sent, is listed.
        if (stored != kStored.end() &&
            row == QStringLiteral("%1 U %2/%2").arg(id).arg(stored->second))
            continue;
        if (!row.isEmpty()) out << row;
    }
    return out.join(QStringLiteral("; "));
}

struct Step {
    const char* op;    // edit|insert|submit ID VALUE, delete ID@POSITION, apply, commit, cancel
    const char* rows;  // Rows() after the step
    const char* calls; // what apply sent, or what cancel asked to restore, in order
};

// The steps share one cache, so each expected text depends on all the steps before it.
struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

} // namespace

TEST(UpdateCache, OperationSequencesLeaveTheExpectedRows) {
    // In the second sequence row 2 is edited, 9 inserted, 1 deleted, and 2 edited again. Apply
    // sends modify, insert, delete: the second edit keeps the place of the first and only its
    // latest value, C, goes out. Apply by itself leaves the changes pending; it takes Commit() to
    // make C the value read, after which another apply sends nothing and cancel has nothing to
    // undo.
    const Sequence sequences[] = {
        {"edits keep the value read and cancel brings it back",
         {{"edit 1 A", "1 M A/a", ""},
          {"edit 1 B", "1 M B/a", ""},
          {"cancel", "", "1 M"},
          {"apply", "", ""}}},
        {"apply sends in the order made; commit makes the sent values the stored ones",
         {{"edit 2 B", "2 M B/b", ""},
          {"insert 9 x", "2 M B/b; 9 I x/-", ""},
          {"delete 1@0", "1 D a/a; 2 M B/b; 9 I x/-", ""},
          {"edit 2 C", "1 D a/a; 2 M C/b; 9 I x/-", ""},
          {"apply", "1 D a/a; 2 M C/b; 9 I x/-", "modify C/b; insert x/-; delete a/a"},
          {"commit", "2 U C/C; 9 U x/x", ""},
          {"apply", "2 U C/C; 9 U x/x", ""},
          {"cancel", "2 U C/C; 9 U x/x", ""},
          {"edit 9 y", "2 U C/C; 9 M y/x", ""},
          {"apply", "2 U C/C; 9 M y/x", "modify y/x"}}},
        {"an insert edited or deleted before apply stays an insert or is gone",
         {{"insert 9 x", "9 I x/-", ""},
          {"edit 9 y", "9 I y/-", ""},
          {"apply", "9 I y/-", "insert y/-"},
          {"delete 9@2", "", ""},
          {"apply", "", ""},
          {"cancel", "", ""}}},
        {"a deleted edit sends its read values and cancel restores rows newest first",
         {{"edit 1 A", "1 M A/a", ""},
          {"delete 1@0", "1 D A/a", ""},
          {"insert 9 x", "1 D A/a; 9 I x/-", ""},
          {"apply", "1 D A/a; 9 I x/-", "delete A/a; insert x/-"},
          {"cancel", "", "9 I; 1 D @0"},
          {"edit 2 B", "2 M B/b", ""},
          {"delete 2@1", "2 D B/b", ""},
          {"commit", "", ""},
          {"cancel", "", ""}}},
        {"a change sent at once becomes the value read",
         {{"submit 1 A", "1 U A/A", ""},
          {"edit 1 B", "1 M B/A", ""},
          {"apply", "1 M B/A", "modify B/A"},
          {"cancel", "1 U A/A", "1 M"},
          {"submit 9 x", "1 U A/A; 9 U x/x", ""},
          {"delete 9@3", "1 U A/A; 9 D x/x", ""},
          {"apply", "1 U A/A; 9 D x/x", "delete x/x"}}},
    };

    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // Returns false for an ID with no stored row, such as 9, and leaves the output alone.
        TUpdateCache cache([](uint32_t id, std::vector<QVariant>& out) {
            const auto it = kStored.find(id);
            if (it == kStored.end()) return false;
            out = {it->second};
            return true;
        });
        cache.Reset(1);
        for (const Step& step : sequence.steps) {
            SCOPED_TRACE(step.op);
            // Words are split at single spaces, so a value in a script cannot contain one.
            const QStringList words = QString::fromUtf8(step.op).split(QLatin1Char(' '));
            const QString& op = words[0];
            QStringList calls;
            if (op == QLatin1String("edit"))
                cache.PostEdit(words[1].toUInt(), {words[2]});
            else if (op == QLatin1String("insert"))
                cache.PostInsert(words[1].toUInt(), {words[2]});
            else if (op == QLatin1String("submit"))
                cache.PostSubmitted(words[1].toUInt(), {words[2]});
            else if (op == QLatin1String("delete"))
                cache.Delete(words[1].section(QLatin1Char('@'), 0, 0).toUInt(),
                             words[1].section(QLatin1Char('@'), 1).toUInt());
            else if (op == QLatin1String("apply"))
                cache.Apply([&](TUpdateKind kind, const std::vector<QVariant>& values,
                                const std::vector<QVariant>& oldValues) {
                    // For a delete both sides are the row's last values against those read: an
                    // edited row 1 gives "delete A/a".
                    calls << Kind(kind) + QLatin1Char(' ') + Text(values.at(0)) + QLatin1Char('/') +
                                 Text(oldValues.at(0));
                });
            else if (op == QLatin1String("commit"))
                cache.Commit();
            else if (op == QLatin1String("cancel"))
                cache.Cancel([&](uint32_t id, const TRowChange& change) {
                    QString call = QString::number(id) + QLatin1Char(' ') + Letter(change.Status());
                    // The position is the one given to Delete(), handed back so that the row can
                    // return to its place: "delete 1@0" is later cancelled as "1 D @0".
                    if (change.Status() == TUpdateStatus::usDeleted)
                        call += QStringLiteral(" @%1").arg(change.DeletedAt());
                    calls << call;
                });
            else
                FAIL() << "unknown step";

            const QString rows = Rows(cache);
            EXPECT_EQ(rows, QString::fromUtf8(step.rows));
            EXPECT_EQ(calls.join(QStringLiteral("; ")), QString::fromUtf8(step.calls));
            // The expected flag is worked out from the listing. The spaces around each letter keep
            // a value such as M in "M/b" from passing for a status, and rows marked U do not count
            // as pending.
            const bool pending = rows.contains(QStringLiteral(" M ")) ||
                                 rows.contains(QStringLiteral(" I ")) ||
                                 rows.contains(QStringLiteral(" D "));
            EXPECT_EQ(cache.Pending(), pending);
        }
    }
}
