/*
 * Locates the compiled terminal description near the running binary and picks the TERM name that
 * goes with it. An empty string means failure at each step, so an unreadable link or a missing
 * entry carries through to vt102 unless a name was chosen.
 */
#include "platform/posix/tty/terminal_description.hpp"

#include <filesystem>
#include <system_error>

namespace nelmo::platform::posix {

namespace {

namespace fs = std::filesystem;

// tic files an entry under its first letter, or under its hex code on some systems.
bool holds_nelmo_entry(const fs::path& dir) {
    // The error_code overload makes a missing or unreadable directory count as no entry instead of
    // throwing.
    std::error_code error;
    return fs::is_regular_file(dir / "n" / "nelmo", error) ||
           fs::is_regular_file(dir / "6e" / "nelmo", error);
}

} // namespace

std::string executable_directory() {
    std::error_code error;
    const fs::path binary = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return binary.parent_path().string();
}

std::string find_terminfo_dir(const std::string& binary_directory,
                              std::string_view installed_relative) {
    if (binary_directory.empty()) return {};
    const fs::path beside = fs::path(binary_directory) / "terminfo";
    if (holds_nelmo_entry(beside)) return beside.string();
    if (installed_relative.empty()) return {};
    // Folds the dots by text alone: /usr/bin with ../share/terminfo gives /usr/share/terminfo.
    const fs::path installed = (fs::path(binary_directory) / installed_relative).lexically_normal();
    if (holds_nelmo_entry(installed)) return installed.string();
    return {};
}

std::string program_term(const std::string& chosen, const std::string& terminfo_dir,
                         bool xterm_keys) {
    if (!chosen.empty()) return chosen;
    if (terminfo_dir.empty()) return "vt102";
    return xterm_keys ? "nelmo-color" : "nelmo";
}

} // namespace nelmo::platform::posix
