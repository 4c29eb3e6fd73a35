// The session log: every byte received from the line, as it arrives, whatever the terminal is
// doing with it; apart from it, when asked, every byte sent; and the timing of what was
// received in the format of util-linux `script` (a line "SECONDS BYTES" per piece, SECONDS
// since the piece before), so that `scriptreplay` plays the log. scriptreplay skips a log's
// first line, so a log with a timing file opens with one header line, and the two start
// afresh; a log without one is the received bytes alone, appended to what the file holds.
#pragma once

#include "platform/platform.hpp"
#include "platform/posix/lines/line_tap.hpp"
#include "platform/posix/records/log_file.hpp"
#include "platform/text_log.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace nelmo::platform::posix {

struct SessionLogOptions {
    std::string received; // empty: no log
    std::string sent;     // empty: what is sent is not kept
    std::string timing;   // empty: no timing; needs `received`
    std::string text;     // empty: no text log
    TimestampFormat stamps = TimestampFormat::time;
    bool any() const { return !received.empty() || !sent.empty() || !text.empty(); }
};

class SessionLog final : public LineTap {
  public:
    // Opens the files; `header` is the log's first line when it has a timing file, and
    // `start` the moment its first piece is timed from. An error text, empty on success.
    std::string open(const SessionLogOptions& options, std::string_view header, TimePoint start);

    void received(std::span<const std::uint8_t> bytes, TimePoint now) override;
    void sent(std::uint8_t byte, TimePoint now) override;
    // A line of the text log.
    void text(std::string_view line) { files_[3].add(line); }
    // Writes what has gathered: when the terminal waits, and before it ends.
    void flush();
    // A failure to write not told yet, once for each file.
    std::optional<std::string> take_failure();
    // Flushes and closes the files; every failure, a line each, for the words at the exit.
    std::string close();

  private:
    std::array<LogFile, 4> files_; // received, sent, timing, text
    std::array<bool, 4> told_{};
    TimePoint last_piece_{};
    LogFile& received_file() { return files_[0]; }
    LogFile& sent_file() { return files_[1]; }
    LogFile& timing_file() { return files_[2]; }
};

// "SECONDS.MICROSECONDS BYTES\n", a line of the timing file.
std::string timing_line(Duration since_last, std::size_t bytes);

} // namespace nelmo::platform::posix
