#include "Module.h"

#include "data/TDataModule_Library.h"
#include "errors/TF_Erro.h"
#include "platform/base/FormatSettings.h"
#include "platform/ui/app/TApplication.h"
#include "search/TF_PesquisaGlobal.h"
#include "search/TF_PesquisaGlobal2.h"
#include "search/TF_PesquisaGlobal5.h"
#include "search/TF_PesquisaGlobal5Report.h"
#include "server/QuiraEngine.h"

#include <QApplication>
#include <QPointer>

namespace Module {
namespace {

enum class TState { NotStarted, Running, Unusable };

// Constant-initialised: right whenever an export is called, whatever ran before.
constinit TState g_state = TState::NotStarted;
// A Qt application of our own, only when the host brought none.
constinit QApplication* g_ownQtApplication = nullptr;
QPointer<TApplication> g_application;

template <class T> void Destroy(T*& reference) {
    T* object = reference;
    reference = nullptr;
    delete object;
}

// A form goes through Free, so that its destroy handler runs.
template <class T> void DestroyForm(T*& reference) {
    T* form = reference;
    reference = nullptr;
    if (form) form->Free();
}

void Start() {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "quira-historico";
        static char* argv[] = {name, nullptr};
        g_ownQtApplication = new QApplication(argc, argv);
    }
    // A connection the module opens by itself goes through the suite's engine.
    QuiraEngine::Register();
    g_application = new TApplication();

    // Shared windows, hidden until their own code shows them; the error dialog last.
    F_PesquisaGlobal = TForm::Create<TF_PesquisaGlobal>(g_application);
    F_PesquisaGlobal2 = TForm::Create<TF_PesquisaGlobal2>(g_application);
    F_PesquisaGlobal5 = TForm::Create<TF_PesquisaGlobal5>(g_application);
    F_PesquisaGlobal5Report = TForm::Create<TF_PesquisaGlobal5Report>(g_application);
    F_Erro = TForm::Create<TF_Erro>(g_application);
    DataModule_Library = TDataModule_Library::Create(g_application);
    FormatSettings::SetShortDateFormat(QStringLiteral("dd/mm/yyyy"));
}

} // namespace

bool IniciaModulo() {
    if (g_state != TState::NotStarted) return g_state == TState::Running;
    // Windows need a widget application; a console one cannot be turned into it.
    if (QCoreApplication::instance() &&
        !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        g_state = TState::Unusable;
        qCritical("libquira_historico: o programa hospedeiro criou uma aplicação Qt sem interface "
                  "gráfica (QCoreApplication); o módulo precisa de uma QApplication e não fará "
                  "nada neste processo");
        return false;
    }
    g_state = TState::Running;
    Start();
    return true;
}

bool Started() {
    return g_state == TState::Running;
}

void LibExit() {
    DestroyForm(F_PesquisaGlobal);
    DestroyForm(F_PesquisaGlobal2);
    DestroyForm(F_PesquisaGlobal5);
    DestroyForm(F_PesquisaGlobal5Report);
    DestroyForm(F_Erro);
    Destroy(DataModule_Library);
}

void FinalizaModulo() {
    if (g_state != TState::Running) return;
    LibExit();
    delete g_application.data();
    Destroy(g_ownQtApplication);
    g_state = TState::NotStarted;
}

} // namespace Module
