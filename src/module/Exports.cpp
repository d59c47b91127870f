// The library's edge towards its host: what runs on unload, and the exported functions.
// Only these names leave the library. No C++ exception crosses them: a C host cannot catch
// one, so every failure goes to the module's error handling and the export returns.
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

__attribute__((destructor)) static void LibraryUnloaded() {
    Module::FinalizaModulo();
}

namespace {

// Runs an export's steps; a failure goes to the application-wide handler (the default box
// until the error dialog is installed).
template <class F> void AtTheEdge(F&& steps) noexcept {
    if (!Module::IniciaModulo()) return;
    try {
        steps();
    } catch (...) {
        // The error dialog asks the database what to say; with no connection bound (an
        // unusable handle, or after LibExit) the default box says it as it is.
        if (DataModule_Library && DataModule_Library->Database1->Bound()) {
            TApplication::HandleException(Application());
            return;
        }
        try {
            throw;
        } catch (const Exception& e) {
            TApplication::ShowException(e.Message());
        } catch (const std::exception& e) {
            TApplication::ShowException(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            TApplication::ShowException(QStringLiteral("Unknown exception"));
        }
    }
}

void Sync(QuiraConnection* handle) {
    if (!DataModule_Library)
        throw Exception(QStringLiteral("DBSync: o módulo já foi finalizado (LibExit)"));
    Application()->CreateHandle();
    // Once LibExit has freed the dialog, errors fall back to the default box.
    Application()->OnException = [](QObject* sender, const Exception& e) {
        if (F_Erro)
            F_Erro->Translate(sender, e);
        else
            TApplication::ShowException(e.Message());
    };

    TDatabase* db = DataModule_Library->Database1;
    db->CloseDataSets();
    db->Close();
    // Refused only now: the module must not stay bound to a previous, maybe closed, handle.
    if (!quira_connection_valid(handle))
        throw EDatabaseError(QStringLiteral("DBSync: a conexão recebida do programa não é válida"));
    const QString engine = QString::fromLatin1(handle->driver);
    db->SetHandle(engine, handle->native);
    const QString parameters = ParametrosSessao();
    db->SetHandle(engine, nullptr);
    db->Params().SetText(parameters);
    db->SetHandle(engine, handle->native);
    // A session the server ends is connected again through the host's handle, the same
    // pointer, and set up as the host left it.
    db->ReconnectHandle = [handle](TDatabase*) -> void* {
        char error[512] = "";
        if (quira_connection_reconnect(handle, error, sizeof error) != QUIRA_OK)
            throw EDatabaseError(
                QStringLiteral("A conexão com o servidor foi perdida e ainda não pôde ser refeita "
                               "(%1); os valores digitados continuam na tela. Tente de novo em "
                               "instantes.")
                    .arg(QString::fromUtf8(error)));
        return handle->native;
    };
    DataModule_Library->GuardaSessao();

    bool ok = false;
    int language = db->Params().Values(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    if (!ok) language = 1;
    DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(language);
}

} // namespace

// Binds the module to the host's connection and takes over the session parameters and the
// language.
QUIRA_EXPORT void DBSync(void* /*unused*/, QuiraConnection* handle, void* /*unused*/) {
    AtTheEdge([handle] { Sync(handle); });
}

// Opens the register; a non-zero `wait` returns only once the screen is closed.
QUIRA_EXPORT void Ex_F_Historico(void* /*unused*/, unsigned char wait) {
    AtTheEdge([wait] { AbreRegistroHistorico(wait != 0); });
}

// Register screens still open go first, so that none outlives its database.
QUIRA_EXPORT void LibExit() {
    if (!Module::Started()) return;
    AtTheEdge([] {
        FechaHistoricos();
        Module::LibExit();
    });
}
