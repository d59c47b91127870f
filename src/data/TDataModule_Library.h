#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class TDatabase;
class TLanguageDispatcher;
class TQtTranslation;
class TcxLocalizer;

// The module's non-visual container: the one database connection every query uses (alias
// Data_Base), the language dispatcher every translated screen follows, and the localizer
// of the grid components.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    // Builds the components, then runs the creation handler through the guard.
    static TDataModule_Library* Create(QObject* owner);
    ~TDataModule_Library() override;

    TLanguageDispatcher* siLangDispatcher_Main = nullptr;
    TQtTranslation* QtTranslation = nullptr; // Qt's own texts in the active language
    TDatabase* Database1 = nullptr;
    TcxLocalizer* cxLocalizer = nullptr;

    // Makes the company the session's current one.
    void SetEmpresa(double codigoEmpresa);

    // Loads the grid suite's translations when their file lies beside the host executable.
    void DataModuleCreate(QObject* sender);
    // Runs after Database1 has opened a connection of its own: enables the role, sets the
    // session's language and formats and its company.
    void Database1AfterConnect(TDatabase* database);

    // What the host set up in the session it handed over (company and restrictions), read
    // when the module is bound to it, so that a new session after the server ended that one
    // is set up the same way.
    void GuardaSessao();
    // Runs when Database1's host connection serves a new session: the role again, with the
    // password from the module's settings as the host enables it (never kept by us), then
    // the company and restrictions as they were.
    void Database1AfterReconnect(TDatabase* database);

    // The file of the grid suite's translations: beside the host executable, else in the data
    // folder of the installation the host belongs to (share/quira beside its bin/).
    static QString LocalizerPath();

private:
    explicit TDataModule_Library(QObject* owner);
    // Enables the configured role with its password; without a password, refused when
    // required, else the session stays as its login is.
    void HabilitaPapel(bool obrigatorio);

    struct TSessao {
        bool lida = false;
        QVariant empresa, noInsert, noUpdate, noDelete; // NULL stays NULL
    } sessao_;
};

extern TDataModule_Library* DataModule_Library;
