/*
 * Picks the settings directory from the environment's paths, looks for a settings file in a
 * directory, and shortens a path for display.
 */
#include "platform/posix/files/settings_home.hpp"

#include <strings.h>

#include <dirent.h>

namespace nelmo::platform::posix {

std::string configuration_directory(UserDirectories user) {
    // A relative config_home is passed over, and home is tried next.
    if (user.config_home.starts_with('/')) return std::string(user.config_home) + "/nelmo";
    if (!user.home.empty()) return std::string(user.home) + "/.config/nelmo";
    return {};
}

std::string default_settings_directory(UserDirectories user, bool here_holds_settings) {
    return here_holds_settings ? std::string() : configuration_directory(user);
}

bool holds_settings_file(const std::string& directory) {
    DIR* dir = ::opendir(directory.c_str());
    // A directory that cannot be opened counts as holding no settings.
    if (dir == nullptr) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, "PARAMS.DAT") == 0) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::string shown_directory(std::string_view directory, std::string_view home) {
    if (directory.empty()) return "the current directory";
    while (home.size() > 1 && home.ends_with('/'))
        home.remove_suffix(1);
    // The character after the prefix must be a slash: with home /home/u, /home/u/x becomes ~/x but
    // /home/u2 stays whole.
    const bool below_home = home.size() > 1 && directory.starts_with(home) &&
                            (directory.size() == home.size() || directory[home.size()] == '/');
    if (below_home) return "~" + std::string(directory.substr(home.size()));
    return std::string(directory);
}

} // namespace nelmo::platform::posix
