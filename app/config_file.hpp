// The configuration file, ~/.config/nelmo/config: default options, then named profiles.
//
//   # every start                  [board]
//   baud = 115200                  line = /dev/serial/by-id/usb-FTDI_...
//   quiet                          baud = 921600
//
// A key is an option's long name (or `line`, COM1's line); a switch stands alone or is set to
// yes or no. Whole lines starting with # or ; are comments; a value may be quoted to keep
// blanks at its ends.
#pragma once

#include "app/command_line.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace nelmo::app {

struct Profile {
    std::string name;
    int line = 0; // of its [name]
    std::vector<Setting> settings;
};

struct ConfigFile {
    std::vector<Setting> defaults;
    std::vector<Profile> profiles;
    std::string error; // "FILE:LINE: what", one line; empty when the file is good
    const Profile* profile(std::string_view name) const;
};

// Reads the text of the file named `file_name` (for messages).
ConfigFile read_config(std::string_view text, std::string_view file_name);
// Reads the file at `path`, shown in messages as `shown`; a file that is not there is empty,
// one that cannot be read an error.
ConfigFile load_config(const std::string& path, const std::string& shown);

} // namespace nelmo::app
