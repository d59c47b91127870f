#include "HostSession.h"

#include "data/ModuleSettings.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "server/SuiteTarget.h"

#include <QDir>
#include <QFileInfo>

HostSession::~HostSession() {
    quira_connection_close(connection_);
}

bool HostSession::Open(const HostOptions& options, QString& error) {
    char message[512] = "";
    // A server's objects are created by its administrator (quira-db create), never by a
    // workstation that happens to start first.
    const bool server = SuiteTarget::IsPostgres(options.databasePath);
    const bool create = !server && options.createDemo;
    if (create) QDir().mkpath(QFileInfo(options.databasePath).absolutePath());
    if (quira_connection_open(options.databasePath.toUtf8().constData(),
                              create ? QUIRA_OPEN_CREATE | QUIRA_OPEN_DEMO : 0, &connection_,
                              message, sizeof message) != QUIRA_OK) {
        error = QString::fromUtf8(message);
        return false;
    }
    if (quira_connection_set_company(connection_, options.company, message, sizeof message) !=
            QUIRA_OK ||
        quira_connection_set_restrictions(connection_, options.noInsert, options.noUpdate,
                                          options.noDelete, message, sizeof message) != QUIRA_OK ||
        // The user the register's change history names beside the database login.
        quira_connection_set_user(connection_, options.userName.toUtf8().constData(), message,
                                  sizeof message) != QUIRA_OK ||
        ((!server || options.clockOffsetGiven) &&
         quira_connection_set_clock_offset(connection_, options.clockOffsetSeconds, message,
                                           sizeof message) != QUIRA_OK)) {
        error = QString::fromUtf8(message);
        return false;
    }
    try {
        if (server) EnableRole();
        WriteHandOver(options);
    } catch (const Exception& e) {
        error = e.Message();
        return false;
    }
    return true;
}

void HostSession::EnableRole() {
    // A workstation's login takes the suite's rights only through the role and its password
    // (it does not inherit them); without a password in the settings the session stays as
    // its login is, which is enough for the objects' owner.
    const QString password = ModuleSettings::RolePassword();
    if (password.isEmpty()) return;
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Host_Role"));
    db.SetDriverName(QStringLiteral("ORACLE"));
    db.SetHandle(QString::fromLatin1(connection_->driver), connection_->native);
    TQuery role;
    role.SetDatabaseName(QStringLiteral("Host_Role"));
    role.SQL().Add(QStringLiteral("SET ROLE ") + ModuleSettings::RoleName() +
                   QStringLiteral(" IDENTIFIED BY :senha"));
    role.ParamByName(QStringLiteral("senha")).SetAsString(password);
    role.ExecSQL();
}

void HostSession::WriteHandOver(const HostOptions& options) {
    // The hand-over rows live in the session of the connection handed to the module.
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Host_Session"));
    db.SetDriverName(QStringLiteral("ORACLE"));
    db.SetHandle(QString::fromLatin1(connection_->driver), connection_->native);
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("LANGUAGE"), QString::number(options.language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(options.company)},
        {QStringLiteral("USER NAME"), options.userName},
    };
    int order = 0;
    for (const auto& [name, value] : rows) {
        TQuery insert;
        insert.SetDatabaseName(QStringLiteral("Host_Session"));
        insert.SQL().Add(QStringLiteral("insert into quira.quira_session (name, c_value, n_value) "
                                        "values (:name, :valor, :ordem)"));
        insert.ParamByName(QStringLiteral("name")).SetAsString(QStringLiteral("*BDE*") + name);
        insert.ParamByName(QStringLiteral("valor")).SetAsString(value);
        insert.ParamByName(QStringLiteral("ordem")).SetAsInteger(++order);
        insert.ExecSQL();
    }
}
