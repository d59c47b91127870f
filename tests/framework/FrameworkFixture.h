/*
 * Supplies a small list screen, its editor and the fixture that opens them on a database prepared
 * for the test. The two forms share one dataset: TestBrowse creates the editor on its own
 * DS_MainTable, and its buttons hand MainTable to the editor's methods, so an edit in one is seen
 * in the other. The fixture's SetUp comes first, then ShowBrowse sets browse_, which the tests
 * work through. Messages of exceptions that reach the application gather in errors_ for the whole
 * test.
 */
#pragma once

#include "../support/ModalDriver.h"
#include "../support/SuiteDbFixture.h"
#include "data/U_QUIRA.h"
#include "framework/TF_DetailGrid5.h"
#include "framework/TF_EntryGrid5.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/app/TApplication.h"
#include "platform/ui/controls/TMemo.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/dbcontrols/TDBEdit.h"
#include "platform/ui/dialogs/TMessageDialog.h"
#include "platform/ui/grid/TColumn.h"
#include "platform/ui/grid/TDBGrid.h"

#include <QApplication>
#include <QTest>

// A small browse screen and its editor over the suite's companies (code and name), made
// the way the module's screens are made on the framework.
class TestEditor : public TF_DetailGrid5 {
public:
    // The two edit boxes sit on the source passed in, the list's current row. The grid has a query
    // of its own, so it does not depend on that row.
    explicit TestEditor(QWidget* owner, TDataSource* source) : TF_DetailGrid5(owner) {
        setObjectName(QStringLiteral("F_TestEditor"));
        SetCaption(QStringLiteral("Empresa"));
        DBEdit1 = new TDBEdit(this, QStringLiteral("DBEdit1"));
        DBEdit1->setGeometry(10, 60, 80, 21);
        DBEdit1->SetDataSource(source);
        DBEdit1->SetDataField(QStringLiteral("CODIGO"));
        DBEdit2 = new TDBEdit(this, QStringLiteral("DBEdit2"));
        DBEdit2->setGeometry(100, 60, 300, 21);
        DBEdit2->SetDataSource(source);
        DBEdit2->SetDataField(QStringLiteral("NOME"));
        // Records the text the box held each time its exit handler ran.
        DBEdit2->OnExit = [this](QObject* sender) {
            if (sender == DBEdit2) ExitTexts << DBEdit2->text();
        };
        Memo1 = new TMemo(this, QStringLiteral("Memo1"));
        Memo1->setGeometry(10, 90, 390, 50);
        Detalhe = new TQuery(this);
        Detalhe->setObjectName(QStringLiteral("Detalhe"));
        Detalhe->SetDatabaseName(QStringLiteral("Data_Base"));
        Detalhe->SQL().SetText(
            QStringLiteral("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM QUIRA_FIS.EMPRESA"));
        DS_Detalhe = new TDataSource(this);
        DS_Detalhe->SetDataSet(Detalhe);
        // No columns are added, so the grid has the two of its query, and index 1 is the last.
        DBGrid1 = new TDBGrid(this, QStringLiteral("DBGrid1"));
        DBGrid1->setGeometry(10, 150, 500, 150);
        DBGrid1->SetDataSource(DS_Detalhe);
    }

    void FormCreate(QObject* sender) override {
        TF_DetailGrid5::FormCreate(sender);
        // The box that should have the focus when a new row starts; tests check that it does.
        FirstTabField = DBEdit1;
    }
    void FormShow(QObject* sender) override {
        // The editor is shown many times but its query is opened once. It is open before the
        // inherited code runs.
        if (!Detalhe->Active()) Detalhe->Open();
        TF_DetailGrid5::FormShow(sender);
    }

    TDBEdit* DBEdit1;
    TDBEdit* DBEdit2;
    TMemo* Memo1;
    TQuery* Detalhe;
    TDataSource* DS_Detalhe;
    TDBGrid* DBGrid1;
    // Grows as long as the editor lives, so tests count one given text in it rather than its size.
    QStringList ExitTexts;
};

// The list under test. Its handlers call the inherited method first and then pass MainTable to the
// editor, except for printing, where the grid has to be named beforehand.
class TestBrowse : public TF_EntryGrid5 {
public:
    explicit TestBrowse(const QString& sql) {
        setObjectName(QStringLiteral("F_TestBrowse"));
        SetCaption(QStringLiteral("Empresas"));
        SetKeyPreview(true);
        MainTable->SQL().SetText(sql);
        // The parameters carry the labels of the list's query, not the column names of the table.
        // OLD_ stands for the value before the change, so a row whose code goes from 3 to 7 is
        // still found by 3.
        UPD_MainTable->InsertSQL().SetText(
            QStringLiteral("insert into QUIRA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) "
                           "values (:CODIGO, :NOME)"));
        UPD_MainTable->ModifySQL().SetText(
            QStringLiteral("update QUIRA_FIS.EMPRESA set CODIGO_EMPRESA = :CODIGO, "
                           "RAZAO_SOCIAL = :NOME where CODIGO_EMPRESA = :OLD_CODIGO"));
        UPD_MainTable->DeleteSQL().SetText(
            QStringLiteral("delete from QUIRA_FIS.EMPRESA where CODIGO_EMPRESA = :OLD_CODIGO"));
        // Proposes the next free code: 4 with the fixture's three companies, and 5 once 4 is
        // stored.
        MainTable->AfterInsert = [](TDataSet* ds) {
            ds->FieldByName(QStringLiteral("CODIGO"))
                ->SetValue(ProximoCodigo(QStringLiteral("CODIGO_EMPRESA"),
                                         QStringLiteral("QUIRA_FIS.EMPRESA")));
        };
        MainTable->BeforePost = [this](TDataSet*) {
            if (AbortNextPost) {
                // Cleared first because Abort() leaves the handler by an exception; the next save
                // then goes through.
                AbortNextPost = false;
                Abort();
            }
        };
        DBGrid1 = new TDBGrid(this, QStringLiteral("DBGrid1"));
        DBGrid1->SetDataSource(DS_MainTable);
        // The order of the columns matters: tests click titles by number, 0 for the code and 1 for
        // the name.
        DBGrid1->Columns().Add()->SetFieldName(QStringLiteral("CODIGO"));
        TColumn* nome = DBGrid1->Columns().Add();
        nome->SetFieldName(QStringLiteral("NOME"));
        nome->SetWidth(330);
        DBGrid1->SetAlign(TAlign::alClient);
        DBGrid1->OnTitleClick = [this](TColumn* column) { CliqueTitulo(column); };
        DBGrid1->OnDblClick = [this](QObject* s) { B_AlteraClick(s); };
        // Editor is still null here. The lambda reads it at the click, after FormCreate has set
        // it.
        B_Novo->OnClick = [this](QObject*) { Editor->NovoRegistro(MainTable); };
    }

    void FormCreate(QObject* sender) override {
        TF_EntryGrid5::FormCreate(sender);
        Editor = TForm::Create<TestEditor>(this, DS_MainTable);
    }
    void B_AlteraClick(QObject* sender) override {
        TF_EntryGrid5::B_AlteraClick(sender);
        Editor->AlteraRegistro(MainTable);
    }
    void B_ExcluiClick(QObject* sender) override {
        TF_EntryGrid5::B_ExcluiClick(sender);
        // The arguments ask for the question to be put to the user; the 0 is the answer used when
        // it is not.
        Editor->ExcluiRegistro(MainTable, true, 0);
    }
    void B_PrintClick(QObject* sender) override {
        // The inherited method prints whatever Grid names, so it is set first. With PrintGrid off,
        // Grid keeps its former value.
        if (PrintGrid) Grid = DBGrid1;
        TF_EntryGrid5::B_PrintClick(sender);
    }

    TDBGrid* DBGrid1;
    TestEditor* Editor = nullptr;
    bool PrintGrid = true;
    bool AbortNextPost = false;
};

// The companies with code and name, wrapped so that added clauses name the labels.
inline const QString kEmpresas =
    QStringLiteral("SELECT * FROM (\n"
                   " SELECT CODIGO_EMPRESA CODIGO, RAZAO_SOCIAL NOME FROM QUIRA_FIS.EMPRESA\n"
                   ")");

class FrameworkFixture : public SuiteDbEngineFixture {
protected:
    // The base opens the database, which the insert at the end needs.
    void SetUp() override {
        SuiteDbEngineFixture::SetUp();
        app_ = new TApplication;
        app_->OnException = [this](QObject*, const Exception& e) { errors_ << e.Message(); };
        // A company that nothing refers to, so that it can be deleted.
        Exec(QStringLiteral("insert into QUIRA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) "
                            "values (3, 'TERCEIRA')"));
    }
    void TearDown() override {
        // The order matters: the application goes first, then forms waiting for deletion, and the
        // database last, so that their queries do not outlive it.
        delete app_;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SuiteDbEngineFixture::TearDown();
    }

    // Restrictions of the module's session; -1 leaves one empty.
    void Restrict(int noInsert, int noUpdate, int noDelete) {
        // A failing ASSERT ends this helper, not the test that called it.
        char error[256] = "";
        ASSERT_EQ(quira_connection_set_restrictions(host_, noInsert, noUpdate, noDelete, error,
                                                    sizeof error),
                  QUIRA_OK)
            << error;
    }

    // Makes a new screen on each call and overwrites browse_. It waits for the window to be active
    // because focus and key presses depend on that.
    TestBrowse* ShowBrowse(const QString& sql = kEmpresas) {
        browse_ = TForm::Create<TestBrowse>(sql);
        browse_->Show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(browse_));
        return browse_;
    }

    // The companies as the database holds them, "code|name" in code order.
    QStringList Stored() {
        return Rows(QStringLiteral("select CODIGO_EMPRESA, RAZAO_SOCIAL from QUIRA_FIS.EMPRESA "
                                   "order by CODIGO_EMPRESA"));
    }

    // What a column of the list shows, top to bottom (the current row moves).
    static QStringList Column(TQuery& q, const QString& field) {
        QStringList values;
        // Leaves the query at its end; a caller that needs a certain row must locate it again.
        for (q.First(); !q.Eof(); q.Next())
            values << q.FieldByName(field)->AsString();
        return values;
    }

    // Types into an edit box of the active window as a user does.
    static void Type(TDBEdit* edit, const QString& text) {
        edit->setFocus();
        // Selects the old text so that typing replaces it. An empty text has no keys to type,
        // hence the Delete below.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }

    static void Press(QKeyCombination key) {
        // Without a focused widget the key goes to the active window, as it would for a user.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget()
                                                      : QApplication::activeWindow();
        ASSERT_NE(target, nullptr) << "no window to type into";
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    }

    // Answers a message dialog with a button, keeping its text.
    ModalDriver::Action Answer(const QString& button, QString* message = nullptr) {
        // The lambda keeps the pointer, so the string must live until the box has been answered.
        // The text is read before the click, which closes the box.
        return [button, message](QWidget* box) {
            if (message) *message = static_cast<TMessageDialog*>(box)->Message();
            ModalDriver::Click(box, button);
        };
    }

    // Tests ask this after a failed save or delete to see that no transaction was left open.
    bool InTransaction() { return database_->InTransaction(); }

    TApplication* app_ = nullptr;
    TestBrowse* browse_ = nullptr;
    QStringList errors_;
};
