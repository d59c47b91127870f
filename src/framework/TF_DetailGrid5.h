#pragma once

#include "platform/ui/forms/TForm.h"

#include <QPointer>
#include <functional>
#include <vector>

class EFieldLimitError;
class TBevel;
class TColumn;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolButton;
class TTranslation;

// A state that the read-only mode changed, kept to be given back.
struct TSavedObject {
    QPointer<QObject> SavedObject;
    QString SavedClass; // "TSpeedButton", "TMenuItem" or "TDBGrid"
    bool Enabled = false;
    bool ReadOnly = false;
    TNotifyEvent OnShow; // entry 0: the form's own show handler
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
};

// The base of every record editor: a modal dialog that inserts, changes, shows or deletes
// the current row of a browse screen's main query, which it is handed by reference.
// Saving and deleting go through the query's cache inside a transaction; users who may
// not change rows get a read-only dialog; closing with changes asks whether to save.
class TF_DetailGrid5 : public TForm {
    Q_OBJECT

public:
    explicit TF_DetailGrid5(QWidget* owner = nullptr);
    ~TF_DetailGrid5() override;

    TPanel* Panel_ToolBar = nullptr;
    TPanel* Panel_TopToolBar = nullptr;
    TToolBar* ToolBar1 = nullptr;
    TBevel* Bevel_Panel = nullptr;
    TToolButton* Template_Separator1 = nullptr;
    TSpeedButton* B_Novo = nullptr;
    TSpeedButton* B_Grava = nullptr;
    TToolButton* Template_Separator2 = nullptr;
    TSpeedButton* B_Sair = nullptr;

    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* Novo1 = nullptr;
    TMenuItem* Grava1 = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* Sair1 = nullptr;
    // Attached to nothing: a derived editor may give it to a grid of detail rows.
    TPopupMenu* PopupMenu2 = nullptr;
    TMenuItem* Adiciona1 = nullptr;
    TMenuItem* Modifica1 = nullptr;
    TMenuItem* Exclui1 = nullptr;

    TTranslation* siLang_F_DetailGrid5 = nullptr;

    // The browse screen's query being worked on; not owned.
    TQuery* MainTable = nullptr;
    int ButtonResult = mrNone;
    QWidget* FirstTabField = nullptr;
    // Runs inside every save (false) and delete (true) transaction, after the cached
    // changes are applied and before the commit.
    std::function<void(bool isDelete)> OnCommit;
    // Runs after a save's transaction has been committed (a failed save does not get here).
    std::function<void()> OnSaved;
    std::function<void()> OnCancel;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    // Entry operations of a browse screen.
    void NovoRegistro(TQuery* MTable);
    void AlteraRegistro(TQuery* MTable);
    void ConsultaRegistro(TQuery* MTable);
    // Retorno is the answer used when not asking; 6 (yes) deletes.
    void ExcluiRegistro(TQuery* MTable, bool Pergunta, int Retorno);

    void Novo();
    void Altera();
    void Grava();
    void Cancela();
    // Finishes the focused edit and runs its exit handler exactly once.
    void ExecutaOnExit();

    virtual void FormCreate(QObject* sender);
    virtual void FormShow(QObject* sender);
    virtual void FormActivate(QObject* sender);
    virtual void FormClose(QObject* sender, TCloseAction& action);
    virtual void FormKeyPress(QObject* sender, QChar& key);
    virtual void B_NovoClick(QObject* sender);
    virtual void B_GravaClick(QObject* sender);
    virtual void B_SairClick(QObject* sender);
    void Novo1Click(QObject* sender);
    void Grava1Click(QObject* sender);
    void Sair1Click(QObject* sender);
    // Title click of a plain data grid of detail rows.
    void CliqueTitulo(TColumn* Column);

private:
    void LeRestricoesDoUsuario();
    // The editor's "Novo" and its menu item follow the right to insert.
    void PermiteInserir();
    // Gives back what an earlier read-only dialog changed and empties the record.
    void RestauraSalvos();
    // After the dialog: a row still being edited, and what a failed save left in the
    // cache, are dropped.
    void DescartaNaoGravado();
    // Runs a save or delete step in a transaction of the query's database; on failure the
    // transaction is rolled back, `undo` runs and the failure passes on.
    template <class Step, class Undo> void EmTransacao(bool isDelete, Step step, Undo undo);
    // The refusal of a value its column cannot hold, in the active language.
    QString MensagemLimite(const EFieldLimitError& e) const;

    QString LogQuira;
    std::vector<TSavedObject> SavedObjects{1};
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
};
