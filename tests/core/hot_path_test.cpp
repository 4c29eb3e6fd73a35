// The ring, the hand-off from the line, the dispatch, the runs, the video memory and the history
// allocate nothing per byte: global operator new is counted in this test binary.
#include "serial/receive_ring.hpp"
#include "serial/serial_port.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Atomic because the replaced operator new serves the whole binary, whichever thread calls it.
std::atomic<long> allocations{0};
} // namespace

// The standard array form forwards to this one, so array allocations are counted as well.
void* operator new(std::size_t size) {
    ++allocations;
    // malloc may return null for size 0, which would be mistaken for a lack of memory, so one byte
    // is asked for.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc{};
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace nelmo::core {

using terminal::dispatch_received;
using terminal::run_until_idle;
namespace {

// The history grows while it fills, a line at a time; once full it reuses its room, and the
// rounds that are counted wrap it again.
TEST(HotPath, ReceivingDispatchingAndDisplayingAllocateNothing) {
    testing::TestTerminal term;
    term.platform.history().set_limit(50);
    const std::string text =
        "The quick brown fox\r\njumps over the lazy dog\r\n\033[24H\n\n\033[2J\033[H\t\a";
    const auto rounds = [&](int count) {
        for (int round = 0; round < count; ++round) {
            for (const char c : text) {
                serial::serial_interrupt(
                    term.t, platform::SerialEvent{platform::SerialEvent::Cause::received_data,
                                                  static_cast<std::uint8_t>(c), 0});
            }
            while (const auto byte = serial::ring_take(term.t))
                dispatch_received(term.t, *byte);
            term.t.video.scroll_up(platform::Window{0, 0, 23, 79}, 1, 0x07);
        }
    };
    rounds(50);
    ASSERT_EQ(term.platform.history().size(), 50u) << "filled before the rounds are counted";
    const long before = allocations.load();
    rounds(200);
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_EQ(term.platform.history().size(), 50u);
}

TEST(HotPath, BulkDeliveryRunsAndWholeRowScrollsAllocateNothing) {
    testing::TestTerminal term;
    term.platform.com1.holds_back = true;
    std::string stream;
    for (int round = 0; round < 200; ++round) {
        stream += "a line of text that is drawn as one run, then scrolls\r\n";
        stream += "\033[1;7mrendered\033[m \033[2;20r\033[20;1H\n\033[r\t\a\033(0lqqk\033(B";
    }
    // Injected before the count is read: queueing the stream may allocate, and just the terminal's
    // own work is to be measured.
    term.platform.com1.inject(stream);
    const long before = allocations.load();
    run_until_idle(term.t);
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_TRUE(serial::ring_empty(term.t));
}

} // namespace
} // namespace nelmo::core
