/*
 * Checks the path of received bytes from the serial line through the interrupt handler into the
 * ring and out to the reader. Storing may drop or mark a byte and sends XOFF when the ring has
 * filled to a threshold; taking sends XON once it has drained far enough, and also fetches bytes
 * still waiting in the line. Some tests call the interrupt directly for each byte, others inject
 * text into the line and let delivery move it in bulk, and both ways must store the same bytes and
 * send the same flow control.
 */
#include "serial/flow_control.hpp"
#include "serial/receive_ring.hpp"
#include "serial/serial_port.hpp"
#include "tests/support/test_terminal.hpp"

#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace nelmo::serial {
namespace {

using platform::SerialEvent;
using Cause = SerialEvent::Cause;

SerialEvent data(Byte byte) {
    return SerialEvent{Cause::received_data, byte, 0};
}
// A line status event still carries the byte that arrived with the condition.
SerialEvent with_status(Byte byte, Byte status) {
    return SerialEvent{Cause::line_status, byte, status};
}

// Taking is not passive: it can send XON and bring in more bytes from the line, so some tests call
// this for its effect on flow control alone.
std::vector<Byte> drain(core::Terminal& t) {
    std::vector<Byte> bytes;
    while (const auto b = ring_take(t))
        bytes.push_back(*b);
    return bytes;
}

struct StoreCase {
    const char* what;
    Byte mark_receive_errors;
    Byte pass_nul_del;
    SerialEvent event;
    // What the reader gets; empty when the byte is dropped.
    std::vector<Byte> stored;
};

class RingStore : public ::testing::TestWithParam<StoreCase> {};

TEST_P(RingStore, StoresDropsOrMarks) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.settings.mark_receive_errors = c.mark_receive_errors;
    term.t.port.pass_nul_del = c.pass_nul_del;
    serial_interrupt(term.t, c.event);
    EXPECT_EQ(drain(term.t), c.stored) << c.what;
}

// Status bits 0x02, 0x04 and 0x08 are overrun, parity and framing errors, 0x10 is a break. With
// marking on, an error stores 0xB1 in place of the byte, and this comes before the dropping of NUL
// and DEL: a NUL with a framing error is still marked.
const StoreCase ring_store_cases[] = {
    {"letter",                             0, 0,                    data('A'),                                 {'A'}},
    {"NUL dropped",                        0, 0,                    data(0x00),                                {}},
    {"DEL dropped",                        0, 0,                    data(0x7F),                                {}},
    {"NUL passed",                         0, 1,                    data(0x00),                                {0x00}},
    {"DEL passed",                         0, 1,                    data(0x7F),                                {0x7F}},
    {"framing error marked",               1, 0,                    with_status('A',                           0x08),{0xB1}},
    {"parity error marked",                                    1,                 0, with_status('A',                         0x04),{0xB1}},
    {"overrun marked",                              1,                               0,                                    with_status('A',                                               0x02),       {0xB1}},
    {"NUL with framing error marked",                               1,                          0,                                              with_status(0x00,           0x08),{0xB1}},
    {"error unmarked when switched off",                    0,                0,with_status('A',                0x08),          {'A'}},
    {"break alone marks nothing",                                   1,      0,                                     with_status('A',                                                          0x10),{'A'}},
    {"NUL with break alone still dropped", 1,0,with_status(0x00,0x10),{}},
    {"plain data never marked", 1, 0,                         data('A'),                                                                                      {'A'}},
};

INSTANTIATE_TEST_SUITE_P(Cases, RingStore, ::testing::ValuesIn(ring_store_cases),
                         nelmo::testing::CaseName{});

TEST(Ring, LineStatusIsKept) {
    testing::TestTerminal term;
    // 0x0C combines a parity and a framing error.
    serial_interrupt(term.t, with_status('A', 0x0C));
    EXPECT_EQ(term.t.port.last_line_status, 0x0C);
}

TEST(Ring, TransmitterInterruptOnlySetsReady) {
    testing::TestTerminal term;
    term.t.port.tx_ready = 0;
    // The byte in this event is not received data and must not reach the ring.
    serial_interrupt(term.t, SerialEvent{Cause::transmitter_empty, 'Z', 0});
    EXPECT_EQ(term.t.port.tx_ready, 1);
    EXPECT_TRUE(ring_empty(term.t));
}

TEST(Ring, Holds255BytesThe255thAsMarkerAndDropsTheRest) {
    testing::TestTerminal term;
    term.t.settings.auto_xon_xoff = 0;
    // Of 300 bytes, 254 are stored as they are, the 255th becomes the marker and the other 45 are
    // lost. A count of 256 would wrap the index distance to 0, which means empty.
    for (int i = 0; i < 300; ++i)
        serial_interrupt(term.t, data('a'));
    EXPECT_EQ(term.t.ring.ring_count, 255);
    const auto bytes = drain(term.t);
    ASSERT_EQ(bytes.size(), 255u);
    EXPECT_EQ(bytes[253], 'a');
    EXPECT_EQ(bytes[254], 0xB1);
}

TEST(Ring, EachRoomMadeDuringOverflowStoresAnotherMarker) {
    testing::TestTerminal term;
    term.t.settings.auto_xon_xoff = 0;
    for (int i = 0; i < 260; ++i)
        serial_interrupt(term.t, data('a'));
    // One free slot is again the 255th, so the 'b' that fills it is stored as a marker too.
    ASSERT_TRUE(ring_take(term.t));
    serial_interrupt(term.t, data('b'));
    EXPECT_EQ(term.t.ring.ring_count, 255);
    const auto bytes = drain(term.t);
    EXPECT_EQ(bytes.back(), 0xB1);
}

TEST(Ring, CountAlwaysEqualsIndexDistance) {
    testing::TestTerminal term;
    term.t.settings.auto_xon_xoff = 0;
    // A fixed seed, so a failure can be repeated.
    std::mt19937 random(7);
    for (int step = 0; step < 20000; ++step) {
        // Two stores for each take on average, so the ring runs full and stays near it while both
        // indices wrap many times.
        if (random() % 3 != 0) {
            serial_interrupt(term.t, data(static_cast<Byte>(random() % 256)));
        } else {
            ring_take(term.t);
        }
        const auto& ring = term.t.ring;
        // The mask keeps the distance right after the write index has wrapped: write 3 and read
        // 250 give -247, which masked is 9.
        ASSERT_EQ(ring.ring_count, (ring.ring_write_index - ring.ring_read_index) & 0xFF);
        ASSERT_LE(ring.ring_write_index, 255);
        ASSERT_LE(ring.ring_read_index, 255);
        ASSERT_EQ(ring.ring_count == 0, ring_empty(term.t));
    }
}

TEST(Ring, ResetEmptiesThePendingBytes) {
    testing::TestTerminal term;
    for (int i = 0; i < 40; ++i)
        serial_interrupt(term.t, data('a'));
    ring_reset(term.t);
    EXPECT_EQ(term.t.ring.ring_count, 0);
    EXPECT_FALSE(ring_take(term.t));
}

TEST(Ring, ResetWithAnOutstandingXoffReleasesTheHost) {
    testing::TestTerminal term;
    // Just enough bytes for one XOFF.
    for (int i = 0; i < xoff_threshold; ++i)
        serial_interrupt(term.t, data('a'));
    ASSERT_EQ(term.sent(), "\023");
    // Emptying the ring this way skips the fall through the lower threshold that normally sends
    // XON, so the reset has to send it or the host would stay stopped.
    ring_reset(term.t);
    EXPECT_EQ(term.t.ring.xoff_sent, 0);
    EXPECT_EQ(term.sent(), "\023\021");
}

TEST(FlowControl, OneXoffAtExactly230AndOneXonAtExactly26) {
    testing::TestTerminal term;
    for (int i = 0; i < 229; ++i)
        serial_interrupt(term.t, data('a'));
    EXPECT_EQ(term.sent(), "");
    serial_interrupt(term.t, data('a'));
    EXPECT_EQ(term.sent(), "\023");
    // The ring climbs on to 250 while the host has not stopped yet.
    for (int i = 0; i < 20; ++i)
        serial_interrupt(term.t, data('a'));
    EXPECT_EQ(term.sent(), "\023") << "one XOFF per climb";
    // Stops one byte above the lower threshold, so the next take is the one that must send XON.
    while (term.t.ring.ring_count > 27)
        ring_take(term.t);
    EXPECT_EQ(term.sent(), "\023");
    ring_take(term.t);
    EXPECT_EQ(term.t.ring.ring_count, 26);
    EXPECT_EQ(term.sent(), "\023\021");
    drain(term.t);
    EXPECT_EQ(term.sent(), "\023\021") << "one XON per fall";
}

TEST(FlowControl, NoXoffWithoutAutomaticXonXoff) {
    testing::TestTerminal term;
    term.t.settings.auto_xon_xoff = 0;
    for (int i = 0; i < 250; ++i)
        serial_interrupt(term.t, data('a'));
    EXPECT_EQ(term.sent(), "");
}

TEST(FlowControl, XonDroppedButXoffClearedWhenSwitchedOffMeanwhile) {
    testing::TestTerminal term;
    for (int i = 0; i < 230; ++i)
        serial_interrupt(term.t, data('a'));
    // Switched off while an XOFF is outstanding: no XON goes out any more, but the flag must still
    // be cleared so that it does not stay set for good.
    term.t.settings.auto_xon_xoff = 0;
    drain(term.t);
    EXPECT_EQ(term.sent(), "\023");
    EXPECT_EQ(term.t.ring.xoff_sent, 0);
}

TEST(Delivery, AFullRingLeavesBytesInTheLineAndLosesNone) {
    testing::TestTerminal term;
    term.t.settings.auto_xon_xoff = 0;
    std::string flood;
    // A repeating alphabet, so a lost, doubled or swapped byte shows in the comparison.
    for (int i = 0; i < 1000; ++i)
        flood += static_cast<char>('a' + i % 26);
    term.platform.com1.inject(flood);
    deliver_serial_interrupts(term.t);
    // Delivery stops one short of the 255th place, where a byte would turn into the marker. The
    // other 746 wait in the line until taking makes room.
    EXPECT_EQ(term.t.ring.ring_count, 254);
    std::string taken;
    while (const auto b = ring_take(term.t))
        taken += static_cast<char>(*b);
    EXPECT_EQ(taken, flood);
}

TEST(Delivery, ALineThatHoldsBackNeverMeetsTheXoff) {
    testing::TestTerminal term;
    // Such a line can keep its bytes back itself, so delivery stays below the XOFF threshold and
    // the host is never told to stop.
    term.platform.com1.holds_back = true;
    term.platform.com1.inject(std::string(600, 'x'));
    deliver_serial_interrupts(term.t);
    EXPECT_LT(term.t.ring.ring_count, xoff_threshold);
    std::size_t taken = 0;
    while (ring_take(term.t))
        ++taken;
    EXPECT_EQ(taken, 600u);
    EXPECT_EQ(term.sent(), "");
}

TEST(Delivery, ADeviceLineGetsXoffWhenTheReaderLagsAndXonWhenItCatchesUp) {
    testing::TestTerminal term;
    term.platform.com1.inject(std::string(400, 'x'));
    deliver_serial_interrupts(term.t);
    // 400 bytes are more than the 230 that trigger XOFF, which goes out once.
    EXPECT_EQ(term.sent(), "\023");
    std::size_t taken = 0;
    while (ring_take(term.t))
        ++taken;
    EXPECT_EQ(taken, 400u);
    EXPECT_EQ(term.sent(), "\023\021");
}

// What the line hands over in bulk is stored as the interrupt stores each byte.
struct BulkCase {
    const char* what;
    Byte pass_nul_del;
    bool holds_back;
    std::string flood;
    std::string taken;
    // Flow control characters the host must have received by the end.
    std::string sent;
};

class BulkDelivery : public ::testing::TestWithParam<BulkCase> {};

TEST_P(BulkDelivery, StoresAsTheInterruptWould) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.port.pass_nul_del = c.pass_nul_del;
    term.platform.com1.holds_back = c.holds_back;
    term.platform.com1.inject(c.flood);
    std::string taken;
    // Nothing is delivered beforehand: taking from an empty ring has to fetch from the line by
    // itself.
    while (const auto b = ring_take(term.t))
        taken += static_cast<char>(*b);
    EXPECT_EQ(taken, c.taken) << c.what;
    EXPECT_EQ(term.sent(), c.sent) << c.what;
}

std::string with_nul_and_del(int length) {
    std::string s;
    // Two of every five characters are NUL or DEL, so 1000 leave 600 letters after filtering.
    for (int i = 0; i < length; ++i)
        s += i % 5 == 0 ? '\0' : i % 5 == 1 ? '\x7f' : static_cast<char>('a' + i % 26);
    return s;
}

const std::string mixed = with_nul_and_del(1000);
// Computed from the string above, which must be defined first because these are initialised in
// order.
const std::string filtered = [] {
    std::string s = mixed;
    std::erase_if(s, [](char c) { return c == '\0' || c == '\x7f'; });
    return s;
}();
const std::string letters(1000, 'x');
// More than the XOFF threshold in number, yet none is stored, so no XOFF may follow.
const std::string nuls(700, '\0');
const std::string xoff_xon = "\023\021";

INSTANTIATE_TEST_SUITE_P(Cases, BulkDelivery,
                         ::testing::ValuesIn(std::vector<BulkCase>{
                             {"NUL and DEL dropped",       0, true,  mixed,   filtered, ""      },
                             {"NUL and DEL passed",        1, true,  mixed,   mixed,    ""      },
                             {"a device line flood",       0, false, letters, letters,  xoff_xon},
                             {"dropped bytes not counted", 0, false, mixed,   filtered, xoff_xon},
                             {"only NULs",                 0, false, nuls,    "",       ""      },
}),
                         nelmo::testing::CaseName{});

TEST(Delivery, ByteWithALineStatusKeepsItsPlaceAmongBulkBytes) {
    testing::TestTerminal term;
    term.t.settings.mark_receive_errors = 1;
    auto& line = term.platform.com1;
    line.inject("ab");
    // A byte with a status cannot go in bulk with its neighbours, but it must not overtake them or
    // fall behind.
    line.inject_with_status('X', 0x08);
    line.inject("cd");
    line.inject_with_status('Z', 0x10);
    line.inject("e");
    std::string taken;
    while (const auto b = ring_take(term.t))
        taken += static_cast<char>(*b);
    // The literal is split because a hex escape takes in all hex digits after it, and "cd" would
    // become part of it.
    EXPECT_EQ(taken, "ab\xb1"
                     "cdZe")
        << "the framing error marked, a break alone not";
}

TEST(Delivery, TakingSeveralAtOnceSendsXonWhenTheCountPassesTheThreshold) {
    testing::TestTerminal term;
    for (int i = 0; i < 240; ++i)
        serial_interrupt(term.t, data('a'));
    EXPECT_EQ(term.sent(), "\023");
    ring_skip(term.t, 200);
    EXPECT_EQ(term.t.ring.ring_count, 40);
    EXPECT_EQ(term.sent(), "\023") << "not yet down to 26";
    // Goes from 40 to 10 without ever standing at 26, so XON must depend on having passed the
    // threshold and not on meeting it exactly.
    ring_skip(term.t, 30);
    EXPECT_EQ(term.t.ring.ring_count, 10);
    EXPECT_EQ(term.sent(), "\023\021");
    EXPECT_EQ(term.t.ring.xoff_sent, 0);
    // More than the 10 bytes left: the skip ends at an empty ring instead of running past the
    // write index.
    ring_skip(term.t, 100);
    EXPECT_TRUE(ring_empty(term.t));
    EXPECT_EQ(term.sent(), "\023\021") << "one XON";
}

} // namespace
} // namespace nelmo::serial
