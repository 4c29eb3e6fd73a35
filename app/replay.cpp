// The headless replay: a captured session's bytes reach the terminal on the virtual platform as
// received bytes, and the screen they leave is printed as text. No file but FILE and OUT is
// touched, and nothing is printed on a printer.
#include "app/entry_points.hpp"
#include "app/exit_status.hpp"
#include "app/host_choice.hpp"
#include "app/recorded_session.hpp"

#include "core/terminal.hpp"
#include "platform/cp437.hpp"
#include "platform/scan_codes.hpp"
#include "platform/virtual/virtual_platform.hpp"
#include "screen/text_screen.hpp"
#include "serial/receive_ring.hpp"
#include "serial/serial_port.hpp"
#include "terminal/startup.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace nelmo::app {

namespace {

using namespace std::chrono_literals;

constexpr int failure_status = exit_bad_usage;
constexpr std::size_t feed_chunk = 4096;
// A wait that takes no byte for this long while input remains is waiting for a key.
constexpr platform::Duration key_answer_after = 5s;
// With all input consumed, the terminal has nothing more to do after this long.
constexpr platform::Duration end_after = 10s;
constexpr platform::Key answer_key{0x0D, platform::scan::enter};

constexpr std::string_view usage =
    "usage: nelmo --replay FILE [--attributes] [--sent OUT] [--host linux|vt102]\n"
    "       [--charset utf-8|vt102] [--colour] [--timing T [--at SECONDS]]\n";

struct ReplayOptions {
    std::string file;
    bool attributes = false;
    std::optional<std::string> sent_file;
    HostChoice host; // a replay is of a VT102 host unless asked
    std::optional<std::string> timing_file;
    std::optional<platform::Duration> at; // the moment of the session shown; the end if none
};

void report(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
}

// A choice of host as `choose` reads it; false, with the message given, for a bad value.
bool host_option(HostChoice& host, std::string (*choose)(HostChoice&, std::string_view),
                 std::string_view value) {
    const std::string error = choose(host, value);
    if (error.empty()) return true;
    report("nelmo: " + error + "\n");
    return false;
}

std::optional<ReplayOptions> parse_options(std::span<char*> args) {
    ReplayOptions options;
    bool have_file = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg(args[i]);
        const bool takes_value = arg == "--replay" || arg == "--sent" || arg == "--host" ||
                                 arg == "--charset" || arg == "--timing" || arg == "--at";
        if (takes_value && i + 1 == args.size()) {
            const bool names_file = arg == "--replay" || arg == "--sent";
            report("nelmo: " + std::string(arg) +
                   (names_file ? " needs a file name\n" : " needs a value\n"));
            report(usage);
            return std::nullopt;
        }
        if (arg == "--replay") {
            options.file = args[++i];
            have_file = true;
        } else if (arg == "--sent") {
            options.sent_file = args[++i];
        } else if (arg == "--host") {
            if (!host_option(options.host, choose_host, args[++i])) return std::nullopt;
        } else if (arg == "--charset") {
            if (!host_option(options.host, choose_charset, args[++i])) return std::nullopt;
        } else if (arg == "--colour") {
            options.host.colour = true;
        } else if (arg == "--timing") {
            options.timing_file = args[++i];
        } else if (arg == "--at") {
            options.at = parse_seconds(args[++i]);
            if (!options.at) {
                report("nelmo: invalid time '" + std::string(args[i]) + "' for --at (seconds)\n");
                return std::nullopt;
            }
        } else if (arg == "--attributes") {
            options.attributes = true;
        } else {
            report("nelmo: unexpected argument '" + std::string(arg) + "'\n");
            report(usage);
            return std::nullopt;
        }
    }
    if (!have_file) {
        report(usage);
        return std::nullopt;
    }
    if (options.at && !options.timing_file) {
        report("nelmo: --at needs --timing\n");
        report(usage);
        return std::nullopt;
    }
    return options;
}

File open_file(const std::string& path, const char* mode, std::string_view doing) {
    File file(std::fopen(path.c_str(), mode));
    if (!file)
        report("nelmo: cannot " + std::string(doing) + " " + path + ": " + std::strerror(errno) +
               "\n");
    return file;
}

// Hands FILE's bytes to the line a chunk at a time, and ends the waits that only a user could
// end: a wait for a key (the notice screen after the host's ESC c) is answered while input
// remains, and once everything is consumed the terminal's idle wait ends the replay. FILE is
// read as the line takes it, and the bytes sent go to OUT as they come, so memory stays the
// same whatever the size of the session.
class ReplayFeed {
  public:
    // Only the first `limit` bytes of FILE are given.
    ReplayFeed(core::Terminal& t, platform::VirtualPlatform& p, const std::string& path, File input,
               File sent, std::uint64_t limit)
        : t_(t), platform_(p), path_(path), input_(std::move(input)), sent_(std::move(sent)),
          left_(limit) {}

    // Gives the line the next chunk once it has delivered the last one.
    bool top_up() {
        write_sent();
        if (platform_.com1.has_pending_input() || !input_) return false;
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk_.size(), left_));
        const std::size_t got = std::fread(chunk_.data(), 1, want, input_.get());
        left_ -= got;
        if (got < want || left_ == 0) finish_input();
        platform_.com1.inject(std::span(chunk_.data(), got));
        return got > 0;
    }

    bool input_remains() const {
        return input_ || platform_.com1.has_pending_input() || !serial::ring_empty(t_);
    }

    // Called by every wait that no arrival ends.
    void on_starved() {
        if (top_up()) return;
        const auto now = platform_.time.now();
        const Progress progress{t_.ring.ring_read_index, t_.ring.ring_count};
        if (progress != last_progress_) {
            last_progress_ = progress;
            stalled_since_ = now;
        }
        if (input_remains() || notice_showing()) {
            if (now - stalled_since_ >= key_answer_after) {
                platform_.keys.keys.push_back(answer_key);
                stalled_since_ = now;
            }
            return;
        }
        if (now - stalled_since_ >= end_after) throw platform::VirtualStarved{};
    }

    // Writes what is left to OUT; false, with the message given, when FILE or OUT failed.
    bool finish() {
        write_sent();
        if (sent_ && std::fclose(sent_.release()) != 0) sent_failed_ = true;
        if (sent_failed_) report("nelmo: cannot write the bytes sent\n");
        return !read_failed_ && !sent_failed_;
    }

  private:
    void finish_input() {
        if (std::ferror(input_.get()) != 0) {
            report("nelmo: cannot read " + path_ + ": " + std::strerror(errno) + "\n");
            read_failed_ = true;
        }
        input_.reset();
    }

    void write_sent() {
        auto& sent = platform_.com1.sent;
        if (sent.empty()) return;
        if (sent_ && std::fwrite(sent.data(), 1, sent.size(), sent_.get()) != sent.size()) {
            sent_failed_ = true;
        }
        sent.clear();
    }

    // The notice screen is the one wait with the status line cleared.
    bool notice_showing() const {
        const auto& status_row = t_.video.row(0, platform::status_row);
        return std::all_of(status_row.begin(), status_row.end(),
                           [](const platform::Cell& cell) { return cell.code == ' '; });
    }

    struct Progress {
        std::uint16_t read_index = 0;
        std::uint8_t count = 0;
        friend bool operator==(const Progress&, const Progress&) = default;
    };

    core::Terminal& t_;
    platform::VirtualPlatform& platform_;
    std::string path_;
    File input_;
    File sent_;
    std::array<std::uint8_t, feed_chunk> chunk_{};
    std::uint64_t left_;
    bool read_failed_ = false;
    bool sent_failed_ = false;
    Progress last_progress_{};
    platform::TimePoint stalled_since_{};
};

std::string screen_text(const platform::VideoMemory& video, bool attributes) {
    constexpr char hex_digits[] = "0123456789abcdef";
    const auto cells = video.cells(0);
    std::string text;
    for (const auto& row : cells) {
        for (const auto& cell : row)
            platform::append_cp437_utf8(text, cell.code);
        text += '\n';
    }
    if (!attributes) return text;
    for (const auto& row : cells) {
        for (const auto& cell : row) {
            text += hex_digits[cell.attribute >> 4];
            text += hex_digits[cell.attribute & 0x0F];
        }
        text += '\n';
    }
    return text;
}

int replay(const ReplayOptions& options) {
    auto session = RecordedSession::open(options.file, options.timing_file);
    if (!session.error.empty()) {
        report("nelmo: " + session.error + "\n");
        return failure_status;
    }
    std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    if (options.at) limit = platform::posix::bytes_by(session.pieces, *options.at);
    File sent;
    if (options.sent_file) {
        sent = open_file(*options.sent_file, "wb", "write");
        if (!sent) return failure_status;
    }

    platform::VirtualPlatform virtual_platform;
    virtual_platform.com1.holds_back = true;
    virtual_platform.com2.holds_back = true;
    core::Terminal t(virtual_platform);
    t.host = options.host.resolve(false);
    ReplayFeed feed(t, virtual_platform, options.file, std::move(session.log), std::move(sent),
                    limit);
    virtual_platform.starvation_limit = platform::Duration::zero();
    virtual_platform.on_starved = [&feed] { feed.on_starved(); };

    // Start-up runs as on the machine; the key for its notice screen is already typed.
    virtual_platform.keys.keys.push_back(answer_key);
    try {
        terminal::start_up(t);
    } catch (const platform::VirtualStarved&) {
    }

    if (!feed.finish()) return failure_status;
    const std::string text = screen_text(t.video, options.attributes);
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (written && std::fflush(stdout) == 0) return 0;
    report("nelmo: cannot write the screen: " + std::string(std::strerror(errno)) + "\n");
    return failure_status;
}

} // namespace

int replay_main(std::span<char*> args) {
    const auto options = parse_options(args);
    if (!options) return failure_status;
    try {
        return replay(*options);
    } catch (const std::bad_alloc&) {
        report("nelmo: out of memory\n");
        return failure_status;
    }
}

} // namespace nelmo::app
