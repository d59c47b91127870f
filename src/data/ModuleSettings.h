#pragma once

#include <QString>

// Settings of the module: the database role enabled on connections the module opens by
// itself, and its password; and, for the host, the suite database to open. Read from the
// environment (QUIRA_ROLE_NAME, QUIRA_ROLE_PASSWORD, QUIRA_DATABASE) or else from the
// settings file (~/.config/quira/historico.conf, [database] role_name, role_password and
// connection; a value is the text after the first '=' to the end of the line; a file that
// others than its owner can read is refused). Passwords have no default and are never
// logged or shown.
namespace ModuleSettings {

// The settings file's path (under $XDG_CONFIG_HOME, else ~/.config).
QString SettingsPath();

// The role's name; QUIRA_USER unless configured. Throws when the configured name is not
// a plain identifier (it is written into the statement).
QString RoleName();
// The role's password; empty when none is configured.
QString RolePassword();
// The suite database a host opens when it is not told one: a file path or a PostgreSQL
// connection string, which may carry the server password. Empty when none is configured.
QString DatabaseConnection();

} // namespace ModuleSettings
