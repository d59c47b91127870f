#include "ModuleSettings.h"

#include "platform/db/EDatabaseError.h"

#include <QRegularExpression>
#include <QSettings>

namespace ModuleSettings {
namespace {

QString Setting(const char* environment, const QString& key) {
    const QString fromEnvironment = qEnvironmentVariable(environment);
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    QSettings file(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quira"),
                   QStringLiteral("historico"));
    return file.value(key).toString();
}

} // namespace

QString RoleName() {
    const QString name = Setting("QUIRA_ROLE_NAME", QStringLiteral("database/role_name")).trimmed();
    if (name.isEmpty()) return QStringLiteral("QUIRA_USER");
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]{0,29}$"));
    if (!identifier.match(name).hasMatch())
        throw EDatabaseError(
            QStringLiteral("Nome de papel inválido nas configurações: '%1'").arg(name));
    return name;
}

QString RolePassword() {
    return Setting("QUIRA_ROLE_PASSWORD", QStringLiteral("database/role_password"));
}

} // namespace ModuleSettings
