// The library's edge towards its host: what runs on load and unload, and the exported
// functions. Only these names leave the library.
#include "Module.h"

#include "data/TDataModule_Library.h"
#include "data/U_QUIRA.h"
#include "errors/TF_Erro.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/app/TApplication.h"
#include "platform/ui/dialogs/TLanguageDispatcher.h"
#include "quira_connection.h"
#include "register/TF_Historico.h"

#define QUIRA_EXPORT extern "C" __attribute__((visibility("default")))

__attribute__((constructor)) static void LibraryLoaded() {
    Module::IniciaModulo();
}
__attribute__((destructor)) static void LibraryUnloaded() {
    Module::FinalizaModulo();
}

// Binds the module to the host's connection and takes over the session parameters and the
// language. Failures of its own steps leave as exceptions to the host.
QUIRA_EXPORT void DBSync(void* /*unused*/, QuiraConnection* handle, void* /*unused*/) {
    Application()->CreateHandle();
    // Once LibExit has freed the dialog, errors fall back to the default box.
    Application()->OnException = [](QObject* sender, const Exception& e) {
        if (F_Erro)
            F_Erro->Translate(sender, e);
        else
            TApplication::ShowException(e.Message());
    };

    if (!quira_connection_valid(handle))
        throw EDatabaseError(QStringLiteral("DBSync: a conexão recebida do programa não é válida"));
    TDatabase* db = DataModule_Library->Database1;
    const QString engine = QString::fromLatin1(handle->driver);
    db->CloseDataSets();
    db->Close();
    db->SetHandle(engine, handle->native);
    const QString parameters = ParametrosSessao();
    db->SetHandle(engine, nullptr);
    db->Params().SetText(parameters);
    db->SetHandle(engine, handle->native);

    bool ok = false;
    int language = db->Params().Values(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    if (!ok) language = 1;
    DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(language);
}

// Opens the register; a non-zero `wait` returns only once the screen is closed.
QUIRA_EXPORT void Ex_F_Historico(void* /*unused*/, unsigned char wait) {
    AbreRegistroHistorico(wait != 0);
}

QUIRA_EXPORT void LibExit() {
    FechaHistoricos();
    Module::LibExit();
}
