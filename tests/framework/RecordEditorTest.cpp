/*
 * Tests the editor opened from the list: saving, leaving, deleting, read-only use, and what
 * remains when the database refuses. The editor is modal, so a test writes its actions as Steps,
 * and Run queues them before the click that opens the window. After that click returns, the test
 * compares the dataset's state, the rows in the list and the rows stored in the database, which
 * may differ because the list caches its changes. errors_ and questions_ add up over a test, so
 * their expected sizes are running totals.
 */
#include "../support/Screenshot.h"
#include "FrameworkFixture.h"
#include "platform/base/Exception.h"
#include "platform/ui/controls/TMenuItem.h"
#include "platform/ui/forms/Components.h"

#include <QElapsedTimer>

class RecordEditorTest : public FrameworkFixture {
protected:
    // The list is already open when a test body starts. A Restrict in the body therefore changes
    // the rights behind an open screen, and the editor has to notice by itself.
    void SetUp() override {
        FrameworkFixture::SetUp();
        ShowBrowse();
        editor_ = browse_->Editor;
    }

    // What happens while the editor shows: each step waits for its window (the editor, or
    // a question it asks) and acts on it; the editor only closes once a step returns.
    using Steps = std::vector<std::pair<QString, std::function<void()>>>;

    // Queues all steps and then clicks. The click comes back when the editor has closed, so the
    // code after Run sees the final state. Steps get no window passed in; they reach the editor
    // through editor_.
    void Run(QWidget* trigger, const Steps& steps, int timeoutMs) {
        ModalDriver driver(timeoutMs);
        for (const auto& [window, step] : steps)
            driver.Expect(window, [step](QWidget*) { step(); });
        ClickWidget(trigger);
        EXPECT_TRUE(driver.Done());
    }
    // "Altera" on company `code`.
    void EditRow(int code, const Steps& steps, int timeoutMs = 5000) {
        // Column and other loops move the current row, so the row is located each time. If it is
        // missing the helper stops here instead of editing another one.
        ASSERT_TRUE(browse_->MainTable->Locate(QStringLiteral("CODIGO"), {code}));
        Run(browse_->B_Altera, steps, timeoutMs);
    }
    // "Novo".
    void NewRow(const Steps& steps, int timeoutMs = 5000) {
        Run(browse_->B_Novo, steps, timeoutMs);
    }

    static inline const QString kEditor = QStringLiteral("F_TestEditor");
    static inline const QString kQuestion = QStringLiteral("MessageDlg");

    // Steps: "Sair" on the editor, then the save question answered with the button.
    Steps CloseAnswering(const QString& button) {
        Steps steps{{kEditor, [this] { ClickWidget(editor_->B_Sair); }}};
        if (!button.isEmpty())
            steps.push_back({kQuestion, [this, button] {
                                 // Steps receive no window, so the box is fetched as the active
                                 // modal one. Its text is stored before the click closes it.
                                 auto* box = static_cast<TMessageDialog*>(
                                     QApplication::activeModalWidget());
                                 questions_ << box->Message();
                                 ModalDriver::Click(box, button);
                             }});
        return steps;
    }
    // Takes the first list by value, so the caller's list stays as it was while the second is
    // appended.
    static Steps Then(Steps a, const Steps& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // The list's dataset is also the one being edited, so these two tell what the editor is doing
    // to its row.
    TDataSetState State() { return browse_->MainTable->State(); }
    QString Field(const char* name) {
        return browse_->MainTable->FieldByName(QString::fromLatin1(name))->AsString();
    }

    TestEditor* editor_ = nullptr;
    QStringList questions_;
};

// The same editor session goes through a refused save and a corrected one, which shows that the
// failure loses neither the typed values nor the ability to save.
TEST_P(RecordEditorTest, ASaveTheServerRefusesKeepsTheEditorOpenAndChangesNothing) {
    const QStringList before = Stored();
    NewRow({{kEditor,
             [&] {
                 Type(editor_->DBEdit1, QStringLiteral("1")); // a code that exists
                 Type(editor_->DBEdit2, QStringLiteral("NOVA"));
                 ClickWidget(editor_->B_Grava);
             }},
            {kEditor, [&] {
                 EXPECT_EQ(errors_.size(), 1);
                 // The row began as an insert, yet after the refused save it is open in dsEdit,
                 // with the typed values still in the boxes.
                 EXPECT_EQ(State(), TDataSetState::dsEdit);
                 EXPECT_EQ(editor_->DBEdit1->text(), QStringLiteral("1"));
                 EXPECT_EQ(editor_->DBEdit2->text(), QStringLiteral("NOVA"));
                 // Nothing stored and no open transaction: the failed save was rolled back before
                 // control returned to the user.
                 EXPECT_EQ(Stored(), before);
                 EXPECT_FALSE(InTransaction());
                 // Corrected, the same row saves and the editor closes.
                 Type(editor_->DBEdit1, QStringLiteral("7"));
                 ClickWidget(editor_->B_Grava);
             }}});
    EXPECT_FALSE(editor_->isVisible());
    // Code 7 sorts after the three companies, so the new row is expected at the end.
    EXPECT_EQ(Stored(), before + QStringList{"7|NOVA"});
    EXPECT_EQ(State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(browse_->MainTable->UpdatesPending());
    EXPECT_EQ(Field("NOME"), QStringLiteral("NOVA"));
    // Still the one error of the first attempt; the corrected save added none.
    EXPECT_EQ(errors_.size(), 1);
}

TEST_P(RecordEditorTest, ABeforePostAbortShowsNothingAndRollsBack) {
    const QStringList before = Stored();
    EditRow(3, Then({{kEditor,
                      [&] {
                          Type(editor_->DBEdit2, QStringLiteral("MUDADA"));
                          // Stops the coming save in BeforePost, before anything is written. The
                          // flag works once, so a later save would not be held up.
                          browse_->AbortNextPost = true;
                          ClickWidget(editor_->B_Grava);
                      }},
                     {kEditor,
                      [&] {
                          // An abort is a silent exception: the save ends like a failed one, but
                          // there is no message to show.
                          EXPECT_TRUE(errors_.isEmpty());
                          EXPECT_EQ(State(), TDataSetState::dsEdit);
                          EXPECT_EQ(editor_->DBEdit2->text(), QStringLiteral("MUDADA"));
                          EXPECT_FALSE(InTransaction());
                          EXPECT_EQ(Stored(), before);
                      }}},
                    CloseAnswering(QStringLiteral("No"))));
    // Exactly one question, asked on leaving, because the aborted save left the change unsaved.
    // "No" then brings the old name back.
    EXPECT_EQ(questions_, QStringList{"Dados alterados. Deseja gravar o registro?"});
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(Field("NOME"), QStringLiteral("TERCEIRA"));
}

TEST_P(RecordEditorTest, SaveAndNewStartsAnotherRowOnlyAfterASave) {
    NewRow(Then({{kEditor,
                  [&] {
                      Type(editor_->DBEdit2, QStringLiteral("QUARTA")); // code 4 by default
                      // The editor stays open while B_Novo saves and starts the next row, so both
                      // saves fit into a single step.
                      ClickWidget(editor_->B_Novo);
                      EXPECT_EQ(State(), TDataSetState::dsInsert);
                      // Code 4 has just been stored, so the next row is offered 5.
                      EXPECT_EQ(editor_->DBEdit1->text(), QStringLiteral("5"));
                      EXPECT_TRUE(editor_->DBEdit1->hasFocus());
                      Type(editor_->DBEdit2, QStringLiteral("QUINTA"));
                      Type(editor_->DBEdit1, QStringLiteral("2")); // taken: this save fails
                      ClickWidget(editor_->B_Novo);
                      EXPECT_EQ(errors_.size(), 1);
                      // The failed save starts no further row: the dataset still stands on QUINTA
                      // with the code typed.
                      EXPECT_EQ(State(), TDataSetState::dsEdit);
                      EXPECT_EQ(Field("NOME"), QStringLiteral("QUINTA"));
                      EXPECT_EQ(Field("CODIGO"), QStringLiteral("2"));
                  }}},
                CloseAnswering(QStringLiteral("No"))));
    // Skips the fixture's three companies; of the two new rows just the first was stored.
    EXPECT_EQ(Stored().mid(3), QStringList{"4|QUARTA"});
    // The row whose save failed must leave the list as well, or it would show a company the
    // database does not have.
    EXPECT_EQ(Column(*browse_->MainTable, QStringLiteral("NOME")).count("QUINTA"), 0);
    EXPECT_EQ(browse_->MainTable->RecordCount(), 4);
}

TEST_P(RecordEditorTest, ClosingANewRowOfDefaultsAsksAndEachAnswerDoesItsPart) {
    // The steps run as one session: "Cancel" keeps the editor open, "Yes" tries to save and is
    // refused, the name is typed, and the next "Yes" saves and closes. That makes three questions.
    // The first comes although nothing was typed, since the default code already counts as a
    // change.
    Steps steps = CloseAnswering(QStringLiteral("Cancel"));
    steps = Then(steps, CloseAnswering(QStringLiteral("Yes")));
    // The name is missing, so the server refuses the save and the editor stays.
    steps.push_back({kEditor, [&] {
                         EXPECT_EQ(errors_.size(), 1);
                         EXPECT_EQ(State(), TDataSetState::dsEdit);
                         Type(editor_->DBEdit2, QStringLiteral("QUARTA"));
                     }});
    steps = Then(steps, CloseAnswering(QStringLiteral("Yes")));
    NewRow(steps);
    EXPECT_EQ(questions_.size(), 3);
    EXPECT_EQ(questions_.value(0), QStringLiteral("Dados alterados. Deseja gravar o registro?"));
    EXPECT_EQ(Stored().last(), QStringLiteral("4|QUARTA"));

    // "No" to a row of defaults drops it: the question total rises to 4 while the stored and
    // listed rows stay at 4.
    NewRow(CloseAnswering(QStringLiteral("No")));
    EXPECT_EQ(questions_.size(), 4);
    EXPECT_EQ(Stored().size(), 4);
    EXPECT_EQ(browse_->MainTable->RecordCount(), 4);
    EXPECT_EQ(State(), TDataSetState::dsBrowse);
}

TEST_P(RecordEditorTest, ClosingAnUnchangedRowAsksNothing) {
    // The editor opens the row for editing, but without a change there is nothing to ask, so just
    // the closing step is given.
    EditRow(3, CloseAnswering({}));
    EXPECT_TRUE(questions_.isEmpty());
    EXPECT_EQ(State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Field("NOME"), QStringLiteral("TERCEIRA"));
    EXPECT_TRUE(errors_.isEmpty());
}

TEST_P(RecordEditorTest, ReadOnlyModeAndWhatANewRowGivesBack) {
    Restrict(0, 1, 0);
    editor_->Modifica1->SetEnabled(false); // its former state, to be kept
    editor_->DBGrid1->SetReadOnly(false);
    // Two rounds, because a second read-only opening must not take the states switched off by the
    // first for the former ones.
    for (int round = 0; round < 2; ++round) {
        EditRow(
            3,
            Then({{kEditor,
                   [&] {
                       QStringList enabled;
                       // Goes through all components of the form, so a button or menu item left
                       // working by mistake shows up in the list by name.
                       for (QObject* c : editor_->Components()) {
                           const QString kind = ClassName(c);
                           if ((kind == "TSpeedButton" && static_cast<QWidget*>(c)->isEnabled()) ||
                               (kind == "TMenuItem" && static_cast<TMenuItem*>(c)->isEnabled()))
                               enabled << c->objectName();
                       }
                       // Leaving is all that still works.
                       EXPECT_EQ(enabled, (QStringList{"B_Sair", "Sair1"}));
                       EXPECT_TRUE(editor_->DBGrid1->ReadOnly());
                       if (round == 0)
                           SaveScreenshot(editor_, QStringLiteral("framework_editor_read_only"));
                       // The typing must have no effect: no question follows, and the name is
                       // still TERCEIRA afterwards.
                       Type(editor_->DBEdit2, QStringLiteral("NAO GRAVA"));
                   }}},
                 CloseAnswering({})));
        EXPECT_TRUE(questions_.isEmpty());
        EXPECT_EQ(Field("NOME"), QStringLiteral("TERCEIRA"));
        EXPECT_EQ(State(), TDataSetState::dsBrowse);
    }
    // The same user may still insert: the states from before the read-only dialogs are back.
    NewRow({{kEditor, [&] {
                 EXPECT_TRUE(editor_->B_Grava->isEnabled());
                 EXPECT_TRUE(editor_->B_Novo->isEnabled());
                 EXPECT_TRUE(editor_->Grava1->isEnabled());
                 EXPECT_TRUE(editor_->Novo1->isEnabled());
                 EXPECT_TRUE(editor_->Adiciona1->isEnabled());
                 // Off before the read-only rounds and off now, so the former states were put back
                 // rather than everything switched on.
                 EXPECT_FALSE(editor_->Modifica1->isEnabled());
                 EXPECT_FALSE(editor_->DBGrid1->ReadOnly());
                 EXPECT_TRUE(editor_->DBEdit1->hasFocus());
                 Type(editor_->DBEdit2, QStringLiteral("QUARTA"));
                 ClickWidget(editor_->B_Grava);
             }}});
    EXPECT_EQ(Stored().last(), QStringLiteral("4|QUARTA"));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

// Closing asks nothing of a user who may not change rows; a new row whose save failed must
// not stay in the list, since it is not stored.
TEST_P(RecordEditorTest, ANewRowThatFailedToSaveIsDroppedWhenClosedWithoutAQuestion) {
    // With updates forbidden, leaving asks nothing, so there is no "No" answer to drop the failed
    // row; closing has to do it.
    Restrict(0, 1, 0);
    NewRow(Then({{kEditor,
                  [&] {
                      Type(editor_->DBEdit1, QStringLiteral("1")); // taken
                      Type(editor_->DBEdit2, QStringLiteral("NOVA"));
                      ClickWidget(editor_->B_Grava);
                  }}},
                CloseAnswering({})));
    EXPECT_EQ(errors_.size(), 1);
    EXPECT_TRUE(questions_.isEmpty());
    EXPECT_FALSE(browse_->MainTable->UpdatesPending());
    // Had the row stayed, its typed code would show here as a second "1".
    EXPECT_EQ(Column(*browse_->MainTable, QStringLiteral("CODIGO")), (QStringList{"1", "2", "3"}));
}

TEST_P(RecordEditorTest, ConsultaShowsTheRowWithSavingOff) {
    // The editor is opened by a direct call and not by a button, so Run, which clicks a trigger,
    // does not fit.
    ModalDriver driver;
    driver.Expect(kEditor, [&](QWidget*) {
        EXPECT_FALSE(editor_->B_Grava->isEnabled());
        EXPECT_FALSE(editor_->B_Novo->isEnabled());
        EXPECT_FALSE(editor_->Grava1->isEnabled());
        EXPECT_FALSE(editor_->Novo1->isEnabled());
        // The row is shown without being opened for editing, so leaving with Escape brings no
        // question.
        EXPECT_EQ(State(), TDataSetState::dsBrowse);
        EXPECT_EQ(editor_->DBEdit2->text(), Field("NOME"));
        Press(Qt::Key_Escape);
    });
    editor_->ConsultaRegistro(browse_->MainTable);
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(editor_->isVisible());
    // The buttons were off just for this view; the next opening must find them as they were.
    EXPECT_TRUE(editor_->B_Grava->isEnabled() && editor_->Grava1->isEnabled());
    EXPECT_TRUE(editor_->B_Novo->isEnabled() && editor_->Novo1->isEnabled());
}

TEST_P(RecordEditorTest, DeleteAsksOrTakesTheAnswerGiven) {
    struct Case {
        const char* name;
        bool ask;
        const char* answer; // button pressed when asked
        // The answer handed in when no question is asked. mrYes deletes, and 0 is taken as a
        // refusal.
        int retorno;
        bool deleted;
    };
    const Case cases[] = {{"asked, No", true, "No", 0, false},
                          {"given 0", false, nullptr, 0, false},
                          {"given 6", false, nullptr, mrYes, true},
                          {"asked, Yes", true, "Yes", 0, true}};
    // Company 3 is the one nothing refers to. The first two cases leave it, the third deletes it,
    // and code then becomes 9 for the last case.
    int code = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // True for the last case alone, which needs a fresh row because 3 is gone by then.
        if (c.deleted && code != 3)
            Exec(QStringLiteral("insert into QUIRA_FIS.EMPRESA values (%1, 'X', null)").arg(code));
        // Opened again so that the list reads the row just inserted behind its back.
        browse_->MainTable->Close();
        browse_->MainTable->Open();
        ASSERT_TRUE(browse_->MainTable->Locate(QStringLiteral("CODIGO"), {code}));
        ModalDriver driver(1500);
        QString question;
        if (c.ask) driver.Expect(kQuestion, Answer(QString::fromLatin1(c.answer), &question));
        // With a question the delete goes through the list's button; without one the editor is
        // called directly, since the button has no way to pass an answer.
        if (c.ask)
            ClickWidget(browse_->B_Exclui);
        else
            editor_->ExcluiRegistro(browse_->MainTable, false, c.retorno);
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(question, c.ask ? QStringLiteral("Deseja excluir registro?") : QString());
        EXPECT_FALSE(editor_->isVisible());
        const bool listed =
            Column(*browse_->MainTable, QStringLiteral("CODIGO")).contains(QString::number(code));
        EXPECT_EQ(listed, !c.deleted);
        // Looks for the code with its separator, such as "9|", so that a digit within a name does
        // not match.
        EXPECT_EQ(Stored().join(' ').contains(QStringLiteral("%1|").arg(code)), !c.deleted);
        if (c.deleted) code = 9;
    }
    EXPECT_FALSE(InTransaction());
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_P(RecordEditorTest, ADeleteTheServerRefusesLeavesTheRowInTheList) {
    const QStringList before = Stored();
    ASSERT_TRUE(browse_->MainTable->Locate(QStringLiteral("CODIGO"), {1})); // has entries
    ModalDriver driver;
    // The user confirms, so the refusal comes from the database after the row has already been
    // deleted in the cache.
    driver.Expect(kQuestion, Answer(QStringLiteral("Yes")));
    ClickWidget(browse_->B_Exclui);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(errors_.size(), 1);
    // The row has to come back into the list, and no change may wait in the cache, or a later save
    // would try the delete again.
    EXPECT_EQ(Column(*browse_->MainTable, QStringLiteral("CODIGO")), (QStringList{"1", "2", "3"}));
    EXPECT_FALSE(browse_->MainTable->UpdatesPending());
    EXPECT_EQ(Stored(), before);
    EXPECT_FALSE(InTransaction());
}

// The box still has the focus when the save is asked for; its handler must have run for
// the row being saved, once.
TEST_P(RecordEditorTest, TheExitHandlerOfTheFocusedBoxRunsOncePerSave) {
    NewRow({{kEditor, [&] {
                 Type(editor_->DBEdit2, QStringLiteral("QUARTA"));
                 ClickWidget(editor_->B_Novo);
                 // Counted by text because ExitTexts keeps growing. 0 would mean that the row was
                 // saved before its handler ran, 2 that the handler ran again when the focus moved
                 // on.
                 EXPECT_EQ(editor_->ExitTexts.count("QUARTA"), 1);
                 Type(editor_->DBEdit2, QStringLiteral("QUINTA"));
                 // The same rule when saving from the keyboard, where no click could take the
                 // focus from the box.
                 Press(Qt::CTRL | Qt::Key_S);
                 EXPECT_EQ(editor_->ExitTexts.count("QUINTA"), 1);
             }}});
    EXPECT_EQ(Stored().mid(3), (QStringList{"4|QUARTA", "5|QUINTA"}));
}

TEST_P(RecordEditorTest, EnterMovesOnLeavesMemosAloneAndWalksGridColumns) {
    EditRow(3, Then({{kEditor,
                      [&] {
                          editor_->DBEdit1->setFocus();
                          Press(Qt::Key_Return);
                          EXPECT_TRUE(editor_->DBEdit2->hasFocus());
                          editor_->Memo1->setFocus();
                          // Memo1 belongs to no field, so this text does not change the row, and
                          // closing at the end asks nothing.
                          QTest::keyClicks(editor_->Memo1, QStringLiteral("a"));
                          Press(Qt::Key_Return);
                          QTest::keyClicks(editor_->Memo1, QStringLiteral("b"));
                          // In a memo Enter must stay a line break; had it moved the focus, "b"
                          // would not follow on a second line.
                          EXPECT_EQ(editor_->Memo1->Text(), QStringLiteral("a\nb"));
                          EXPECT_TRUE(editor_->Memo1->hasFocus());
                          editor_->DBGrid1->setFocus();
                          // From the last of the two columns Enter goes back to index 0 and keeps
                          // the focus in the grid.
                          editor_->DBGrid1->SetSelectedIndex(1); // the last column
                          Press(Qt::Key_Return);
                          EXPECT_EQ(editor_->DBGrid1->SelectedIndex(), 0);
                          EXPECT_TRUE(editor_->DBGrid1->hasFocus());
                      }}},
                    CloseAnswering({})));
}

TEST_P(RecordEditorTest, ARowDeletedByAnotherUserKeepsTheEditorOpenWithTheValues) {
    EditRow(3, Then({{kEditor,
                      [&] {
                          // The row disappears after the editor has opened it, so the update finds
                          // nothing to change. That has to count as an error, not as a save.
                          OtherExec(QStringLiteral(
                              "delete from QUIRA_FIS.EMPRESA where CODIGO_EMPRESA = 3"));
                          Type(editor_->DBEdit2, QStringLiteral("MUDADA"));
                          ClickWidget(editor_->B_Grava);
                      }},
                     {kEditor,
                      [&] {
                          // An ASSERT, because the next line reads the first message.
                          ASSERT_EQ(errors_.size(), 1);
                          EXPECT_TRUE(errors_[0].contains(QStringLiteral("outro usuário")))
                              << errors_[0].toStdString();
                          EXPECT_EQ(editor_->DBEdit2->text(), QStringLiteral("MUDADA"));
                          EXPECT_EQ(State(), TDataSetState::dsEdit);
                          EXPECT_FALSE(InTransaction());
                      }}},
                    CloseAnswering(QStringLiteral("No"))));
    // Answering "No" returns the list to the values it had read, although the row is no longer
    // stored; the list has not been queried again.
    EXPECT_EQ(Field("NOME"), QStringLiteral("TERCEIRA"));
}

TEST_P(RecordEditorTest, ASaveDuringAnotherUsersWriteLockFailsThenSucceeds) {
    qint64 waited = -1;
    NewRow({{kEditor,
             [&] {
                 Type(editor_->DBEdit2, QStringLiteral("QUARTA"));
                 // The other user adds the same company and has not committed yet.
                 OtherSession().StartTransaction();
                 // Takes code 4, the one the editor's new row was given, so the save collides with
                 // a row that is not committed yet.
                 OtherExec(QStringLiteral("insert into QUIRA_FIS.EMPRESA (CODIGO_EMPRESA, "
                                          "RAZAO_SOCIAL) values (4, 'OUTRA')"));
                 QElapsedTimer clock;
                 // The click returns when the save has given up, so the clock measures how long
                 // the user was kept waiting.
                 clock.start();
                 ClickWidget(editor_->B_Grava);
                 waited = clock.elapsed();
             }},
            {kEditor,
             [&] {
                 ASSERT_EQ(errors_.size(), 1);
                 EXPECT_TRUE(errors_[0].contains(QStringLiteral("em uso por outro usuário")))
                     << errors_[0].toStdString();
                 EXPECT_FALSE(InTransaction());
                 // Neither row 4 is visible: the other user's is not committed, and ours was
                 // rolled back.
                 EXPECT_EQ(Stored().size(), 3);
                 // Frees the code, after which the same unchanged row can be saved by a second
                 // click.
                 OtherSession().Rollback();
                 ClickWidget(editor_->B_Grava);
             }}},
           30000);
    // The save must give up in reasonable time. The steps get 30 seconds in all, more than this
    // limit, so a slow save fails here with its measured time.
    EXPECT_LT(waited, 20000);
    EXPECT_EQ(errors_.size(), 1);
    EXPECT_EQ(Stored().last(), QStringLiteral("4|QUARTA"));
}

// "Novo" in the editor saves and starts another row: an insert, which a user who may not
// insert must not reach from the editor either.
TEST_P(RecordEditorTest, AUserWhoMayNotInsertStartsNoRowFromTheEditor) {
    Restrict(1, 0, 0);
    QStringList expected = Stored();
    // The change to company 3 is the sole difference allowed; an extra row would make the lists
    // differ.
    expected.last() = QStringLiteral("3|MUDADA");
    EditRow(3, {{kEditor, [&] {
                     EXPECT_FALSE(editor_->B_Novo->isEnabled());
                     EXPECT_FALSE(editor_->Novo1->isEnabled());
                     EXPECT_TRUE(editor_->B_Grava->isEnabled());
                     Type(editor_->DBEdit2, QStringLiteral("MUDADA"));
                     // The key and the button are both tried with a change pending. Had either
                     // worked, the row would have been saved and a new one started, and the two
                     // checks below would see it.
                     Press(Qt::Key_Insert);
                     ClickWidget(editor_->B_Novo);
                     EXPECT_EQ(State(), TDataSetState::dsEdit);
                     EXPECT_EQ(Field("CODIGO"), QStringLiteral("3"));
                     ClickWidget(editor_->B_Grava);
                 }}});
    EXPECT_EQ(Stored(), expected);

    // Withdrawn while the screen is open, the right still holds: "Novo" on the list, set
    // when the screen was shown, opens no new row.
    ModalDriver driver(1500);
    ClickWidget(browse_->B_Novo);
    // Nothing should open, so the test waits a little for a window that might come late before
    // looking at Seen().
    QTest::qWait(300);
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(driver.Seen().isEmpty());
    EXPECT_EQ(Stored().size(), 3);
    EXPECT_EQ(browse_->MainTable->RecordCount(), 3);

    // Given back, the right gives the editor its "Novo" back.
    Restrict(0, 0, 0);
    // The editor takes the rights at each opening, so the change counts without showing the list
    // again.
    EditRow(3, {{kEditor, [&] {
                     EXPECT_TRUE(editor_->B_Novo->isEnabled());
                     EXPECT_TRUE(editor_->Novo1->isEnabled());
                     ClickWidget(editor_->B_Sair);
                 }}});
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

// Undoing the cache brings a deleted row back or drops a new one without a post, a delete
// or an open; the buttons that need a row follow the list all the same.
TEST_P(RecordEditorTest, ButtonsFollowTheListWhenTheEditorUndoesItsCache) {
    // Buttons and menu items have no common type with an isEnabled method, so the Qt property is
    // read by name for both.
    auto enabled = [this] {
        QStringList names;
        for (QObject* o :
             std::initializer_list<QObject*>{browse_->B_Altera, browse_->B_Exclui, browse_->B_Print,
                                             browse_->Altera1, browse_->Exclui1, browse_->Imprime1})
            if (o->property("enabled").toBool()) names << o->objectName();
        return names;
    };
    // In the same order as the lambda's list, since the two are compared as a whole.
    const QStringList all{"B_Altera", "B_Exclui", "B_Print", "Altera1", "Exclui1", "Imprime1"};
    // Adds its clause to the text as it stands. The text has to be set back to kEmpresas before a
    // second use, or it would hold two WHERE lines.
    auto showOnly = [this](const QString& where) {
        browse_->MainTable->SQL().Add(where);
        browse_->MainTable->Open();
    };

    // The only row shown is a company with entries: the server refuses its delete.
    showOnly(QStringLiteral("WHERE CODIGO = 1"));
    ModalDriver driver;
    driver.Expect(kQuestion, Answer(QStringLiteral("Yes")));
    // The delete takes the only row out of the list until the refusal brings it back. Buttons
    // switched off for the empty moment must come on again.
    ClickWidget(browse_->B_Exclui);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(errors_.size(), 1);
    EXPECT_EQ(Column(*browse_->MainTable, QStringLiteral("CODIGO")), QStringList{"1"});
    EXPECT_EQ(enabled(), all);

    // A new row on an empty list whose save the server refuses, dropped on leaving.
    browse_->MainTable->SQL().SetText(kEmpresas);
    showOnly(QStringLiteral("WHERE 1 = 0"));
    EXPECT_TRUE(enabled().isEmpty());
    // The reverse case: the new row fills the empty list for a while, and undoing it empties the
    // list once more.
    NewRow(Then({{kEditor,
                  [&] {
                      Type(editor_->DBEdit1, QStringLiteral("2")); // taken
                      Type(editor_->DBEdit2, QStringLiteral("NOVA"));
                      ClickWidget(editor_->B_Grava);
                  }}},
                CloseAnswering(QStringLiteral("No"))));
    // One error from the refused delete above and one from this refused save.
    EXPECT_EQ(errors_.size(), 2);
    EXPECT_TRUE(browse_->MainTable->IsEmpty());
    // Buttons left on here would offer to change or delete a row that is no longer there.
    EXPECT_TRUE(enabled().isEmpty());
    EXPECT_TRUE(browse_->B_Novo->isEnabled());
    EXPECT_EQ(Stored().size(), 3);
}

// The server ends the workstation's session inside a delete's transaction, so that the
// rollback fails as well: the user is told the first failure and the row is back.
TEST_P(RecordEditorTest, ARollbackThatFailsStillGivesTheRowBackAndReportsTheFirstFailure) {
    // Only a server has sessions that another connection can end, which is how the rollback is
    // made to fail.
    if (!OnServer())
        GTEST_SKIP() << "the embedded engine's rollback only drops the transaction's own "
                        "pages of the log; nothing outside can make it fail";
    // Runs inside the delete's transaction. It first ends every other session on this database,
    // leaving out the one that runs the statement and waiting up to 5000 ms for each, and then
    // throws. The exception starts the rollback, which finds its connection gone.
    editor_->OnCommit = [this](bool) {
        ServerSql(QStringLiteral("select pg_terminate_backend(pid, 5000) from pg_stat_activity "
                                 "where datname = current_database() and pid <> "
                                 "pg_backend_pid()"));
        throw Exception(QStringLiteral("o trabalho adicional da exclusão falhou"));
    };
    ASSERT_TRUE(browse_->MainTable->Locate(QStringLiteral("CODIGO"), {3}));
    ModalDriver driver;
    driver.Expect(kQuestion, Answer(QStringLiteral("Yes")));
    ClickWidget(browse_->B_Exclui);
    EXPECT_TRUE(driver.Done());
    // Compared as a whole list: the rollback's own failure may neither replace the first message
    // nor add a second one.
    EXPECT_EQ(errors_, QStringList{"o trabalho adicional da exclusão falhou"});
    // The row returns from the cache alone, since the session that could have read it again has
    // ended.
    EXPECT_EQ(Column(*browse_->MainTable, QStringLiteral("CODIGO")), (QStringList{"1", "2", "3"}));
    EXPECT_FALSE(browse_->MainTable->UpdatesPending());
    EXPECT_TRUE(browse_->B_Exclui->isEnabled());
    // The server dropped the delete with the session.
    OtherSession();
    auto stored = Query(QStringLiteral("select count(*) from QUIRA_FIS.EMPRESA where "
                                       "CODIGO_EMPRESA = 3"),
                        QStringLiteral("Other"));
    EXPECT_EQ(Rows(*stored), QStringList{"1"});
}

// Runs the tests on both engines; the rollback test skips itself where there is no server.
INSTANTIATE_TEST_SUITE_P(Engines, RecordEditorTest, SuiteEngines::Both(), SuiteEngines::Name);
