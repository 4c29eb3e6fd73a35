// The hand-off of a line of the real machine: received bytes in bulk up to the next event of
// another kind, no read of a drained descriptor until a poll says it is readable, bytes sent
// back to back written together, and the line handed to a file-transfer program and back.
#include "platform/posix/lines/posix_line.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace nelmo::platform::posix {
namespace {

// What a line of these tests needs of a line kind beside its descriptor.
class TestLine : public PosixLine {
  public:
    void initialise(std::uint8_t) override {}
    void set_break(bool) override {}
    bool holds_back_itself() const override { return true; }

  private:
    std::uint8_t modem_lines() override { return modem_connected; }
    void lost() override { close_fd(); }
};

// A line on the read end of a pipe whose input hook turns '!' into a byte with a framing error.
class PipeLine final : public TestLine {
  public:
    PipeLine() {
        std::array<int, 2> fds{};
        if (::pipe(fds.data()) != 0) return;
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
        fd_ = fds[0];
        writer_ = fds[1];
    }
    ~PipeLine() override {
        close_fd();
        if (writer_ >= 0) ::close(writer_);
    }
    void send(std::string_view bytes) {
        ASSERT_EQ(::write(writer_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

  private:
    std::size_t decode(std::span<const std::uint8_t> raw, std::span<SerialEvent> events) override {
        for (std::size_t i = 0; i < raw.size(); ++i) {
            events[i] = raw[i] == '!' ? SerialEvent{SerialEvent::Cause::line_status, 'x', 0x08}
                                      : SerialEvent{SerialEvent::Cause::received_data, raw[i], 0};
        }
        return raw.size();
    }
    int writer_ = -1;
};

std::string received(PosixLine& line, std::size_t most) {
    std::array<std::uint8_t, 64> bytes{};
    const std::size_t got = line.receive_bytes(std::span(bytes.data(), most));
    return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(got));
}

TEST(PosixLine, HandsOverBytesInBulkUpToAnEventOfAnotherKind) {
    PipeLine line;
    line.send("abcdef!gh");
    EXPECT_EQ(received(line, 4), "abcd") << "no more than asked";
    EXPECT_EQ(received(line, 64), "ef") << "up to the byte with a line status";
    EXPECT_EQ(received(line, 64), "") << "which only next_event gives";
    const auto event = line.next_event(true);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->cause, SerialEvent::Cause::line_status);
    EXPECT_EQ(event->line_status, 0x08);
    EXPECT_EQ(received(line, 64), "gh");
}

TEST(PosixLine, ADrainedLineIsReadAgainOnlyWhenAPollSaysSo) {
    PipeLine line;
    EXPECT_EQ(received(line, 64), "") << "nothing there: the read finds the pipe empty";
    line.send("late");
    EXPECT_EQ(received(line, 64), "") << "not read again before a poll";
    EXPECT_TRUE(line.wants_input());
    line.mark_ready();
    EXPECT_EQ(received(line, 64), "late");
    line.send("more");
    EXPECT_EQ(received(line, 64), "more") << "after bytes came, the next read is tried at once";
}

// A line on one end of a socket pair; the test is the peer at the other end.
class SocketLine final : public TestLine {
  public:
    SocketLine() {
        std::array<int, 2> fds{};
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds.data()) != 0) return;
        for (const int fd : fds)
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
        fd_ = fds[0];
        peer_ = fds[1];
    }
    ~SocketLine() override {
        close_fd();
        if (peer_ >= 0) ::close(peer_);
    }
    // What one read at the peer's end finds.
    std::string peer_reads() {
        std::array<char, 4096> bytes{};
        const ssize_t n = ::read(peer_, bytes.data(), bytes.size());
        return n > 0 ? std::string(bytes.data(), static_cast<std::size_t>(n)) : "";
    }
    void peer_hangs_up() {
        ::close(peer_);
        peer_ = -1;
    }
    void peer_sends(std::string_view bytes) {
        ASSERT_EQ(::write(peer_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // What the driver's output queue holds, for a line that stands for a serial device.
    std::optional<std::size_t> queued_in_driver;
    // As transmit_byte sends: the byte, then the transmitter's interrupt awaited.
    void send(std::uint8_t byte) {
        transmit(byte);
        const auto event = next_event(true);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->cause, SerialEvent::Cause::transmitter_empty);
    }

  private:
    std::optional<std::size_t> driver_queue() const override { return queued_in_driver; }
    Duration character_time() const override { return std::chrono::milliseconds(1); }
    int peer_ = -1;
};

TEST(PosixLine, WritesTheBytesSentBackToBackTogetherAtTheNextWait) {
    SocketLine line;
    const std::string block(133, 'b');
    for (const char c : block)
        line.send(static_cast<std::uint8_t>(c));
    EXPECT_EQ(line.peer_reads(), "") << "gathered, like a transmit buffer";
    line.flush_output();
    EXPECT_EQ(line.peer_reads(), block) << "in one piece";
}

// A serial device's bytes are not gathered: each is written at once, and the transmitter waits
// while the driver holds a UART FIFO's worth, so the host's XOFF stops the sending within a
// few characters.
TEST(PosixLine, ASerialDeviceKeepsAFifosWorthAheadOfTheLine) {
    SocketLine line;
    line.queued_in_driver = 0;
    line.send('a');
    EXPECT_EQ(line.peer_reads(), "a") << "written at once";
    line.queued_in_driver = 16;
    line.transmit('b');
    EXPECT_EQ(line.peer_reads(), "b");
    EXPECT_FALSE(line.next_event(true)) << "the transmitter waits while the driver is full";
    EXPECT_TRUE(line.next_service()) << "a wait looks again after a character's time";
    line.queued_in_driver = 15;
    const auto event = line.next_event(true);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->cause, SerialEvent::Cause::transmitter_empty);
    EXPECT_FALSE(line.next_service());
}

// The text upload looks at the line after every byte: the byte goes out and a drained line is
// read again, without waiting for a poll.
TEST(PosixLine, ServingNowWritesAndReadsAgainAtOnce) {
    SocketLine line;
    EXPECT_TRUE(received(line, 64).empty()) << "nothing there: the line is drained";
    line.peer_sends("\x13");
    EXPECT_TRUE(received(line, 64).empty()) << "a drained line waits for a poll";
    line.transmit('k');
    line.serve_now();
    EXPECT_EQ(line.peer_reads(), "k") << "the byte went out";
    const auto event = line.next_event(true);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->cause, SerialEvent::Cause::transmitter_empty);
    EXPECT_EQ(received(line, 64), "\x13") << "and the host's XOFF came in";
}

TEST(PosixLine, SendsWhatItGatheredWhenBytesArrive) {
    SocketLine line;
    line.send('k');
    line.peer_sends("echo");
    line.mark_ready();
    std::array<std::uint8_t, 16> bytes{};
    EXPECT_EQ(line.receive_bytes(bytes), 4u);
    EXPECT_EQ(line.peer_reads(), "k") << "a key typed during a flood goes with the next chunk";
}

// The XOFF decision waits for the transmitter: a peer that has gone must not hold it there for
// the transmitter's whole time-out. What is sent while the line is down waits for it.
TEST(PosixLine, ALineWhosePeerHasGoneHasNoTransmitterToWaitFor) {
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    SocketLine line;
    line.peer_hangs_up();
    line.transmit(0x13);
    EXPECT_FALSE(line.transmitter_empty()) << "the byte is not written yet";
    line.flush_output();
    EXPECT_TRUE(line.transmitter_empty()) << "the write found the peer gone";
    EXPECT_FALSE(line.next_event(true)) << "no transmitter interrupt for a line that is down";
    std::signal(SIGPIPE, previous);
}

TEST(PosixLine, WritesAtOnceWhenTheGatheredBytesFillTheBuffer) {
    SocketLine line;
    for (int i = 0; i < 1024; ++i)
        line.send('f');
    EXPECT_EQ(line.peer_reads(), std::string(1024, 'f'));
}

// What a tap records of the bytes read.
class RecordingTap final : public LineTap {
  public:
    void received(std::span<const std::uint8_t> bytes, TimePoint) override {
        seen.append(bytes.begin(), bytes.end());
        ++chunks;
    }
    void sent(std::uint8_t, TimePoint) override {}
    std::string seen;
    int chunks = 0;
};

// A line that decodes nothing keeps a chunk's bytes as they came; one that decodes hands out
// its events. Either way the readers get every byte in order, by the run or one at a time, and
// the tap gets the chunk once.
TEST(PosixLine, BytesAsTheyCameGoToTheReadersInOrderAndToTheTapOnce) {
    SocketLine plain;
    RecordingTap plain_tap;
    plain.set_tap(&plain_tap);
    plain.peer_sends("ab!cd");
    EXPECT_EQ(received(plain, 2), "ab");
    const auto event = plain.next_event(true);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->cause, SerialEvent::Cause::received_data);
    EXPECT_EQ(event->data, '!');
    EXPECT_EQ(received(plain, 64), "cd");
    EXPECT_EQ(plain_tap.seen, "ab!cd");
    EXPECT_EQ(plain_tap.chunks, 1);

    PipeLine decoded;
    RecordingTap decoded_tap;
    decoded.set_tap(&decoded_tap);
    decoded.send("ab!cd");
    EXPECT_EQ(received(decoded, 64), "ab");
    EXPECT_EQ(decoded.next_event(true)->cause, SerialEvent::Cause::line_status);
    EXPECT_EQ(received(decoded, 64), "cd");
    EXPECT_EQ(decoded_tap.seen, "abxcd") << "the byte that came with the framing error";
    EXPECT_EQ(decoded_tap.chunks, 1);
}

// What sz sends first: its command for a host that waits for it, then ZRQINIT.
const std::string sz_start = "rz\r**\030B00000000000000\r\x8a\x11";

std::string taken_by_program(PosixLine& line, std::size_t most = 256) {
    std::array<std::uint8_t, 256> bytes{};
    const std::size_t got = line.take_for_program(std::span(bytes.data(), most));
    return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(got));
}

TEST(PosixLine, AHostsZmodemStartIsHeldForTheProgramAfterTheTextBeforeIt) {
    SocketLine line;
    line.watch_for_zmodem(true);
    line.peer_sends(sz_start + "after");
    std::array<std::uint8_t, 64> bytes{};
    EXPECT_EQ(line.receive_bytes(bytes), 3u) << "the terminal gets the text before the header";
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "rz\r");
    line.peer_sends("later");
    line.mark_ready();
    EXPECT_EQ(line.receive_bytes(bytes), 0u) << "nothing more is read for the terminal";
    EXPECT_FALSE(line.next_event(true));
    EXPECT_EQ(line.take_zmodem_start(), ZmodemStart::receive);
    EXPECT_FALSE(line.take_zmodem_start()) << "reported once";
    EXPECT_EQ(taken_by_program(line), sz_start.substr(3) + "after" + "later");
}

TEST(PosixLine, TheStartIsReportedOnlyOnceTheTerminalHasTheTextBeforeIt) {
    SocketLine line;
    line.watch_for_zmodem(true);
    line.peer_sends(sz_start);
    std::array<std::uint8_t, 2> bytes{};
    EXPECT_EQ(line.receive_bytes(bytes), 2u);
    EXPECT_FALSE(line.take_zmodem_start()) << "one byte of the text is still to come";
    EXPECT_EQ(line.receive_bytes(bytes), 1u);
    EXPECT_EQ(line.take_zmodem_start(), ZmodemStart::receive);
}

TEST(PosixLine, UnwatchedTheHeaderIsReceivedAsItCame) {
    SocketLine line;
    line.peer_sends(sz_start);
    std::array<std::uint8_t, 64> bytes{};
    EXPECT_EQ(line.receive_bytes(bytes), sz_start.size());
    EXPECT_FALSE(line.take_zmodem_start());
}

TEST(PosixLine, AProgramGetsTheBytesAndTheTerminalsOwnAreDropped) {
    SocketLine line;
    line.give_to_program(true);
    line.peer_sends("for the program");
    std::array<std::uint8_t, 64> bytes{};
    EXPECT_EQ(line.receive_bytes(bytes), 0u);
    EXPECT_EQ(taken_by_program(line), "for the program");
    line.send('t');
    line.send_from_program(std::array<std::uint8_t, 3>{'z', 'm', 'o'});
    EXPECT_EQ(line.peer_reads(), "zmo") << "the terminal's byte does not reach the stream";
    line.peer_sends("OOleft over");
    EXPECT_EQ(line.peek_for_program(), 'O');
    EXPECT_EQ(taken_by_program(line, 2), "OO");
    line.give_to_program(false);
    line.peer_sends(" next");
    const auto written = line.next_event(true);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->cause, SerialEvent::Cause::transmitter_empty) << "the program's bytes";
    EXPECT_EQ(line.receive_bytes(bytes), 9u) << "what the program left goes to the terminal";
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 9), "left over");
    line.mark_ready();
    EXPECT_EQ(received(line, 64), " next") << "the terminal has the line again";
}

TEST(PosixLine, TheProgramGetsTheDataOfBytesWithALineStatus) {
    PipeLine line;
    line.give_to_program(true);
    line.send("a!b");
    EXPECT_EQ(taken_by_program(line), "axb");
}

} // namespace
} // namespace nelmo::platform::posix
