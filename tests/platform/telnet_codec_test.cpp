/*
 * Drives the telnet codec from the far end of the line: raw bytes go in as if a peer had sent
 * them, and the tests compare the events that come out and the bytes the codec sends back. The
 * same harness covers terminal sessions and serial port sessions, where option 44 carries port
 * commands and notifications. Further tables check, without a codec, the list of port commands
 * built from the modem settings and the parsing of host and port text.
 */
#include "platform/posix/lines/network_line.hpp"
#include "platform/posix/lines/rfc2217.hpp"
#include "platform/posix/lines/telnet_codec.hpp"
#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelmo::platform::posix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Session = TelnetCodec::Session;

// IAC introduces each telnet command, so a data byte of 255 has to travel doubled. The underscore
// in do_ is there because do is a keyword.
constexpr std::uint8_t iac = 255, will = 251, wont = 252, do_ = 253, dont = 254, sb = 250, se = 240;

Bytes bytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// A codec with what it sends collected and what it decodes kept as events.
struct Peer {
    explicit Peer(Session session)
        : codec(session, [this](std::span<const std::uint8_t> b) {
              // The callback holds this object's address, so a Peer must stay where it was built;
              // a copy's codec would still write into the first one. The sent bytes are declared
              // before the codec so that they exist by the time it is constructed.
              sent.insert(sent.end(), b.begin(), b.end());
          }) {}

    std::vector<SerialEvent> receive(const Bytes& raw) {
        // One slot more than there are bytes, so an empty read still passes a non-empty buffer;
        // the count that decode returns then trims the unused slots.
        std::vector<SerialEvent> events(raw.size() + 1);
        events.resize(codec.decode(raw, events));
        return events;
    }
    Bytes data(const Bytes& raw) {
        Bytes out;
        for (const auto& e : receive(raw))
            out.push_back(e.data);
        return out;
    }
    // Empties the buffer as it returns it, so the next call shows only what was sent since.
    Bytes take_sent() { return std::exchange(sent, {}); }

    Bytes sent;
    TelnetCodec codec;
};

struct DataCase {
    const char* what;
    Bytes negotiation; // sent by the peer first
    Bytes raw;
    Bytes data;
};

class TelnetData : public ::testing::TestWithParam<DataCase> {};

TEST_P(TelnetData, ReachesTheTerminalAsSent) {
    Peer peer(Session::terminal);
    // Goes through the same codec as the data, since the state it leaves, such as binary mode,
    // decides how the data is read.
    peer.receive(GetParam().negotiation);
    EXPECT_EQ(peer.data(GetParam().raw), GetParam().data);
}

// CR NUL is telnet's way to write a bare CR, so the NUL is dropped until the peer has announced
// binary mode with WILL 0, after which both bytes are data. In the unterminated case everything
// after the IAC SB is held back, including 'b', because no IAC SE has closed it.
const DataCase data_cases[] = {
    {"plain bytes",                                                   {},             bytes("ab\r\n"),            bytes("ab\r\n") },
    {"a doubled IAC is one 0xFF",                                     {},             {'a', iac, iac, 'b'},       {'a', 0xFF, 'b'}},
    {"CR NUL outside binary mode is CR",                              {},             {'\r', 0, 'x'},             {'\r', 'x'}     },
    {"CR NUL in binary mode is both",                                 {iac, will, 0}, {'\r', 0, 'x'},             {'\r', 0, 'x'}  },
    {"a command inside data is not data",                             {},             {'a', iac, 241, 'b'},       {'a', 'b'}      },
    {"a negotiation inside data is not",                              {},             {'a', iac, do_, 99, 'b'},   {'a', 'b'}      },
    {"an unterminated subnegotiation",                                {},             {'a', iac, sb, 24, 1, 'b'}, {'a'}           },
    {"a compression the peer starts unasked leaves the data as sent",
     {},
     {iac, sb, 86, iac, se, 'x', 0x78, 0x9C, 'y'},
     {'x', 0x78, 0x9C, 'y'}                                                                                                       },
};

INSTANTIATE_TEST_SUITE_P(Cases, TelnetData, ::testing::ValuesIn(data_cases),
                         nelmo::testing::CaseName{});

TEST(TelnetData, AnIacCutOffAtTheEndOfAReadIsDoneInTheNext) {
    Peer peer(Session::terminal);
    EXPECT_EQ(peer.data({'a', iac}), Bytes{'a'});
    // The first IAC here completes the one held over from the read before, giving a single 0xFF.
    // Decoding each read afresh would take IAC 'b' as a command and lose the byte.
    EXPECT_EQ(peer.data({iac, 'b'}), (Bytes{0xFF, 'b'}));
}

// What the telnet fuzzer found: compressed data that a peer's unasked compression start made
// libtelnet inflate, three bytes read giving over a hundred events.
TEST(TelnetData, NoReadGivesMoreEventsThanItHasBytes) {
    const Bytes raw{0x31, 0x06, 0xff, 0xfa, 0xfe, 0xff, 0x0a, 0x08, 0xff, 0xfa, 0x18,
                    0x06, 0x31, 0x06, 0xff, 0xfa, 0xfe, 0xff, 0x0a, 0xff, 0xfa, 0x56,
                    0x18, 0xff, 0xfd, 0x18, 0x19, 0x0a, 0xff, 0xfa, 0xff, 0xff, 0xff,
                    0xff, 0x41, 0xff, 0xfa, 0x46, 0x18, 0x06, 0x31, 0x06, 0xff, 0xfa,
                    0xfe, 0xff, 0x0a, 0x08, 0xff, 0xfa, 0x18, 0x06, 0x31, 0x06, 0xff,
                    0xfa, 0xfe, 0xff, 0x0a, 0xff, 0xfa, 0x56, 0x18, 0xff, 0xfd, 0x18};
    for (const auto session : {Session::terminal, Session::serial_port}) {
        Peer peer(session);
        peer.codec.start();
        // Reads of three bytes split commands and subnegotiations at many points, so state has to
        // carry over from one read to the next.
        for (std::size_t at = 0; at < raw.size(); at += 3) {
            const Bytes chunk(raw.begin() + static_cast<long>(at),
                              raw.begin() + static_cast<long>(std::min(raw.size(), at + 3)));
            // Far larger than the three-byte read needs, so that too many events show up in the
            // returned count instead of being cut off by the buffer.
            std::vector<SerialEvent> events(200);
            EXPECT_LE(peer.codec.decode(chunk, events), chunk.size()) << "read at " << at;
        }
    }
}

TEST(TelnetData, AMegabyteSubnegotiationIsDroppedAndDataGoesOnAfterIt) {
    Peer peer(Session::terminal);
    Bytes raw{iac, sb, 24};
    // The resize counts the three opening bytes, so the unterminated part is exactly 1048576
    // bytes, or 256 reads of 4096. The closing IAC SE and "ok" then arrive in a read of their own,
    // and the codec must still know it is inside the subnegotiation.
    raw.resize(1 << 20, 'x');
    raw.insert(raw.end(), {iac, se, 'o', 'k'});
    std::size_t data = 0;
    for (std::size_t at = 0; at < raw.size(); at += 4096) {
        const Bytes chunk(raw.begin() + static_cast<long>(at),
                          raw.begin() + static_cast<long>(std::min(raw.size(), at + 4096)));
        data += peer.receive(chunk).size();
    }
    // Only 'o' and 'k' may come through; a single leaked 'x' would raise the count.
    EXPECT_EQ(data, 2u);
}

struct NegotiationCase {
    const char* what;
    Session session;
    Bytes offer;
    Bytes answer;
};

class TelnetNegotiation : public ::testing::TestWithParam<NegotiationCase> {};

TEST_P(TelnetNegotiation, AnswersThePeer) {
    Peer peer(GetParam().session);
    peer.receive(GetParam().offer);
    // The codec is not started here, so everything collected is a reply to the offer, and an extra
    // byte fails the case as surely as a missing one.
    EXPECT_EQ(peer.take_sent(), GetParam().answer);
}

// The window size goes out as two 16-bit numbers, high byte first: 0, 80 for the columns and 0, 24
// for the rows, straight after the agreement. Echo depends on direction: the server may echo (WILL
// 1 gets DO) but the terminal will not (DO 1 gets WONT). A repeated DO must stay unanswered,
// because two ends that acknowledge each other's acknowledgements would never stop.
const NegotiationCase negotiation_cases[] = {
    {"an unknown DO is refused",          Session::terminal,    {iac, do_, 99},  {iac, wont, 99}},
    {"an unknown WILL is refused",        Session::terminal,    {iac, will, 98}, {iac, dont, 98}},
    {"the server's echo is taken",        Session::terminal,    {iac, will, 1},  {iac, do_, 1}  },
    {"the terminal does not echo",        Session::terminal,    {iac, do_, 1},   {iac, wont, 1} },
    {"the window size is told",
     Session::terminal,
     {iac, do_, 31},
     {iac, will, 31, iac, sb, 31, 0, 80, 0, 24, iac, se}                                        },
    {"the terminal type is VT102",
     Session::terminal,
     {iac, sb, 24, 1, iac, se},
     {iac, sb, 24, 0, 'V', 'T', '1', '0', '2', iac, se}                                         },
    {"a port session has no echo",        Session::serial_port, {iac, will, 1},  {iac, dont, 1} },
    {"a port session has no window size", Session::serial_port, {iac, do_, 31},  {iac, wont, 31}},
    {"a repeated DO is answered once",
     Session::terminal,
     {iac, do_, 3, iac, do_, 3},
     {iac, will, 3}                                                                             },
};

INSTANTIATE_TEST_SUITE_P(Cases, TelnetNegotiation, ::testing::ValuesIn(negotiation_cases),
                         nelmo::testing::CaseName{});

TEST(TelnetSend, IacIsDoubledAndCrIsFollowedByNulUntilBinaryIsAgreed) {
    Peer peer(Session::terminal);
    peer.codec.send(0xFF);
    peer.codec.send('\r');
    // Outside binary mode a bare CR is followed by NUL, so that the peer does not wait for a line
    // feed.
    EXPECT_EQ(peer.take_sent(), (Bytes{iac, iac, '\r', 0}));
    peer.codec.start();
    // Drops whatever the start itself sent, which is not under test.
    peer.take_sent();
    // DO 0 permits binary in the codec's sending direction; WILL 0, used in the data cases, covers
    // the other one.
    peer.receive({iac, do_, 0});
    peer.codec.send('\r');
    peer.codec.send(0xFF);
    // The NUL is gone but IAC is still doubled, as binary mode does not lift that rule. Nothing
    // was drained after the DO 0, so the exact match also shows that it drew no reply.
    EXPECT_EQ(peer.take_sent(), (Bytes{'\r', iac, iac}));
}

TEST(ComPort, NotificationsGiveModemLinesAndLineErrors) {
    Peer peer(Session::serial_port);
    int agreed = 0;
    peer.codec.on_com_port([&] { ++agreed; });
    peer.codec.start();
    peer.receive({iac, do_, 44});
    EXPECT_EQ(agreed, 1);
    // Agreeing on the option tells nothing about the modem lines; the state stays unset until a
    // notification brings one.
    EXPECT_FALSE(peer.codec.modem_state());
    peer.receive({iac, sb, 44, 107, 0xB0, iac, se});
    EXPECT_EQ(peer.codec.modem_state(), 0xB0);
    // A line status is tied to the data after it: 0x04 arrives before 'P' and is reported on the
    // event for 'P', while 'Q' is ordinary data again. The closing 0x10 has no byte after it and
    // comes out as an event of its own with data 0, which makes three events from two data bytes.
    const auto events =
        peer.receive({iac, sb, 44, 106, 0x04, iac, se, 'P', 'Q', iac, sb, 44, 106, 0x10, iac, se});
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].cause, SerialEvent::Cause::line_status);
    EXPECT_EQ(events[0].data, 'P');
    EXPECT_EQ(events[0].line_status, 0x04);
    EXPECT_EQ(events[1].cause, SerialEvent::Cause::received_data);
    EXPECT_EQ(events[2].data, 0x00);
    EXPECT_EQ(events[2].line_status, 0x10);
}

TEST(ComPort, CommandsWaitForTheOptionAndEscapeIac) {
    Peer peer(Session::serial_port);
    // The 0xFF is there to force escaping: the four value bytes must go out as five.
    const std::uint8_t value[] = {0, 0, 0xFF, 0};
    peer.codec.send_com_port(1, value);
    EXPECT_TRUE(peer.take_sent().empty());
    peer.receive({iac, do_, 44});
    // Removes the answer to DO 44, leaving only the command to compare.
    peer.take_sent();
    peer.codec.send_com_port(1, value);
    EXPECT_EQ(peer.take_sent(), (Bytes{iac, sb, 44, 1, 0, 0, iac, iac, 0, iac, se}));
}

TEST(ComPort, PortSettingsFollowTheLineParameters) {
    // The two rates differ on purpose. The port is set to the second one, 115200, which is
    // 0x0001C200 and goes out high byte first; the 300 of the line settings does not appear in the
    // commands.
    const auto commands = rfc2217::port_settings(LineSettings{300, 7, Parity::even, 2}, 115200,
                                                 FlowControl::none, OutputLines{});
    using rfc2217::Command;
    const std::vector<rfc2217::PortCommand> expected{
        {Command::set_baudrate,        {0x00, 0x01, 0xC2, 0x00}},
        {Command::set_datasize,        {7}                     },
        {Command::set_parity,          {3}                     },
        {Command::set_stopsize,        {2}                     },
        {Command::set_control,         {1}                     },
        {Command::set_control,         {8}                     },
        {Command::set_control,         {11}                    },
        {Command::set_linestate_mask,  {0x1E}                  },
        {Command::set_modemstate_mask, {0xFF}                  },
    };
    // Compares the order as well as the values.
    EXPECT_EQ(commands, expected);
}

// The SET-CONTROL values of flow control, DTR and RTS, in the order they go out.
struct ControlCase {
    const char* what;
    FlowControl flow;
    OutputLines lines;
    std::vector<std::uint8_t> controls;
};

class PortControls : public ::testing::TestWithParam<ControlCase> {};

TEST_P(PortControls, FollowTheModemSettings) {
    const auto& c = GetParam();
    std::vector<std::uint8_t> controls;
    for (const auto& command :
         rfc2217::port_settings(LineSettings{9600, 8, Parity::none, 1}, 9600, c.flow, c.lines)) {
        // Flow control, DTR and RTS share this one command and differ only in the value, so the
        // values are gathered in sending order and the other settings skipped.
        if (command.command == rfc2217::Command::set_control) {
            controls.insert(controls.end(), command.value.begin(), command.value.end());
        }
    }
    EXPECT_EQ(controls, c.controls);
}

// The first value is the flow control (1 none, 3 RTS/CTS), the second DTR (8 on, 9 off) and the
// third RTS (11 on, 12 off). Lines that are on are sent too, so the port does not keep an earlier
// state.
const ControlCase control_cases[] = {
    {"defaults",     FlowControl::none,    {true, true},   {1, 8, 11}},
    {"DTR off",      FlowControl::none,    {false, true},  {1, 9, 11}},
    {"RTS off",      FlowControl::none,    {true, false},  {1, 8, 12}},
    {"both off",     FlowControl::none,    {false, false}, {1, 9, 12}},
    {"RTS/CTS flow", FlowControl::rts_cts, {true, true},   {3, 8, 11}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PortControls, ::testing::ValuesIn(control_cases),
                         nelmo::testing::CaseName{});

struct AddressCase {
    const char* what;
    const char* text;
    // No value means the text must be refused.
    std::optional<NetworkAddress> address;
};

class NetworkAddresses : public ::testing::TestWithParam<AddressCase> {};

TEST_P(NetworkAddresses, Parse) {
    EXPECT_EQ(parse_network_address(GetParam().text), GetParam().address);
}

// Brackets are stripped from an IPv6 host, and without them the address is refused, since its last
// colon could belong to either part. The port stays text, so a service name passes, but a number
// must lie within 1 to 65535. The large ones catch a check made after narrowing: 99999 would wrap
// to 34463 in 16 bits, and 4294967297 to 1 in 32 bits.
const AddressCase address_cases[] = {
    {"a name",                "localhost:2000",     NetworkAddress{"localhost", "2000"}    },
    {"an IPv4 address",       "127.0.0.1:23",       NetworkAddress{"127.0.0.1", "23"}      },
    {"a bracketed IPv6",      "[::1]:2000",         NetworkAddress{"::1", "2000"}          },
    {"a service name",        "bbs.example:telnet", NetworkAddress{"bbs.example", "telnet"}},
    {"no port",               "localhost",          std::nullopt                           },
    {"an empty port",         "localhost:",         std::nullopt                           },
    {"no host",               ":23",                std::nullopt                           },
    {"IPv6 without brackets", "::1:2000",           std::nullopt                           },
    {"an unclosed bracket",   "[::1:2000",          std::nullopt                           },
    {"a port with a space",   "host:20 00",         std::nullopt                           },
    {"the highest port",      "host:65535",         NetworkAddress{"host", "65535"}        },
    {"port 0",                "host:0",             std::nullopt                           },
    {"one past the highest",  "host:65536",         std::nullopt                           },
    {"a port taken modulo",   "host:99999",         std::nullopt                           },
    {"a port of many digits", "host:4294967297",    std::nullopt                           },
};

INSTANTIATE_TEST_SUITE_P(Cases, NetworkAddresses, ::testing::ValuesIn(address_cases),
                         nelmo::testing::CaseName{});

} // namespace
} // namespace nelmo::platform::posix
