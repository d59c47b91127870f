/*
 * Owns the shared database connection and prepares each session it serves. A connection opened by
 * the module gets the role, the language and format settings and a default company; a host
 * connection that moves to a new session gets the role and then the state GuardaSessao last read.
 * Both paths start in HabilitaPapel, and an exception there stops the steps after it. The creation
 * handler separately loads the grid translations, when their file exists.
 */
#include "TDataModule_Library.h"

#include "ModuleSettings.h"
#include "U_QUIRA.h"
#include "platform/base/FormatSettings.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/app/Guard.h"
#include "platform/ui/dialogs/TLanguageDispatcher.h"
#include "platform/ui/dialogs/TQtTranslation.h"
#include "platform/ui/dialogs/TcxLocalizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

TDataModule_Library* DataModule_Library = nullptr;

TDataModule_Library::TDataModule_Library(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("DataModule_Library"));
    siLangDispatcher_Main = new TLanguageDispatcher(this, QStringLiteral("siLangDispatcher_Main"));
    // Qt's own windows (print and file dialogs, standard buttons) follow the session too.
    QtTranslation = new TQtTranslation(this, QStringLiteral("QtTranslation"));
    // From here a language change in the dispatcher also reaches Qt's own texts, with no call from
    // the screens.
    connect(siLangDispatcher_Main, &TLanguageDispatcher::ActiveLanguageChanged, QtTranslation,
            &TQtTranslation::SetLanguage);

    Database1 = new TDatabase(this);
    Database1->setObjectName(QStringLiteral("Database1"));
    Database1->SetDatabaseName(QStringLiteral("Data_Base"));
    Database1->SetDriverName(QStringLiteral("ORACLE"));
    Database1->SetLoginPrompt(false);
    Database1->SetSessionName(QStringLiteral("Default"));
    // Design-time settings of a development server; a host's hand-over replaces them.
    Database1->Params().SetText(
        QStringLiteral("ENGINE=QUIRA\nPATH=quira-dev.db\nDEFAULT COMPANY=1\n"));
    // AfterConnect and AfterReconnect set up a session differently: the first applies the
    // configured defaults, the second puts back what the host had chosen.
    Database1->AfterConnect = [this](TDatabase* db) { Database1AfterConnect(db); };
    Database1->AfterReconnect = [this](TDatabase* db) { Database1AfterReconnect(db); };

    cxLocalizer = new TcxLocalizer(this, QStringLiteral("cxLocalizer"));
}

TDataModule_Library* TDataModule_Library::Create(QObject* owner) {
    auto* module = new TDataModule_Library(owner);
    // The handler runs only after the constructor has finished, so it finds all components in
    // place.
    Guard(module, [module] { module->DataModuleCreate(module); });
    return module;
}

TDataModule_Library::~TDataModule_Library() {
    // Cleared only when it points to this instance, so destroying another module does not take the
    // current one away from its users.
    if (DataModule_Library == this) DataModule_Library = nullptr;
}

QString TDataModule_Library::LocalizerPath() {
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString beside = bin.filePath(QStringLiteral("traducaodevexpress.ini"));
    // An installed host lies in bin/, where no data file belongs: its installation's data
    // folder holds the file instead.
    const QString installed =
        bin.filePath(QStringLiteral(QUIRA_DATA_FROM_BIN "/traducaodevexpress.ini"));
    // The file beside the executable wins when both exist. When neither does, the path beside it
    // is returned, and DataModuleCreate finds nothing there and stops.
    if (!QFileInfo::exists(beside) && QFileInfo::exists(installed))
        return QDir::cleanPath(installed);
    return beside;
}

void TDataModule_Library::DataModuleCreate(QObject*) {
    const QString path = LocalizerPath();
    if (!QFileInfo::exists(path)) return; // the grids keep their built-in texts
    // The file must be named and loaded before a language can be selected from it; the localizer
    // is switched on last, once its texts are ready.
    cxLocalizer->SetFileName(path);
    cxLocalizer->LoadFromFile();
    // The second language the file defines, whatever the session's language.
    cxLocalizer->SelectLanguage(1);
    cxLocalizer->SetActive(true);
}

void TDataModule_Library::SetEmpresa(double codigoEmpresa) {
    auto q = NovaQuery(QStringLiteral("BEGIN QUIRA.PKG_QUIRA.SET_EMPRESA(:empresa); END;"));
    q->ParamByName(QStringLiteral("empresa")).SetAsFloat(codigoEmpresa);
    q->ExecSQL();
}

void TDataModule_Library::HabilitaPapel(bool obrigatorio) {
    // Read before the password, so an invalid configured name throws even where a missing password
    // would be tolerated.
    const QString role = ModuleSettings::RoleName();
    const QString password = ModuleSettings::RolePassword();
    if (password.isEmpty()) {
        if (!obrigatorio) return;
        throw EDatabaseError(
            QStringLiteral("A senha do papel %1 não está configurada (variável de ambiente "
                           "QUIRA_ROLE_PASSWORD ou arquivo de configurações do módulo)")
                .arg(role));
    }
    // The password travels as a bound value, never inside the statement's text.
    auto role_ =
        NovaQuery(QStringLiteral("SET ROLE ") + role + QStringLiteral(" IDENTIFIED BY :senha"));
    role_->ParamByName(QStringLiteral("senha")).SetAsString(password);
    role_->ExecSQL();
}

void TDataModule_Library::GuardaSessao() {
    auto q = NovaQuery(QStringLiteral(
        "select QUIRA.PKG_QUIRA.GET_EMPRESA EMPRESA, QUIRA.PKG_QUIRA.get_NO_INSERT NO_INSERT, "
        "QUIRA.PKG_QUIRA.get_NO_UPDATE NO_UPDATE, QUIRA.PKG_QUIRA.get_NO_DELETE NO_DELETE "
        "from DUAL"));
    q->Open();
    // Keeps NULL apart from a value: NULL becomes an invalid QVariant, which
    // Database1AfterReconnect recognises with isNull, and anything else is kept as text.
    auto value = [&q](const char* name) {
        TField* f = q->FieldByName(QString::fromLatin1(name));
        return f->IsNull() ? QVariant() : QVariant(f->AsString());
    };
    // Assigned only after the query and all four reads have succeeded, so a failure leaves the
    // previous state whole, with lida unchanged.
    sessao_ = {true, value("EMPRESA"), value("NO_INSERT"), value("NO_UPDATE"), value("NO_DELETE")};
}

void TDataModule_Library::Database1AfterReconnect(TDatabase*) {
    // The host enables the role only when a password is configured; so does this.
    HabilitaPapel(false);
    // Without a GuardaSessao before it there is nothing to put back, and the new session gets the
    // role alone.
    if (!sessao_.lida) return;
    // As text, as the routines read a PL/SQL NUMBER given as text: the value comes back as
    // it was read.
    if (!sessao_.empresa.isNull()) {
        auto q = NovaQuery(QStringLiteral("BEGIN QUIRA.PKG_QUIRA.SET_EMPRESA(:empresa); END;"));
        q->ParamByName(QStringLiteral("empresa")).SetAsString(sessao_.empresa.toString());
        q->ExecSQL();
    }
    auto q = NovaQuery(QStringLiteral("BEGIN QUIRA.PKG_QUIRA.SET_RESTRICOES(:insere, :altera, "
                                      ":exclui); END;"));
    // The pairs refer to the values in sessao_ rather than copying them, and the names must match
    // the placeholders in the statement.
    const std::pair<const char*, const QVariant&> restricoes[] = {
        {"insere", sessao_.noInsert}, {"altera", sessao_.noUpdate}, {"exclui", sessao_.noDelete}};
    for (const auto& [name, value] : restricoes)
        q->ParamByName(QString::fromLatin1(name)).SetValue(value);
    q->ExecSQL();
}

void TDataModule_Library::Database1AfterConnect(TDatabase* database) {
    // Here the role is required: without a configured password this throws, and neither the
    // formats nor the company are set.
    HabilitaPapel(true);

    NovaQuery(QStringLiteral("BEGIN QUIRA.SET_NLS_PARAMETERS; END;"))->ExecSQL();

    // Company 1 is used when the parameter's text is not a number; "7" would make company 7
    // current.
    double company = 1;
    if (!FormatSettings::TryStrToFloat(database->Params().Values(QStringLiteral("DEFAULT COMPANY")),
                                       company))
        company = 1;
    SetEmpresa(company);
}
