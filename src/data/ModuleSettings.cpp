/*
 * Looks up the role name, role password and database connection, each in its environment variable
 * first and in the settings file only when that variable is unset or empty. Nothing is cached: a
 * lookup that reaches the file opens and scans it again, so an edit counts from the next call. A
 * missing file simply gives no value, while one with loose permissions, a failed open or bad
 * encoding throws EDatabaseError.
 */
#include "ModuleSettings.h"

#include "platform/db/EDatabaseError.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>

namespace ModuleSettings {
namespace {

// One [section] key of the settings file, or a null string when the file or the key is
// missing. The value is the text after the first '=' to the end of the line, exactly: a
// password may hold any character but a line break.
QString FileValue(const QString& section, const QString& key) {
    const QString path = SettingsPath();
    QFile file(path);
    if (!file.exists()) return {};
    // Like a password file of a database client: readable by its owner only.
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                        QFileDevice::WriteOther;
    // Checked before the file is opened, so a refused file is never read. One group or other bit
    // is enough: mode 640 is refused for its group read bit, 600 passes.
    if (file.permissions() & others)
        throw EDatabaseError(QStringLiteral("O arquivo de configurações %1 pode ser lido ou "
                                            "alterado por outros usuários; deixe-o só para o "
                                            "dono (chmod 600 %1)")
                                 .arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("Não foi possível ler o arquivo de configurações "
                                            "%1: %2")
                                 .arg(path, file.errorString()));
    // Stateless makes a multi-byte character cut off at the end of the file count as an error,
    // instead of being held back for a next call that never comes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(file.readAll());
    if (utf8.hasError())
        throw EDatabaseError(
            QStringLiteral("O arquivo de configurações %1 não está em UTF-8").arg(path));

    QString current;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) ||
            trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            // Keys above the first section header are compared with an empty section name, so they
            // never match "database".
            current = trimmed.mid(1, trimmed.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) continue;
        if (current.compare(section, Qt::CaseInsensitive) == 0 &&
            line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return {};
}

QString Setting(const char* environment, const QString& key) {
    const QString fromEnvironment = qEnvironmentVariable(environment);
    // An empty variable counts as unset, so it cannot blank out a value in the file.
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    return FileValue(QStringLiteral("database"), key);
}

} // namespace

QString SettingsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quira/historico.conf");
}

QString RoleName() {
    const QString name = Setting("QUIRA_ROLE_NAME", QStringLiteral("role_name")).trimmed();
    if (name.isEmpty()) return QStringLiteral("QUIRA_USER");
    // One letter plus at most 29 more characters, so 30 is the longest name accepted.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]{0,29}$"));
    if (!identifier.match(name).hasMatch())
        throw EDatabaseError(
            QStringLiteral("Nome de papel inválido nas configurações: '%1'").arg(name));
    return name;
}

QString RolePassword() {
    // Not trimmed, unlike the other two settings, because spaces at either end may belong to the
    // password.
    return Setting("QUIRA_ROLE_PASSWORD", QStringLiteral("role_password"));
}

QString DatabaseConnection() {
    return Setting("QUIRA_DATABASE", QStringLiteral("connection")).trimmed();
}

} // namespace ModuleSettings
