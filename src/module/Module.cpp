#include "Module.h"

#include "data/TDataModule_Library.h"
#include "errors/TF_Erro.h"
#include "platform/base/FormatSettings.h"
#include "platform/ui/app/TApplication.h"
#include "server/QuiraEngine.h"

#include <QApplication>
#include <QPointer>

namespace Module {
namespace {

// A Qt application of our own, only when the host brought none.
QApplication* g_ownQtApplication = nullptr;
QPointer<TApplication> g_application;

template <class T> void Destroy(T*& reference) {
    T* object = reference;
    reference = nullptr;
    delete object;
}

} // namespace

void IniciaModulo() {
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "quira-historico";
        static char* argv[] = {name, nullptr};
        g_ownQtApplication = new QApplication(argc, argv);
    }
    // A connection the module opens by itself goes through the suite's engine.
    QuiraEngine::Register();
    g_application = new TApplication();

    // Shared windows, hidden until their own code shows them, in this order:
    // F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobal5Report,
    // F_Erro (each arrives with its screens).
    F_Erro = TForm::Create<TF_Erro>(g_application);
    DataModule_Library = TDataModule_Library::Create(g_application);
    FormatSettings::SetShortDateFormat(QStringLiteral("dd/mm/yyyy"));
}

void LibExit() {
    Destroy(F_Erro);
    Destroy(DataModule_Library);
}

void FinalizaModulo() {
    LibExit();
    delete g_application.data();
    if (g_ownQtApplication) {
        delete g_ownQtApplication;
        g_ownQtApplication = nullptr;
    }
}

} // namespace Module
