// Host bytes per second through the serial interrupt, the ring, the sequence reader and
// display_char on the virtual platform, for plain text, a scrolling stream (also with the
// default history of 10,000 lines kept) and the mix of a full-screen application. Each round
// delivers one 64 KiB stream; the counter MB reads as megabytes a second.
#include "bench/streams.hpp"
#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "platform/virtual/virtual_platform.hpp"
#include "terminal/main_loop.hpp"
#include "terminal/startup.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

using namespace nelmo;

constexpr std::size_t stream_size = 64 * 1024;

void run_stream(benchmark::State& state, const std::string& stream, std::size_t history = 0) {
    platform::VirtualPlatform p;
    p.history().set_limit(history);
    p.com1.holds_back = true;
    core::Terminal t(p);
    terminal::power_on(t);
    for (auto _ : state) {
        state.PauseTiming();
        p.com1.sent.clear();
        p.com1.inject(stream);
        state.ResumeTiming();
        terminal::run_until_idle(t);
    }
    const double bytes =
        static_cast<double>(state.iterations()) * static_cast<double>(stream.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["MB"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

void plain_text_stream(benchmark::State& state) {
    run_stream(state, bench::plain_text(stream_size));
}
void scrolling(benchmark::State& state) {
    run_stream(state, bench::scrolling_listing(stream_size));
}
void scrolling_with_history(benchmark::State& state) {
    run_stream(state, bench::scrolling_listing(stream_size), 10000);
}
void full_screen_application(benchmark::State& state) {
    run_stream(state, bench::application_mix(stream_size));
}

BENCHMARK(plain_text_stream)->Unit(benchmark::kMillisecond);
BENCHMARK(scrolling)->Unit(benchmark::kMillisecond);
BENCHMARK(scrolling_with_history)->Unit(benchmark::kMillisecond);
BENCHMARK(full_screen_application)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
