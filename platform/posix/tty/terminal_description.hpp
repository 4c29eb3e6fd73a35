// What terminal a program on a line is told it has: TERM=nelmo with the compiled description
// found beside the binary (the build tree's terminfo/, or the installed prefix's
// share/terminfo), TERM=vt102 where there is none, or the name the user chose.
#pragma once

#include <string>
#include <string_view>

namespace nelmo::platform::posix {

// The directory of the running binary, empty when it cannot be read.
std::string executable_directory();

// The first of `binary_directory`/terminfo and `binary_directory`/`installed_relative` that
// holds the nelmo entry; empty when neither does.
std::string find_terminfo_dir(const std::string& binary_directory,
                              std::string_view installed_relative);

// TERM for the program: `chosen` when the user gave one, else nelmo (nelmo-color for a host
// that takes the keys as xterm sends them) where the description was found, else vt102.
std::string program_term(const std::string& chosen, const std::string& terminfo_dir,
                         bool xterm_keys = false);

} // namespace nelmo::platform::posix
