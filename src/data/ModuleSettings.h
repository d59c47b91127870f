#pragma once

#include <QString>

// Settings of the module: the database role enabled on connections the module opens by
// itself, and its password. Read from the environment (QUIRA_ROLE_NAME,
// QUIRA_ROLE_PASSWORD) or else from the settings file (~/.config/quira/historico.conf,
// [database] role_name and role_password; a value is the text after the first '=' to the
// end of the line; a file that others than its owner can read is refused). The password
// has no default and is never logged or shown.
namespace ModuleSettings {

// The settings file's path (under $XDG_CONFIG_HOME, else ~/.config).
QString SettingsPath();

// The role's name; QUIRA_USER unless configured. Throws when the configured name is not
// a plain identifier (it is written into the statement).
QString RoleName();
// The role's password; empty when none is configured.
QString RolePassword();

} // namespace ModuleSettings
