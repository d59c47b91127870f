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

// A Qt application of our own, only when the host brought none.
QApplication* g_ownQtApplication = nullptr;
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

    // Shared windows, hidden until their own code shows them; the error dialog last.
    F_PesquisaGlobal = TForm::Create<TF_PesquisaGlobal>(g_application);
    F_PesquisaGlobal2 = TForm::Create<TF_PesquisaGlobal2>(g_application);
    F_PesquisaGlobal5 = TForm::Create<TF_PesquisaGlobal5>(g_application);
    F_PesquisaGlobal5Report = TForm::Create<TF_PesquisaGlobal5Report>(g_application);
    F_Erro = TForm::Create<TF_Erro>(g_application);
    DataModule_Library = TDataModule_Library::Create(g_application);
    FormatSettings::SetShortDateFormat(QStringLiteral("dd/mm/yyyy"));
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
    LibExit();
    delete g_application.data();
    if (g_ownQtApplication) {
        delete g_ownQtApplication;
        g_ownQtApplication = nullptr;
    }
}

} // namespace Module
