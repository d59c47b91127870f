/*
 * Runs a modal editor over the current row of a query that the caller owns, saving through the
 * query's cache. Inserting and changing store the query in MainTable, read the user's rights, undo
 * what an earlier read-only dialog disabled, put the row into insert or edit state and wait in
 * ShowModal; afterwards they drop whatever was not saved. The save buttons first finish the
 * focused edit and then call Grava, while closing asks about pending changes. Saving and deleting
 * share EmTransacao and differ in the step they run and in how they undo it.
 */
#include "TF_DetailGrid5.h"

#include "EnterNavigation.h"
#include "FormTexts.h"
#include "TitleSort.h"
#include "UserRestrictions.h"
#include "data/U_QUIRA.h"
#include "platform/base/Exception.h"
#include "platform/db/EFieldLimitError.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/controls/TBevel.h"
#include "platform/ui/controls/TLabel.h"
#include "platform/ui/controls/TMenuItem.h"
#include "platform/ui/controls/TPanel.h"
#include "platform/ui/controls/TPopupMenu.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/controls/TToolBar.h"
#include "platform/ui/controls/TToolButton.h"
#include "platform/ui/dbcontrols/TDBEdit.h"
#include "platform/ui/dialogs/TTranslation.h"
#include "platform/ui/forms/Components.h"
#include "platform/ui/forms/Focus.h"
#include "platform/ui/forms/ToolbarFrame.h"
#include "platform/ui/grid/TColumn.h"
#include "platform/ui/grid/TDBGrid.h"

#include <QScopeGuard>

namespace {

// A null query counts as not editing.
bool Editing(const TQuery* table) {
    return table &&
           (table->State() == TDataSetState::dsEdit || table->State() == TDataSetState::dsInsert);
}

} // namespace

TF_DetailGrid5::TF_DetailGrid5(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("F_DetailGrid5"));
    SetCaption(QStringLiteral("F_DetailGrid5"));
    SetBorderStyle(TBorderStyle::bsSingle);
    SetBorderIcons(TBorderIcon::biSystemMenu | TBorderIcon::biMinimize);
    SetClientSize(525, 347);
    SetPosition(TPosition::poScreenCenter);
    // The form has to see key presses before the focused control does, or FormKeyPress could not
    // turn Enter into a move to the next field.
    SetKeyPreview(true);

    const TToolbarFrame frame = CreateToolbarFrame(this);
    Panel_ToolBar = frame.Panel;
    Panel_TopToolBar = frame.TopStrip;
    ToolBar1 = frame.ToolBar;
    Bevel_Panel = frame.Bevel;
    Template_Separator1 = new TToolButton(ToolBar1, QStringLiteral("Template_Separator1"),
                                          TToolButton::TStyle::tbsSeparator, 5);
    auto button = [this](const char* name, const char* caption, TGlyphKind glyph,
                         const char* hint) {
        auto* b = new TSpeedButton(ToolBar1, QString::fromLatin1(name), QString::fromUtf8(caption));
        b->SetGlyph(glyph);
        b->SetHint(QString::fromUtf8(hint));
        b->SetShowHint(true);
        return b;
    };
    B_Novo = button("B_Novo", "&Novo", TGlyphKind::New, "Gravar e inserir um registro");
    B_Grava = button("B_Grava", "&Grava", TGlyphKind::Save, "Gravar e fechar a tela");
    Template_Separator2 = new TToolButton(ToolBar1, QStringLiteral("Template_Separator2"),
                                          TToolButton::TStyle::tbsDivider);
    B_Sair = button("B_Sair", "&Sair", TGlyphKind::Exit, "Fechar a janela");
    // These lambdas call virtual methods, so a derived editor changes a button by overriding its
    // method, without assigning OnClick again.
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };

    PopupMenu1 = new TPopupMenu(this, QStringLiteral("PopupMenu1"));
    Novo1 = PopupMenu1->Add(QStringLiteral("Novo1"), QStringLiteral("&Novo"), Qt::Key_Insert);
    Grava1 =
        PopupMenu1->Add(QStringLiteral("Grava1"), QStringLiteral("&Grava"), Qt::CTRL | Qt::Key_S);
    N1 = PopupMenu1->Add(QStringLiteral("N1"), QStringLiteral("-"));
    Sair1 = PopupMenu1->Add(QStringLiteral("Sair1"), QStringLiteral("&Sair"), Qt::Key_Escape);
    Novo1->OnClick = [this](QObject* s) { Novo1Click(s); };
    Grava1->OnClick = [this](QObject* s) { Grava1Click(s); };
    Sair1->OnClick = [this](QObject* s) { Sair1Click(s); };
    SetPopupMenu(PopupMenu1);

    // The items of this menu get captions and shortcuts but no click handlers here.
    PopupMenu2 = new TPopupMenu(this, QStringLiteral("PopupMenu2"));
    Adiciona1 =
        PopupMenu2->Add(QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"), Qt::Key_Insert);
    Modifica1 =
        PopupMenu2->Add(QStringLiteral("Modifica1"), QStringLiteral("&Modifica"), Qt::Key_Return);
    Exclui1 = PopupMenu2->Add(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                              Qt::CTRL | Qt::Key_Delete);

    siLang_F_DetailGrid5 = new TTranslation(this, QStringLiteral("siLang_F_DetailGrid5"));
    TTranslation& t = *siLang_F_DetailGrid5;
    const QString none;
    // Captions are found by component name, so a button and its menu item each need an entry, and
    // renaming a component means renaming it here too.
    for (const char* name : {"B_Novo", "Novo1"})
        t.AddCaption(QString::fromLatin1(name), QStringLiteral("&Novo"), QStringLiteral("&Nuevo"),
                     QStringLiteral("&New"));
    for (const char* name : {"B_Grava", "Grava1"})
        t.AddCaption(QString::fromLatin1(name), QStringLiteral("&Grava"));
    for (const char* name : {"B_Sair", "Sair1"})
        t.AddCaption(QString::fromLatin1(name), QStringLiteral("&Sair"), QStringLiteral("&Salir"),
                     QStringLiteral("E&xit"));
    t.AddCaption(QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"), QStringLiteral("&Añade"),
                 QStringLiteral("&Adds"));
    t.AddCaption(QStringLiteral("Modifica1"), QStringLiteral("&Modifica"));
    t.AddCaption(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), QStringLiteral("&Borra"),
                 QStringLiteral("&Delete"));
    // The hints are read back from the buttons, so this has to follow their creation; the text is
    // then written in one place.
    for (TSpeedButton* b : {B_Novo, B_Grava, B_Sair})
        t.AddHint(b->objectName(), b->Hint());
    // The keys must match those given to GetText: ExcluiRegistro asks IDS_0, FormClose asks IDS_1
    // and MensagemLimite picks one of the three limit texts.
    t.AddMessage(QStringLiteral("IDS_0"), QStringLiteral("Deseja excluir registro?"),
                 QStringLiteral("Desea borrar el registro?"),
                 QStringLiteral("Do you delete record?"));
    t.AddMessage(
        QStringLiteral("IDS_1"), QStringLiteral("Dados alterados. Deseja gravar o registro?"),
        QStringLiteral("Desea gravar el registro?"), QStringLiteral("Do you save record?"));
    // A value longer or larger than its column holds (%1 the field, then its limits).
    t.AddMessage(QStringLiteral("LimiteTexto"),
                 QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres."),
                 QStringLiteral("El campo \"%1\" acepta como máximo %2 caracteres."),
                 QStringLiteral("The field \"%1\" holds at most %2 characters."));
    t.AddMessage(QStringLiteral("LimiteNumero"),
                 QStringLiteral("O campo \"%1\" aceita números de no máximo %2 dígitos."),
                 QStringLiteral("El campo \"%1\" acepta números de como máximo %2 dígitos."),
                 QStringLiteral("The field \"%1\" holds numbers of at most %2 digits."));
    t.AddMessage(QStringLiteral("LimiteDecimal"),
                 QStringLiteral("O campo \"%1\" aceita números de no máximo %2 dígitos antes "
                                "da vírgula e %3 depois dela."),
                 QStringLiteral("El campo \"%1\" acepta números de como máximo %2 dígitos "
                                "antes de la coma y %3 después de ella."),
                 QStringLiteral("The field \"%1\" holds numbers of at most %2 digits before "
                                "the decimal point and %3 after it."));
    AddMessageDialogTexts(t);

    OnCreate = [this](QObject* s) { FormCreate(s); };
    // The show step is reached through this member, which lets FormActivate switch it off and
    // RestauraSalvos put it back.
    OnShow = [this](QObject* s) { FormShow(s); };
    OnActivate = [this](QObject* s) { FormActivate(s); };
    OnClose = [this](QObject* s, TCloseAction& a) { FormClose(s, a); };
    OnKeyPress = [this](QObject* s, QChar& k) { FormKeyPress(s, k); };
}

TF_DetailGrid5::~TF_DetailGrid5() = default;

void TF_DetailGrid5::FormCreate(QObject*) {
    // Empty handlers replace whatever was set before this runs, so a derived editor has to assign
    // its own OnCommit or OnCancel afterwards.
    OnCommit = [](bool) {};
    OnCancel = [] {};
    FirstTabField = focusWidget();
}

void TF_DetailGrid5::FormShow(QObject*) {
    if (FirstTabField && CanFocus(FirstTabField)) FirstTabField->setFocus(Qt::OtherFocusReason);
}

void TF_DetailGrid5::FormActivate(QObject*) {
    // AlteraRegistro arms this flag for users who may not change rows; in other cases activation
    // does nothing.
    if (!SaveObjectsNow) return;
    // Entry 0 is reserved for the form's show handler and components follow from 1; RestauraSalvos
    // relies on that split.
    SavedObjects.assign(1, TSavedObject());
    SavedObjects[0].OnShow = OnShow;
    OnShow = nullptr;
    SavedObjectsCount = 1;
    for (QObject* component : Components()) {
        TSavedObject entry;
        entry.SavedObject = component;
        entry.SavedClass = ClassName(component);
        // The exit button, and Sair1 below, stay enabled so that a read-only dialog can still be
        // left.
        if (entry.SavedClass == QLatin1String("TSpeedButton") && component != B_Sair) {
            auto* b = static_cast<TSpeedButton*>(component);
            // The state is read before it is changed; the other way round, RestauraSalvos would
            // give back the disabled state.
            entry.Enabled = b->Enabled();
            b->SetEnabled(false);
        } else if (entry.SavedClass == QLatin1String("TMenuItem") && component != Sair1) {
            auto* item = static_cast<TMenuItem*>(component);
            entry.Enabled = item->Enabled();
            item->SetEnabled(false);
        } else if (entry.SavedClass == QLatin1String("TDBGrid")) {
            auto* grid = static_cast<TDBGrid*>(component);
            entry.ReadOnly = grid->ReadOnly();
            grid->SetReadOnly(true);
        } else {
            // Components of other classes are neither changed nor recorded.
            continue;
        }
        SavedObjects.push_back(entry);
        ++SavedObjectsCount;
    }
    // Later activations of the same dialog (after a message box) change nothing.
    SaveObjectsNow = false;
}

void TF_DetailGrid5::LeRestricoesDoUsuario() {
    const TUserRestrictions r = LeRestricoes();
    NO_Insert = r.NO_Insert;
    NO_Update = r.NO_Update;
    NO_Delete = r.NO_Delete;
}

void TF_DetailGrid5::RestauraSalvos() {
    // The count decides what is valid: before the first read-only dialog it is 0 although the
    // vector already holds one entry, so nothing is given back.
    for (int i = 0; i < SavedObjectsCount && i < int(SavedObjects.size()); ++i) {
        const TSavedObject& entry = SavedObjects[size_t(i)];
        if (i == 0) {
            // An empty saved handler does not overwrite the present one.
            if (entry.OnShow) OnShow = entry.OnShow;
            continue;
        }
        // The pointer turns null when the component has been destroyed since it was recorded, and
        // the entry is then skipped.
        QObject* component = entry.SavedObject.data();
        if (!component) continue;
        if (entry.SavedClass == QLatin1String("TSpeedButton"))
            static_cast<TSpeedButton*>(component)->SetEnabled(entry.Enabled);
        else if (entry.SavedClass == QLatin1String("TMenuItem"))
            static_cast<TMenuItem*>(component)->SetEnabled(entry.Enabled);
        else if (entry.SavedClass == QLatin1String("TDBGrid"))
            static_cast<TDBGrid*>(component)->SetReadOnly(entry.ReadOnly);
    }
    // Setting the count to 0 is what empties the record, so a second call changes nothing; the
    // entries stay until FormActivate assigns the vector again.
    SavedObjectsCount = 0;
    SaveObjectsNow = false;
}

void TF_DetailGrid5::DescartaNaoGravado() {
    if (!MainTable || !MainTable->Active()) return;
    // The row being edited has not reached the cache yet, so it is cancelled on its own before the
    // cached rows are looked at.
    if (Editing(MainTable)) MainTable->Cancel();
    // A save that failed leaves its posted row in the cache; the list must not show it.
    if (MainTable->UpdatesPending()) MainTable->CancelUpdates();
}

void TF_DetailGrid5::PermiteInserir() {
    // Saving and starting another row is an insert: it follows the same right as the
    // browse screen's "Novo".
    B_Novo->SetEnabled(!NO_Insert);
    Novo1->SetEnabled(!NO_Insert);
}

void TF_DetailGrid5::NovoRegistro(TQuery* MTable) {
    MainTable = MTable;
    LeRestricoesDoUsuario();
    RestauraSalvos();
    // This must follow RestauraSalvos, which may give the buttons a state recorded under earlier
    // rights.
    PermiteInserir();
    // The right may have been withdrawn since the browse screen set its buttons.
    if (NO_Insert) return;
    // The new row exists before the dialog opens, so the show handler already finds it.
    Novo();
    ShowModal();
    DescartaNaoGravado();
}

void TF_DetailGrid5::AlteraRegistro(TQuery* MTable) {
    // Without a current row there is nothing to change (editing an empty list would start
    // a new row, past the right to insert).
    if (!MTable->Active() || MTable->IsEmpty()) return;
    MainTable = MTable;
    LeRestricoesDoUsuario();
    // States kept by an earlier read-only dialog go back first, so that this one records
    // the real ones.
    RestauraSalvos();
    PermiteInserir();
    // This merely arms the read-only mode. FormActivate does the disabling inside ShowModal, after
    // PermiteInserir, so the states it records already follow the right to insert.
    SaveObjectsNow = NO_Update;
    // The row enters edit state in a read-only dialog too; DescartaNaoGravado ends that state
    // after the dialog.
    Altera();
    ShowModal();
    DescartaNaoGravado();
}

// Shows the row without putting the query into edit state, and switches off saving and inserting
// for this one showing.
void TF_DetailGrid5::ConsultaRegistro(TQuery* MTable) {
    MainTable = MTable;
    // One state is kept for each pair, read from the menu item, and given back to both the item
    // and its button.
    const bool gravaEnabled = Grava1->Enabled();
    const bool novoEnabled = Novo1->Enabled();
    B_Grava->SetEnabled(false);
    B_Novo->SetEnabled(false);
    Grava1->SetEnabled(false);
    Novo1->SetEnabled(false);
    // The guard also runs when ShowModal throws, so the buttons do not stay disabled for the next
    // opening.
    const auto restore = qScopeGuard([&] {
        B_Grava->SetEnabled(gravaEnabled);
        Grava1->SetEnabled(gravaEnabled);
        B_Novo->SetEnabled(novoEnabled);
        Novo1->SetEnabled(novoEnabled);
    });
    ShowModal();
}

// Runs the step against the cache, sends the cache to the database, lets OnCommit add its own work
// and then commits. Any exception on that path leads to a rollback, the undo and a rethrow, so a
// normal return means that the change was committed.
template <class Step, class Undo>
void TF_DetailGrid5::EmTransacao(bool isDelete, Step step, Undo undo) {
    TDatabase& db = MainTable->Database();
    // A transaction that is already open is joined, and it is then committed or rolled back here
    // like one started here.
    if (!db.InTransaction()) db.StartTransaction();
    try {
        step();
        MainTable->ApplyUpdates();
        if (OnCommit) OnCommit(isDelete);
        if (db.InTransaction()) db.Commit();
    } catch (...) {
        // The failure may have come after the transaction ended, so its state is asked again
        // before rolling back.
        if (db.InTransaction()) {
            try {
                db.Rollback();
            } catch (...) {
                // The first failure is the one to report; a transaction that cannot be
                // rolled back ends with its connection on the server.
            }
        }
        // The undo runs after the rollback, so it works on the query outside the failed
        // transaction: a save goes back to editing the row, a delete drops the cached deletion.
        undo();
        throw;
    }
    // The cache is marked as saved after the commit and not before; until then the changes must
    // remain available to the undo.
    MainTable->CommitUpdates();
}

void TF_DetailGrid5::ExcluiRegistro(TQuery* MTable, bool Pergunta, int Retorno) {
    // When asking, the user's answer replaces the Retorno passed in.
    if (Pergunta)
        Retorno = siLang_F_DetailGrid5->MessageDlg(
            siLang_F_DetailGrid5->GetText(QStringLiteral("IDS_0")), TMsgDlgType::mtConfirmation,
            TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo);
    // Any answer but yes leaves here, before MainTable is changed.
    if (Retorno != mrYes) return;
    MainTable = MTable;
    EmTransacao(
        true, [this] { MainTable->Delete(); }, [this] { Cancela(); });
}

void TF_DetailGrid5::Grava() {
    try {
        // When the save fails, Altera puts the row back into edit state so that the user can
        // correct it and save again.
        EmTransacao(
            false, [this] { MainTable->Post(); }, [this] { Altera(); });
    } catch (const EFieldLimitError& e) {
        // What the column cannot hold, said in the user's words: the typed values stay.
        siLang_F_DetailGrid5->MessageDlg(MensagemLimite(e), TMsgDlgType::mtWarning,
                                         TMsgDlgBtn::mbOK);
        // Grava must not return normally after a refusal: OnSaved would run, B_GravaClick would
        // close the dialog and B_NovoClick would start another row.
        Abort();
    }
    if (OnSaved) OnSaved();
}

// Picks the text by the kind of column and fills in its limits, falling back on the error's own
// field title when no label leads to the field.
QString TF_DetailGrid5::MensagemLimite(const EFieldLimitError& e) const {
    // The field as the screen names it: the caption of the label of its box, when it has one.
    QString titulo = e.FieldTitle();
    for (TLabel* label : findChildren<TLabel*>()) {
        // A label that points to no control, or to one of another class, gives null here and is
        // passed over.
        const auto* box = qobject_cast<TDBEdit*>(label->FocusControl());
        if (box && box->DataField().compare(e.FieldName(), Qt::CaseInsensitive) == 0) {
            // The shortcut mark and the colon go first and the spaces last, so "&Valor :" becomes
            // "Valor".
            titulo = label->Caption().remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed();
            break;
        }
    }
    const TTranslation& t = *siLang_F_DetailGrid5;
    if (e.IsText()) return t.GetText(QStringLiteral("LimiteTexto")).arg(titulo).arg(e.Size());
    // Precision counts all digits, so the whole part is what the scale leaves: precision 10 and
    // scale 2 give 8 digits before the decimal point and 2 after it.
    if (e.Scale() > 0)
        return t.GetText(QStringLiteral("LimiteDecimal"))
            .arg(titulo)
            .arg(e.Precision() - e.Scale())
            .arg(e.Scale());
    return t.GetText(QStringLiteral("LimiteNumero")).arg(titulo).arg(e.Precision());
}

void TF_DetailGrid5::Cancela() {
    // This drops the changes of the whole cache, not those of the current row alone. It serves
    // both as the undo of a delete and as the "no" answer in FormClose.
    MainTable->CancelUpdates();
}

void TF_DetailGrid5::Novo() {
    MainTable->Insert();
}

void TF_DetailGrid5::Altera() {
    // The dataset's edit starts a new row on an empty list; this step only ever changes
    // an existing one.
    if (MainTable->IsEmpty()) return;
    MainTable->Edit();
}

// Takes the exit handler off the focused box, moves the focus away so that the text reaches its
// field, and then calls the handler itself. Saving and closing need this first, since they can
// start while a box still holds typed text.
void TF_DetailGrid5::ExecutaOnExit() {
    // Tracked pointers, because the exit handler may destroy the box or the focused control.
    QPointer<QWidget> focused = ActiveControl();
    QPointer<TDBEdit> edit = qobject_cast<TDBEdit*>(focused.data());
    TNotifyEvent handler;
    if (edit) {
        handler = edit->OnExit;
        edit->OnExit = nullptr;
    }
    // This also runs when the handler throws. It puts the handler back before the focus returns,
    // and being declared last it is destroyed first, while the variables it refers to still exist.
    const auto restore = qScopeGuard([&] {
        if (edit) edit->OnExit = handler;
        if (focused && CanFocus(focused)) focused->setFocus(Qt::OtherFocusReason);
    });
    // The box writes its text into its field as it loses the focus.
    DefocusControl();
    // Called after the focus has moved, so the handler finds the new value in the field.
    if (handler) handler(edit.data());
}

void TF_DetailGrid5::FormClose(QObject*, TCloseAction& action) {
    // Without the right to change rows there is no question; the caller drops the open edit after
    // the dialog.
    if (!MainTable || NO_Update) return;
    // This has to come before the test for changes, or text still in the focused box would go
    // unnoticed.
    if (Editing(MainTable)) ExecutaOnExit();
    // Two cases count as unsaved: rows already posted to the cache, as after a failed save, and
    // changes in the row still being edited.
    if (!MainTable->CachedUpdates() ||
        !(MainTable->UpdatesPending() || RegistroAlterado(MainTable)))
        return;
    const int answer = siLang_F_DetailGrid5->MessageDlg(
        siLang_F_DetailGrid5->GetText(QStringLiteral("IDS_1")), TMsgDlgType::mtConfirmation,
        TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel);
    if (answer == mrYes)
        Grava();
    else if (answer == mrNo)
        Cancela();
    else
        action = TCloseAction::caNone;
}

void TF_DetailGrid5::FormKeyPress(QObject*, QChar& key) {
    // The last argument leaves Enter to memos, where it starts a new line.
    EnterNavigation(this, key, true);
}

void TF_DetailGrid5::B_NovoClick(QObject* sender) {
    ExecutaOnExit();
    // A failed save leaves by exception, so Novo does not start another row over the unsaved one.
    Grava();
    Novo();
    // The dialog stays open and gets no new show event, so the show handler is run by hand for the
    // new row. The local copy keeps it alive even if it changes OnShow, and after a read-only
    // activation it is empty and skipped.
    if (TNotifyEvent show = OnShow) show(sender);
}

void TF_DetailGrid5::B_GravaClick(QObject*) {
    ExecutaOnExit();
    Grava();
    // After a successful save the cache holds no pending updates when FormClose looks at it.
    Close();
}

void TF_DetailGrid5::B_SairClick(QObject*) {
    Close();
}

void TF_DetailGrid5::Novo1Click(QObject*) {
    // Going through the button makes the menu item and its shortcut follow an overridden
    // B_NovoClick; the two items below work the same way.
    B_Novo->Click();
}
void TF_DetailGrid5::Grava1Click(QObject*) {
    B_Grava->Click();
}
void TF_DetailGrid5::Sair1Click(QObject*) {
    B_Sair->Click();
}

void TF_DetailGrid5::CliqueTitulo(TColumn* Column) {
    if (!Column || !Column->Grid()->DataSource()) return;
    // Sorting works on a TQuery; a grid fed by another kind of dataset ignores the click.
    auto* query = qobject_cast<TQuery*>(Column->Grid()->DataSource()->DataSet());
    if (!query) return;
    OrdenaPorTitulo(*query, Column->FieldName(), {}, TWhereMarkerRule::WhenNoOrderBy);
}
