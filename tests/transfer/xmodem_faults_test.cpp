// Both directions against scripted hosts behind noisy links: every run ends with the exact file,
// or with "XMODEM Cancelled" and what was written so far; never with a wrong file as a success.
#include "tests/transfer/xmodem_fixture.hpp"
#include "transfer/xmodem_receive.hpp"
#include "transfer/xmodem_transmit.hpp"

#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

namespace nelmo::transfer {
namespace {

using testing::Bytes;
using testing::Fault;
using testing::LinkFault;

// The exact file, or either that or a cancel.
enum class Expect : std::uint8_t { file, either };

// The faulty byte goes the way of the blocks, or of the replies.
enum class Side : std::uint8_t { data, reply };

struct FaultCase {
    const char* what;
    bool crc;
    Side side;
    std::size_t index; // of the byte that way, from 0
    Fault fault;
    Expect expect;
};

constexpr std::size_t file_size = 5 * 128 + 40;

// On the data side the second block starts at byte 133 in CRC mode, 132 in checksum mode.
constexpr std::size_t in_block_2 = 133 + 60;

const std::vector<FaultCase> fault_cases = {
    {"dropped data byte",        true,  Side::data,  in_block_2, Fault::drop,      Expect::file  },
    {"corrupted data byte",      true,  Side::data,  in_block_2, Fault::corrupt,   Expect::file  },
    {"duplicated data byte",     true,  Side::data,  in_block_2, Fault::duplicate, Expect::file  },
    {"delayed data byte",        true,  Side::data,  in_block_2, Fault::delay,     Expect::file  },
    {"dropped SOH",              true,  Side::data,  133,        Fault::drop,      Expect::file  },
    {"corrupted block number",   true,  Side::data,  134,        Fault::corrupt,   Expect::file  },
    {"corrupted CRC byte",       true,  Side::data,  265,        Fault::corrupt,   Expect::file  },
    {"CAN at a block start",     true,  Side::data,  266,        Fault::cancel,    Expect::either},
    {"dropped checksum",         false, Side::data,  263,        Fault::drop,      Expect::file  },
    {"corrupted data, checksum", false, Side::data,  in_block_2, Fault::corrupt,   Expect::file  },
    {"delayed SOH",              false, Side::data,  132,        Fault::delay,     Expect::file  },
    {"lost first request",       true,  Side::reply, 0,          Fault::drop,      Expect::file  },
    {"lost ACK",                 true,  Side::reply, 2,          Fault::drop,      Expect::file  },
    {"corrupted ACK",            false, Side::reply, 2,          Fault::corrupt,   Expect::file  },
    {"duplicated ACK",           true,  Side::reply, 2,          Fault::duplicate, Expect::either},
    {"delayed ACK",              true,  Side::reply, 2,          Fault::delay,     Expect::file  },
};

bool cancelled(const testing::XmodemTerminal& run) {
    return run.shows("XMODEM Cancelled");
}

class XmodemReceiveFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(XmodemReceiveFaults, EndWithTheExactFileOrCancelled) {
    const auto& c = GetParam();
    testing::XmodemTerminal run;
    run.create_receive_file();
    testing::HostSender host(run.term, testing::sample_file(file_size));
    (c.side == Side::data ? host.to_terminal : host.from_terminal).faults = {
        {c.index, c.fault}
    };
    xmodem_receive(run.term.t, c.crc ? 'c' : 'x');
    if (c.expect == Expect::file) {
        ASSERT_FALSE(cancelled(run)) << run.screen();
    }
    const Bytes file = run.received_file();
    if (!cancelled(run)) {
        EXPECT_EQ(file, host.padded());
    } else {
        EXPECT_EQ(file, testing::prefix(host.padded(), file.size()));
    }
    EXPECT_EQ(run.term.platform.disk.open_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, XmodemReceiveFaults, ::testing::ValuesIn(fault_cases),
                         testing::CaseName{});

// The same faults when the terminal sends: its blocks meet them, or the host's replies.
class XmodemTransmitFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(XmodemTransmitFaults, EndWithTheExactFileOrCancelled) {
    const auto& c = GetParam();
    testing::XmodemTerminal run;
    const Bytes file = testing::sample_file(file_size);
    run.open_send_file(file);
    testing::HostReceiver host(run.term, c.crc);
    (c.side == Side::data ? host.from_terminal : host.to_terminal).faults = {
        {c.index, c.fault}
    };
    host.start();
    xmodem_transmit(run.term.t);
    if (c.expect == Expect::file) {
        ASSERT_FALSE(cancelled(run)) << run.screen();
    }
    if (!cancelled(run)) {
        Bytes padded = file;
        padded.resize(6 * 128, 0x00);
        EXPECT_EQ(host.file, padded);
        EXPECT_TRUE(host.finished);
    }
    EXPECT_EQ(run.term.platform.disk.open_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, XmodemTransmitFaults, ::testing::ValuesIn(fault_cases),
                         testing::CaseName{});

enum class Direction : std::uint8_t { receive, transmit };

struct NoiseCase {
    const char* what;
    Direction direction;
    double rate;
};

// One transfer through links that meet random faults of every kind both ways.
struct NoisyTransfer {
    bool cancelled;
    Bytes kept;     // the terminal's receive file, or what the host received
    Bytes expected; // the whole file as the receiving side keeps it
};

NoisyTransfer noisy_transfer(const NoiseCase& c, std::uint32_t seed) {
    testing::XmodemTerminal run;
    const Bytes file = testing::sample_file(file_size);
    const auto add_noise = [&](testing::ScriptedHost& host) {
        host.to_terminal.random_rate = c.rate;
        host.to_terminal.seed = seed;
        host.from_terminal.random_rate = c.rate;
        host.from_terminal.seed = seed + 1000;
    };
    if (c.direction == Direction::receive) {
        run.create_receive_file();
        testing::HostSender host(run.term, file);
        add_noise(host);
        xmodem_receive(run.term.t, 'c');
        return {cancelled(run), run.received_file(), host.padded()};
    }
    run.open_send_file(file);
    testing::HostReceiver host(run.term, true);
    add_noise(host);
    host.start();
    xmodem_transmit(run.term.t);
    Bytes padded = file;
    padded.resize(6 * 128, 0x00);
    return {cancelled(run), host.file, padded};
}

class XmodemNoise : public ::testing::TestWithParam<NoiseCase> {};

// Twenty seeds each, in CRC mode: a success is always the exact file, a cancel keeps whole blocks
// in order. (The 8-bit sum of checksum mode lets about one damaged block in 256 through, so that
// mode has no such guarantee under random noise; the single faults above cover it.)
TEST_P(XmodemNoise, NeverKeepsAWrongFileAsASuccess) {
    const auto& c = GetParam();
    int successes = 0;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        const auto result = noisy_transfer(c, seed);
        if (result.cancelled) {
            EXPECT_EQ(result.kept, testing::prefix(result.expected, result.kept.size()))
                << "seed " << seed;
        } else {
            EXPECT_EQ(result.kept, result.expected) << "seed " << seed;
            ++successes;
        }
    }
    EXPECT_GT(successes, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, XmodemNoise,
                         ::testing::ValuesIn(std::vector<NoiseCase>{
                             {"receive CRC at 0.5 percent",  Direction::receive,  0.005},
                             {"receive CRC at 1 percent",    Direction::receive,  0.01 },
                             {"transmit CRC at 0.5 percent", Direction::transmit, 0.005},
                             {"transmit CRC at 1 percent",   Direction::transmit, 0.01 },
}),
                         testing::CaseName{});

} // namespace
} // namespace nelmo::transfer
