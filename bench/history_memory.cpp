// What a full history holds a line: the default 10,000 lines filled by each stream that scrolls
// (a shell session with colour prompts, a listing of lines of every length, text of today with
// box drawing and accented words, its pages scrolled), through the whole terminal on the virtual
// platform, each line stamped with its time as the terminal does. Prints the bytes held a line
// beside what a line takes as plain cells with its time, and fails above GOAL bytes a line (80) on
// the shell session, the typical text. Usage: history_memory [GOAL]
#include "bench/streams.hpp"
#include "core/terminal.hpp"
#include "platform/history.hpp"
#include "platform/virtual/virtual_platform.hpp"
#include "terminal/main_loop.hpp"
#include "terminal/startup.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace nelmo;

constexpr std::size_t history_lines = 10000;

double bytes_a_line(const std::string& stream) {
    platform::VirtualPlatform p;
    p.history().set_limit(history_lines);
    p.com1.holds_back = true;
    core::Terminal t(p);
    terminal::power_on(t);
    for (std::size_t at = 0; at < stream.size(); at += 64 * 1024) {
        p.com1.inject(stream.substr(at, 64 * 1024));
        terminal::run_until_idle(t);
    }
    const auto& history = p.history();
    if (history.size() < history_lines) {
        std::fprintf(stderr, "only %zu lines kept of %zu bytes (%llu ended)\n", history.size(),
                     stream.size(), static_cast<unsigned long long>(history.end()));
        std::exit(1);
    }
    return static_cast<double>(history.bytes_held()) / static_cast<double>(history.size());
}

// The stream with its moves to home left out, so that its pages scroll.
std::string scrolled(std::string stream) {
    for (auto at = stream.find("\033[H"); at != std::string::npos; at = stream.find("\033[H", at))
        stream.erase(at, 3);
    return stream;
}

} // namespace

int main(int argc, char** argv) {
    const double goal = argc > 1 ? std::atof(argv[1]) : 80.0;
    constexpr std::size_t size = 4 * 1024 * 1024;
    const double plain = sizeof(platform::Row) + sizeof(std::optional<platform::TimePoint>);
    const double shell = bytes_a_line(bench::shell_session(size));
    const double listing = bytes_a_line(bench::scrolling_listing(size));
    const double today = bytes_a_line(scrolled(bench::todays_text(size).utf8));
    std::printf("history of %zu lines, bytes a line (as plain cells and time: %.0f)\n",
                history_lines, plain);
    std::printf("  shell session   %6.1f\n  listing         %6.1f\n  text of today   %6.1f\n",
                shell, listing, today);
    std::printf("goal: at most %.0f a line for the shell session\n", goal);
    if (shell > goal) {
        std::fprintf(stderr, "FAIL: %.1f bytes a line\n", shell);
        return 1;
    }
    return 0;
}
