// The terminal on the user's own terminal: options, the POSIX platform, the core; then the
// user's terminal put back and the words the ending showed printed there.
#include "app/entry_points.hpp"
#include "app/options.hpp"
#include "core/startup.hpp"
#include "core/terminal.hpp"
#include "platform/posix/posix_platform.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace nelmo::app {

namespace {

int refuse(const std::string& error, int status) {
    std::fprintf(stderr, "nelmo: %s\n", error.c_str());
    if (status == 2) std::fputs("Try 'nelmo --help' for more information.\n", stderr);
    return status;
}

} // namespace

int terminal_main(std::span<char*> args) {
    const ParsedOptions parsed = parse_options(args, std::getenv("SHELL"));
    if (!parsed.options) return refuse(parsed.error, 2);
    Options options = *parsed.options;
    if (options.help) {
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("nelmo " NELMO_VERSION);
        return 0;
    }
    options.platform.terminfo_dir = NELMO_TERMINFO_DIR;

    platform::posix::PosixPlatform machine(options.platform);
    if (const auto error = machine.open(); !error.empty()) return refuse(error, 1);
    if (const auto error = machine.start_frontend(); !error.empty()) return refuse(error, 1);

    std::string failure;
    try {
        const auto terminal = std::make_unique<core::Terminal>(machine);
        core::start_up(*terminal);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    const std::string messages = machine.stop_frontend();
    std::fputs(messages.c_str(), stdout);
    if (!messages.empty() && messages.back() != '\n') std::fputc('\n', stdout);
    std::fflush(stdout);
    if (!failure.empty()) return refuse("internal error: " + failure, 1);
    const int signal_number = machine.ending_signal();
    return signal_number != 0 ? 128 + signal_number : 0;
}

} // namespace nelmo::app
