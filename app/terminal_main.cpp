// The terminal on the user's own terminal: options, the POSIX platform, the core; then the
// user's terminal put back and the words the ending showed printed there.
#include "app/completion_words.hpp"
#include "app/config_file.hpp"
#include "app/entry_points.hpp"
#include "app/exit_status.hpp"
#include "app/options.hpp"
#include "app/usage.hpp"
#include "core/terminal.hpp"
#include "platform/posix/files/settings_home.hpp"
#include "platform/posix/lines/serial_ports.hpp"
#include "platform/posix/posix_platform.hpp"
#include "platform/posix/tty/terminal_description.hpp"
#include "terminal/startup.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace nelmo::app {

namespace {

// Two entry points share the helpers here. completion_main prints one word list and ends;
// terminal_main parses the arguments, answers the requests for help, version and device list, and
// only then builds the machine, starts its frontend and runs the core. The order counts: the
// settings directory is chosen before the help text that names it, and the system root is settled
// before the device list that searches it. Once the frontend runs, it is stopped before anything
// is printed.
int list_serial_devices(const std::string& root) {
    const auto devices = platform::posix::serial_devices(root);
    for (const auto& device : devices)
        std::puts(platform::posix::listing_line(device).c_str());
    if (devices.empty()) std::fputs("nelmo: no serial devices found\n", stderr);
    return exit_ended;
}

// getenv gives a null pointer for an unset variable, and a string_view must not be built from one,
// hence the fallback. The view points into the environment itself, so it holds only while the
// variable is left unchanged.
std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Without --settings the settings files live in the configuration directory, unless the
// current directory already holds a PARAMS.DAT.
void choose_settings_directory(platform::posix::PosixOptions& options) {
    if (!options.settings_directory.empty()) return;
    options.settings_directory = platform::posix::default_settings_directory(
        {environment("XDG_CONFIG_HOME"), environment("HOME")},
        platform::posix::holds_settings_file("."));
}

// The configuration file, beside the settings files of the configuration directory.
ConfigFile user_config() {
    const std::string directory = platform::posix::configuration_directory(
        {environment("XDG_CONFIG_HOME"), environment("HOME")});
    // With no directory, joining the name would give "/config" at the root of the file system, so
    // an empty configuration is returned instead.
    if (directory.empty()) return {};
    const std::string path = directory + "/config";
    return load_config(path, platform::posix::shown_directory(path, environment("HOME")));
}

// Tests lay out a sysfs and /dev of their own below another root.
std::string system_root(std::string root) {
    // A variable that is set but empty counts as unset, and the root passed in stands.
    if (const char* test_root = std::getenv("NELMO_TEST_ROOT");
        test_root != nullptr && *test_root != 0) {
        root = test_root;
    }
    return root;
}

} // namespace

int completion_main(std::span<char*> args) {
    // args[2] is read only when exactly three arguments exist.
    const std::string_view what = args.size() == 3 ? std::string_view(args[2]) : "";
    if (what == "options") {
        std::fputs(option_completions().c_str(), stdout);
    } else if (what == "lines") {
        // No options are parsed on this path, so the search starts from "/" unless the test root
        // replaces it.
        const auto devices = platform::posix::serial_devices(system_root("/"));
        std::fputs(line_completions(devices, user_config()).c_str(), stdout);
    } else {
        return refuse("--complete takes options or lines", exit_bad_usage);
    }
    return exit_ended;
}

int terminal_main(std::span<char*> args) {
    const ParsedOptions parsed = parse_options(args, std::getenv("SHELL"), user_config());
    if (!parsed.options) {
        return parsed.in_file ? refuse_without_hint(parsed.error, exit_bad_usage)
                              : refuse(parsed.error, exit_bad_usage);
    }
    // A copy, because `parsed` is const and the steps below fill in directories, the root and the
    // terminal name.
    Options options = *parsed.options;
    choose_settings_directory(options.platform);
    if (options.help) {
        const std::string place = platform::posix::shown_directory(
            options.platform.settings_directory, environment("HOME"));
        std::fputs(usage_text(place).c_str(), stdout);
        return exit_ended;
    }
    if (options.version) {
        std::puts("nelmo " NELMO_VERSION);
        return exit_ended;
    }
    auto& platform_options = options.platform;
    platform_options.system_root = system_root(platform_options.system_root);
    // Listing returns before the terminal description is looked up and before a machine is built.
    if (options.list) return list_serial_devices(platform_options.system_root);
    platform_options.terminfo_dir = platform::posix::find_terminfo_dir(
        platform::posix::executable_directory(), NELMO_TERMINFO_RELATIVE);
    // Needs the terminfo directory found just above.
    platform_options.term = platform::posix::program_term(
        platform_options.term, platform_options.terminfo_dir, options.host.xterm_keys);

    // platform_options refers to this same member, so the machine receives everything filled in
    // above.
    platform::posix::PosixPlatform machine(options.platform);
    if (const auto error = machine.open(); !error.empty()) return refuse(error, exit_refused);
    if (const auto error = machine.start_frontend(); !error.empty()) {
        return refuse(error, exit_refused);
    }

    std::string failure;
    terminal::Ending ending = terminal::Ending::terminated;
    try {
        // The terminal lives only inside the try block, so it is destroyed before the frontend
        // stops, also when start_up throws.
        const auto terminal = std::make_unique<core::Terminal>(machine);
        terminal->host = options.host;
        ending = terminal::start_up(*terminal);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    const std::string messages = machine.stop_frontend();
    std::fputs(messages.c_str(), stdout);
    // The newline is added only when missing, so the shell's prompt starts on its own line.
    if (!messages.empty() && messages.back() != '\n') std::fputc('\n', stdout);
    std::fflush(stdout);
    if (!failure.empty()) return refuse("internal error: " + failure, exit_refused);
    // An exception outranks a signal, and a signal outranks the ending; signal 15 gives 143, by
    // the 128 + N of the help text.
    if (const int signal_number = machine.ending_signal(); signal_number != 0) {
        return exit_signal_base + signal_number;
    }
    return ending == terminal::Ending::refused ? exit_refused : exit_ended;
}

} // namespace nelmo::app
