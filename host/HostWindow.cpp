/*
 * Shows the session that was handed to the module and opens the module's register on request. The
 * constructor fills one column from HostOptions: a group of session values, a group with two
 * opening buttons and a status line, and the quit button. Both opening buttons lead to
 * OpenHistorico, which calls through the function pointer in ModuleLibrary. The window keeps a
 * reference to that library, so the library must outlive it and stay loaded while its buttons can
 * be clicked.
 */
#include "HostWindow.h"

#include "ModuleLibrary.h"
#include "server/SuiteTarget.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace {

// Any number but 2 and 3 is named Português, while the label also shows the raw number: 7 reads "7
// (Português)".
QString LanguageName(int language) {
    switch (language) {
    case 2:
        return QStringLiteral("Espanhol");
    case 3:
        return QStringLiteral("Inglês");
    default:
        return QStringLiteral("Português");
    }
}

// Negative means the restriction was left unset, which must not look like 0 (allowed).
QString Restriction(int value) {
    return value < 0 ? QStringLiteral("não definida") : QString::number(value);
}

} // namespace

HostWindow::HostWindow(const HostOptions& options, ModuleLibrary& module, QWidget* parent)
    : QMainWindow(parent), module_(module) {
    setWindowTitle(QStringLiteral("Quira — Contabilidade"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    auto* session = new QGroupBox(QStringLiteral("Sessão entregue ao módulo"), central);
    auto* form = new QFormLayout(session);
    form->addRow(QStringLiteral("Banco de dados:"),
                 new QLabel(SuiteTarget::Display(options.databasePath), session));
    form->addRow(
        QStringLiteral("Idioma:"),
        new QLabel(
            QStringLiteral("%1 (%2)").arg(options.language).arg(LanguageName(options.language)),
            session));
    form->addRow(QStringLiteral("Empresa:"), new QLabel(QString::number(options.company), session));
    form->addRow(QStringLiteral("Usuário:"), new QLabel(options.userName, session));
    form->addRow(QStringLiteral("Restrições (incluir/alterar/excluir):"),
                 new QLabel(QStringLiteral("%1 / %2 / %3")
                                .arg(Restriction(options.noInsert), Restriction(options.noUpdate),
                                     Restriction(options.noDelete)),
                            session));
    layout->addWidget(session);

    auto* screens = new QGroupBox(QStringLiteral("Cadastros"), central);
    auto* buttons = new QVBoxLayout(screens);
    auto* open = new QPushButton(QStringLiteral("&Histórico"), screens);
    auto* openModal =
        new QPushButton(QStringLiteral("Histórico (&aguardar o fechamento)"), screens);
    buttons->addWidget(open);
    buttons->addWidget(openModal);
    status_ = new QLabel(screens);
    status_->setWordWrap(true);
    buttons->addWidget(status_);
    layout->addWidget(screens);
    layout->addStretch();

    auto* quit = new QPushButton(QStringLiteral("&Sair"), central);
    layout->addWidget(quit, 0, Qt::AlignRight);
    // Once the last window closes, Qt by default ends app.exec(), and main then unloads the
    // module.
    connect(quit, &QPushButton::clicked, this, &QWidget::close);

    // Load accepts a module without this function. Disabling both buttons is what keeps
    // OpenHistorico from calling a null pointer, as it makes no check itself.
    if (!module_.Ex_F_Historico) {
        open->setEnabled(false);
        openModal->setEnabled(false);
        status_->setText(QStringLiteral("Este módulo ainda não oferece a tela de Histórico "
                                        "(a função Ex_F_Historico não está exportada)."));
    }
    connect(open, &QPushButton::clicked, this, [this] { OpenHistorico(false); });
    connect(openModal, &QPushButton::clicked, this, [this] { OpenHistorico(true); });
    setCentralWidget(central);
    resize(560, 360);
}

// Runs as a button's slot, and Qt does not support exceptions passing through its event loop, so
// standard ones are caught here and shown to the user.
void HostWindow::OpenHistorico(bool wait) {
    try {
        module_.Ex_F_Historico(nullptr, wait ? 1 : 0);
    } catch (const std::exception& e) {
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(e.what()));
    }
}
