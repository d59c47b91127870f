// quira-host: opens the suite's database (an embedded file, created with demo data on first
// use, or a PostgreSQL server whose suite objects quira-db created), hands the session to
// the module and offers its screens.
#include "HostSession.h"
#include "HostWindow.h"
#include "ModuleLibrary.h"
#include "data/ModuleSettings.h"
#include "platform/base/Exception.h"
#include "server/QuiraEngine.h"
#include "server/SuiteTarget.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <cstdio>
#include <exception>

namespace {

// Where the module is when --module is not given: the suite's module folder of the tree the
// host is installed in, else beside the host, else where this build put it. The install
// location is relative to the host, so that an unpacked tree works wherever it lies.
QString DefaultModulePath() {
    // Needs the QApplication to exist already, as applicationDirPath() depends on it.
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString candidates[] = {
        bin.filePath(QStringLiteral(QUIRA_MODULE_FROM_BIN "/libquira_historico.so")),
        bin.filePath(QStringLiteral("libquira_historico.so")),
    };
    // The first file that exists wins. The build path after the loop is returned unchecked, so a
    // module missing everywhere is reported by ModuleLibrary::Load.
    for (const QString& path : candidates)
        if (QFileInfo::exists(path)) return QDir::cleanPath(path);
    return QStringLiteral(QUIRA_MODULE_BUILD_PATH);
}

// An unset and an empty XDG_DATA_HOME both fall back to ~/.local/share. With /tmp/x the result is
// /tmp/x/quira/quira-demo.db. Only the path is made here; HostSession::Open creates the folder.
QString DemoDatabasePath() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty()) data = QDir::home().filePath(QStringLiteral(".local/share"));
    return QDir(data).filePath(QStringLiteral("quira/quira-demo.db"));
}

// An absent option gives -1, which leaves the restriction NULL, whereas an explicit 0 states that
// the action is allowed.
int RestrictionOption(const QCommandLineParser& parser, const QString& name) {
    if (!parser.isSet(name)) return -1;
    return parser.value(name).toInt();
}

// Reads back, by name, what the module took over: its objects are Qt objects.
void PrintTakenOver(QTextStream& out) {
    // The module's widgets live in this same process, so allWidgets() lists them too, and finding
    // them by object name spares the host the module's headers.
    QObject* application = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("Application")) application = w;
    QObject* database =
        application ? application->findChild<QObject*>(QStringLiteral("Database1")) : nullptr;
    QObject* languages =
        application ? application->findChild<QObject*>(QStringLiteral("siLangDispatcher_Main"))
                    : nullptr;
    if (!database || !languages) {
        out << "o módulo não expõe Database1 e siLangDispatcher_Main\n";
        return;
    }
    out << "parâmetros da sessão:\n";
    // Properties are read by name: one that does not exist yields an invalid QVariant, printed as
    // an empty list, "não" or 0.
    for (const QString& line : database->property("Params").toStringList())
        out << "  " << line << "\n";
    out << "conectado: " << (database->property("Connected").toBool() ? "sim" : "não") << "\n";
    out << "idioma ativo: " << languages->property("ActiveLanguage").toInt() << "\n";
    // Which translation file the grids took, if any (beside the host or installed).
    QObject* localizer = application->findChild<QObject*>(QStringLiteral("cxLocalizer"));
    // The localizer is optional, so without an active one the line is simply left out.
    if (localizer && localizer->property("Active").toBool())
        out << "textos das grades: " << localizer->property("FileName").toString() << "\n";
}

} // namespace

// Returns 2 when the arguments, the settings, the database or the loading of the module fail, and
// 1 when DBSync or the directly opened register throws. With the host window the code is that of
// app.exec().
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quira-host"));
    // The host writes its hand-over rows through the data layer.
    QuiraEngine::Register();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Programa hospedeiro do módulo de Histórico"));
    parser.addHelpOption();
    parser.addOptions({
        {{QStringLiteral("d"), QStringLiteral("database")},
         QStringLiteral("Banco de dados da suíte: um arquivo (criado com dados de demonstração "
                        "se não existir) ou uma cadeia de conexão do PostgreSQL "
                        "(postgresql://usuario@servidor/banco), sem a senha: ela vem de "
                        "PGPASSWORD, ~/.pgpass ou do arquivo de configurações. Sem esta opção, "
                        "o [database] connection do arquivo de configurações ou o banco de "
                        "demonstração."),
         QStringLiteral("caminho")},
        {QStringLiteral("module"),
         QStringLiteral("Biblioteca do módulo. Sem esta opção, a da pasta de módulos da "
                        "suíte na instalação do programa (PREFIXO/" QUIRA_MODULE_INSTALL_DIR
                        "/libquira_historico.so, sendo PREFIXO a pasta acima da do programa), "
                        "senão a que está ao lado do programa."),
         QStringLiteral("caminho")},
        {{QStringLiteral("l"), QStringLiteral("language")},
         QStringLiteral("Idioma: 1 português, 2 espanhol, 3 inglês."),
         QStringLiteral("n"),
         QStringLiteral("1")},
        {QStringLiteral("company"), QStringLiteral("Empresa da sessão."), QStringLiteral("n"),
         QStringLiteral("1")},
        {QStringLiteral("user"),
         QStringLiteral("Nome do usuário. Sem esta opção, o da variável de ambiente USER."),
         QStringLiteral("nome")},
        {QStringLiteral("no-insert"), QStringLiteral("Restrição de inclusão (1 proíbe)."),
         QStringLiteral("v")},
        {QStringLiteral("no-update"), QStringLiteral("Restrição de alteração (1 proíbe)."),
         QStringLiteral("v")},
        {QStringLiteral("no-delete"), QStringLiteral("Restrição de exclusão (1 proíbe)."),
         QStringLiteral("v")},
        {QStringLiteral("clock-offset"),
         QStringLiteral("Relógio do servidor adiantado (ou atrasado) em segundos."),
         QStringLiteral("s"), QStringLiteral("0")},
        {QStringLiteral("no-open-register"),
         QStringLiteral("Mostra a janela do hospedeiro (com os dois modos de abertura) em vez de "
                        "abrir o cadastro de históricos direto.")},
        {QStringLiteral("smoke"),
         QStringLiteral("Carrega o módulo, entrega a sessão, mostra o que ele recebeu e sai.")},
    });
    // Ends the program itself on --help or an unknown option, so the code below sees only
    // arguments that parsed.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    HostOptions options;
    if (parser.isSet(QStringLiteral("database"))) {
        options.databasePath = parser.value(QStringLiteral("database"));
        // Anyone on the machine can read a program's arguments.
        if (SuiteTarget::HasPassword(options.databasePath)) {
            err << "quira-host: a senha do servidor não vai na linha de comando; use "
                   "PGPASSWORD, ~/.pgpass ou o arquivo de configurações\n";
            return 2;
        }
    } else {
        // The settings are consulted only without --database; an empty connection there leads on
        // to the demo file.
        try {
            options.databasePath = ModuleSettings::DatabaseConnection();
        } catch (const Exception& e) {
            err << "quira-host: " << e.Message() << "\n";
            return 2;
        }
        if (options.databasePath.isEmpty()) {
            options.databasePath = DemoDatabasePath();
            // Set nowhere else, so a path from the command line or the settings reaches Open with
            // createDemo false.
            options.createDemo = true;
        }
    }
    options.modulePath = parser.isSet(QStringLiteral("module"))
                             ? parser.value(QStringLiteral("module"))
                             : DefaultModulePath();
    options.language = parser.value(QStringLiteral("language")).toInt();
    options.company = parser.value(QStringLiteral("company")).toDouble();
    // The fallback name serves only when USER is not set at all; a USER that is set but empty is
    // passed on empty.
    options.userName = parser.isSet(QStringLiteral("user"))
                           ? parser.value(QStringLiteral("user"))
                           : qEnvironmentVariable("USER", QStringLiteral("usuario"));
    options.noInsert = RestrictionOption(parser, QStringLiteral("no-insert"));
    options.noUpdate = RestrictionOption(parser, QStringLiteral("no-update"));
    options.noDelete = RestrictionOption(parser, QStringLiteral("no-delete"));
    options.clockOffsetSeconds = parser.value(QStringLiteral("clock-offset")).toDouble();
    // The offset's default is 0, so the value alone cannot tell an explicit --clock-offset 0 from
    // none. Open needs the difference: on a server it sets the clock only when the option was
    // given, on an embedded file in either case.
    options.clockOffsetGiven = parser.isSet(QStringLiteral("clock-offset"));
    options.smoke = parser.isSet(QStringLiteral("smoke"));
    // Declared before the module, so destroyed after it: on every return the module is unloaded
    // before the connection it was handed is closed.
    HostSession session;
    QString error;
    if (!session.Open(options, error)) {
        err << "quira-host: " << SuiteTarget::Display(options.databasePath) << ": " << error
            << "\n";
        return 2;
    }
    ModuleLibrary module;
    if (!module.Load(options.modulePath, error)) {
        err << "quira-host: " << error << "\n";
        return 2;
    }
    // The session must be complete by now, since DBSync reads the hand-over rows that Open wrote.
    // After an exception the early return still unloads the module, through its destructor.
    try {
        module.DBSync(nullptr, session.Connection(), nullptr);
    } catch (const std::exception& e) {
        err << "quira-host: DBSync: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    // A module without the register still passes this run: its absence is printed and the result
    // stays 0.
    if (options.smoke) {
        out << "módulo: " << options.modulePath << "\n";
        out << "banco de dados: " << SuiteTarget::Display(options.databasePath) << "\n";
        out << "Ex_F_Historico: " << (module.Ex_F_Historico ? "exportada" : "ainda não exportada")
            << "\n";
        PrintTakenOver(out);
        // Puts the report out before LibExit runs; otherwise it could wait in the stream's buffer
        // until main returns.
        out.flush();
        module.Unload();
        return 0;
    }
    // Without the exported function even a plain start goes on to the host window, whose status
    // line explains the disabled buttons.
    if (!parser.isSet(QStringLiteral("no-open-register")) && module.Ex_F_Historico) {
        // The register straight away, waiting: closing it ends the program.
        int result = 0;
        // The exception is turned into a result, so the flow still reaches Unload below.
        try {
            module.Ex_F_Historico(nullptr, 1);
        } catch (const std::exception& e) {
            err << "quira-host: Ex_F_Historico: " << QString::fromUtf8(e.what()) << "\n";
            result = 1;
        }
        module.Unload();
        return result;
    }
    int result = 0;
    {
        // The inner block destroys the window before Unload, because its buttons call into the
        // module and it refers to the library object.
        HostWindow window(options, module);
        window.show();
        result = app.exec();
    }
    module.Unload();
    return result;
}
