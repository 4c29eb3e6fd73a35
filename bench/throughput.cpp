// Host bytes per second through the serial interrupt, the ring, the sequence reader and
// display_char on the virtual platform, for plain text, a scrolling stream (also with the
// default history of 10,000 lines kept) and the mix of a full-screen application. Each round
// delivers one 64 KiB stream; the counter MB reads as megabytes a second.
#include "core/main_loop.hpp"
#include "core/startup.hpp"
#include "core/terminal.hpp"
#include "platform/virtual/virtual_platform.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

using namespace nelmo;

constexpr std::size_t stream_size = 64 * 1024;

std::string text_line(int n, std::size_t length) {
    std::string line;
    while (line.size() < length) {
        line += static_cast<char>('a' + (n + line.size()) % 26);
        if (line.size() % 7 == 6) line += ' ';
    }
    line.resize(length);
    return line;
}

// Pages of 23 text lines, each page started from home: nothing scrolls.
std::string plain_text() {
    std::string s;
    for (int n = 0; s.size() < stream_size; ++n) {
        if (n % 23 == 0) s += "\033[H";
        s += text_line(n, 78) + "\r\n";
    }
    return s;
}

// Lines of varying length, each one scrolling the whole screen, as a listing does.
std::string scrolling_stream() {
    std::string s;
    for (int n = 0; s.size() < stream_size; ++n)
        s += text_line(n, 20 + n % 60) + "\r\n";
    return s;
}

std::string cup(int row, int column) {
    return "\033[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// An editor's traffic: cursor addressing, renditions, erases, character and line editing,
// and scrolling inside a region.
std::string application_mix() {
    std::string s;
    for (int n = 0; s.size() < stream_size; ++n) {
        const int row = 1 + (n * 7) % 22;
        const int column = 1 + (n * 13) % 60;
        s += cup(row, column);
        s += n % 3 == 0 ? "\033[1;7m" : "\033[0m";
        s += text_line(n, 8 + n % 24);
        s += "\033[0m\033[K";
        switch (n % 8) {
        case 0: s += "\033[3;20r" + cup(20, 1) + "\n\n\n" + "\033[r"; break;
        case 1: s += "\033[2@xy"; break;
        case 2: s += "\033[3P"; break;
        case 3: s += cup(5, 1) + "\033[2L"; break;
        case 4: s += cup(5, 1) + "\033[2M"; break;
        case 5: s += "\0337" + cup(24, 1) + "status\0338"; break;
        case 6: s += "\033(0lqqqqk\033(B"; break;
        default: s += n % 64 == 7 ? "\033[2J" : "\033[1J"; break;
        }
    }
    return s;
}

void run_stream(benchmark::State& state, const std::string& stream, std::size_t history = 0) {
    platform::VirtualPlatform p;
    p.history().set_limit(history);
    p.com1.holds_back = true;
    core::Terminal t(p);
    core::power_on(t);
    for (auto _ : state) {
        state.PauseTiming();
        p.com1.sent.clear();
        p.com1.inject(stream);
        state.ResumeTiming();
        core::run_until_idle(t);
    }
    const double bytes =
        static_cast<double>(state.iterations()) * static_cast<double>(stream.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["MB"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

void plain_text_stream(benchmark::State& state) {
    run_stream(state, plain_text());
}
void scrolling(benchmark::State& state) {
    run_stream(state, scrolling_stream());
}
void scrolling_with_history(benchmark::State& state) {
    run_stream(state, scrolling_stream(), 10000);
}
void full_screen_application(benchmark::State& state) {
    run_stream(state, application_mix());
}

BENCHMARK(plain_text_stream)->Unit(benchmark::kMillisecond);
BENCHMARK(scrolling)->Unit(benchmark::kMillisecond);
BENCHMARK(scrolling_with_history)->Unit(benchmark::kMillisecond);
BENCHMARK(full_screen_application)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
