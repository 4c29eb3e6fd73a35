// Where the settings files PARAMS.DAT and DIALER.DAT live when no option names a directory:
// beside the user's other configuration, in one place wherever the terminal is started, unless
// the current directory already holds a PARAMS.DAT (per-project settings, and the habit of
// keeping them where the terminal starts).
#pragma once

#include <string>
#include <string_view>

namespace nelmo::platform::posix {

// The user's directories as the environment names them; an empty one is not set.
struct UserDirectories {
    std::string_view config_home; // XDG_CONFIG_HOME
    std::string_view home;        // HOME
};

// The terminal's own configuration directory: $XDG_CONFIG_HOME/nelmo when that is an absolute
// path, else $HOME/.config/nelmo; empty when neither can be found.
std::string configuration_directory(UserDirectories user);

// The settings directory without --settings: empty (the current directory) when it holds a
// PARAMS.DAT, in any case of the name, or when there is no configuration directory.
std::string default_settings_directory(UserDirectories user, bool here_holds_settings);

// Whether `directory` holds a PARAMS.DAT, in any case of the name.
bool holds_settings_file(const std::string& directory);

// A settings directory as the user reads it: "the current directory" for empty, a path below
// `home` as ~/...
std::string shown_directory(std::string_view directory, std::string_view home);

} // namespace nelmo::platform::posix
