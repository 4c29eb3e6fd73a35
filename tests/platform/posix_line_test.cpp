// The hand-off of a line of the real machine: received bytes in bulk up to the next event of
// another kind, and no read of a drained descriptor until a poll says it is readable.
#include "platform/posix/posix_line.hpp"

#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace nelmo::platform::posix {
namespace {

// A line on the read end of a pipe whose input hook turns '!' into a byte with a framing error.
class PipeLine final : public PosixLine {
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

    void initialise(std::uint8_t) override {}
    void set_break(bool) override {}
    bool holds_back_itself() const override { return true; }

  private:
    std::uint8_t modem_lines() override { return modem_connected; }
    void lost() override { close_fd(); }
    std::size_t decode(std::span<const std::uint8_t> raw, std::span<SerialEvent> events) override {
        for (std::size_t i = 0; i < raw.size(); ++i) {
            events[i] = raw[i] == '!' ? SerialEvent{SerialEvent::Cause::line_status, 'x', 0x08}
                                      : SerialEvent{SerialEvent::Cause::received_data, raw[i], 0};
        }
        return raw.size();
    }
    int writer_ = -1;
};

std::string received(PipeLine& line, std::size_t most) {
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

} // namespace
} // namespace nelmo::platform::posix
