#pragma once

#include <QObject>
#include <QString>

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

    // The file of the grid suite's translations: beside the host executable, else in the data
    // folder of the installation the host belongs to (share/quira beside its bin/).
    static QString LocalizerPath();

private:
    explicit TDataModule_Library(QObject* owner);
};

extern TDataModule_Library* DataModule_Library;
