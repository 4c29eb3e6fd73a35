// The pipe holds only bytes that are due: the line writes into it what the pace lets through
// at each service, as far as the pipe takes it, and the terminal reads it as any line. What
// the pipe did not take waits for the next service, which the terminal's own wait after
// reading the pipe empty brings. Bytes of the log past the timing's last piece come with it;
// the end is told once the terminal has read them all. The terminal's answers have no host to
// go to and are dropped.
#include "platform/posix/records/playback_line.hpp"

#include "platform/control_codes.hpp"
#include "platform/posix/clock/steady_time.hpp"
#include "platform/posix/records/playback_pace.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/ioctl.h>
#include <unistd.h>

namespace nelmo::platform::posix {

namespace {

using namespace std::chrono_literals;

// How long the word on the keys stands once the playback starts.
constexpr Duration keys_word_for = 5s;
constexpr std::size_t stage_size = 64 * 1024;
constexpr std::uint64_t whole_rest = std::numeric_limits<std::uint64_t>::max();

std::string reason() {
    return std::strerror(errno);
}

// The whole of a file, or an error text naming it.
bool read_file(const std::string& path, std::string& text, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + path + ": " + reason();
        return false;
    }
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            text.append(buffer.data(), static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            if (n < 0) error = "cannot read " + path + ": " + reason();
            break;
        }
    }
    ::close(fd);
    return error.empty();
}

// "12.3".
std::string seconds_text(Duration d) {
    std::array<char, 32> text{};
    const double seconds = std::chrono::duration<double>(d).count();
    const int n = std::snprintf(text.data(), text.size(), "%.1f", seconds);
    return std::string(text.data(), static_cast<std::size_t>(std::max(n, 0)));
}

bool leaves(Key key) {
    return !key.extended() && (key.code == 'q' || key.code == 'Q' || key.code == control::ctrl_c);
}

class PlaybackLine final : public PosixLine, private KeyDiversion {
  public:
    explicit PlaybackLine(PlaybackSource source)
        : source_(std::move(source)), pace_({}, source_.speed) {
        if (!source_.clock) source_.clock = steady_now;
    }
    ~PlaybackLine() override;

    std::string open() override;
    void initialise(std::uint8_t) override;
    bool holds_back_itself() const override { return true; }
    bool session_over() const override { return quit_; }
    KeyDiversion* drive_by_keys(KeyDiversion* rest) override {
        rest_ = rest;
        return this;
    }
    std::string_view word() const override { return word_; }
    std::uint64_t word_generation() const override { return word_generation_; }
    void service(TimePoint now) override;
    std::optional<TimePoint> next_service() const override;

  private:
    enum class State : std::uint8_t { waiting, playing, paused, ended };

    bool take(Key key) override;
    std::uint8_t modem_lines() override { return modem_connected; }
    void encode(std::uint8_t) override {}
    void encode_all(std::span<const std::uint8_t>) override {}
    void lost() override { close_fd(); }
    std::string skip_header();
    // Moves what is due from the log into the pipe, as far as the pipe takes it.
    void feed(TimePoint now);
    // Reads the next bytes due into the stage; false when the log has no more.
    bool stage_from_log();
    // Writes the stage into the pipe; false when the pipe is full.
    bool write_stage();
    void say(State state, TimePoint now);
    // The terminal has read everything from the pipe.
    bool all_taken() const;

    PlaybackSource source_;
    PlaybackPace pace_;
    int log_fd_ = -1;
    int writer_ = -1;
    std::uint64_t due_ = 0; // bytes due that are not in the stage or the pipe yet
    std::array<std::uint8_t, stage_size> stage_{};
    std::size_t stage_begin_ = 0;
    std::size_t stage_end_ = 0;
    bool log_done_ = false;
    bool initialised_ = false;
    bool quit_ = false;
    State state_ = State::waiting;
    std::optional<TimePoint> keys_word_until_;
    KeyDiversion* rest_ = nullptr;
    std::string word_;
    std::uint64_t word_generation_ = 0;
};

PlaybackLine::~PlaybackLine() {
    close_fd();
    if (writer_ >= 0) ::close(writer_);
    if (log_fd_ >= 0) ::close(log_fd_);
}

std::string PlaybackLine::open() {
    std::string timing_text;
    std::string error;
    if (!read_file(source_.timing, timing_text, error)) return error;
    auto timing = read_timing(timing_text);
    if (!timing.error.empty()) return source_.timing + ": " + timing.error;
    pace_ = PlaybackPace(std::move(timing.pieces), source_.speed);
    log_fd_ = ::open(source_.log.c_str(), O_RDONLY | O_CLOEXEC);
    if (log_fd_ < 0) return "cannot read " + source_.log + ": " + reason();
    if (auto header_error = skip_header(); !header_error.empty()) return header_error;
    std::array<int, 2> fds{};
    if (::pipe2(fds.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
        return "cannot play " + source_.log + ": " + reason();
    }
    fd_ = fds[0];
    writer_ = fds[1];
    return {};
}

// A log with a timing file opens with one header line, which is no part of the session.
std::string PlaybackLine::skip_header() {
    std::array<char, 4096> buffer{};
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::read(log_fd_, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return "cannot read " + source_.log + ": " + reason();
        if (n == 0) return {};
        const auto* end =
            static_cast<const char*>(std::memchr(buffer.data(), '\n', static_cast<std::size_t>(n)));
        if (end != nullptr) {
            const off_t after = at + (end - buffer.data()) + 1;
            if (::lseek(log_fd_, after, SEEK_SET) == after) return {};
            return "cannot read " + source_.log + ": " + reason();
        }
        at += n;
    }
}

void PlaybackLine::initialise(std::uint8_t) {
    initialised_ = true;
    mark_ready();
}

void PlaybackLine::service(TimePoint now) {
    if (fd_ < 0 || !initialised_) return;
    if (!pace_.started()) {
        pace_.start(now);
        say(State::playing, now);
    }
    if (keys_word_until_ && now >= *keys_word_until_) {
        keys_word_until_.reset();
        if (state_ == State::playing) say(State::playing, now);
    }
    feed(now);
}

std::optional<TimePoint> PlaybackLine::next_service() const {
    std::optional<TimePoint> next = keys_word_until_;
    // With the pipe full, the terminal's wait after reading it brings the next service.
    if (stage_begin_ < stage_end_) return next;
    if (const auto due = pace_.next_due(); due && (!next || *due < *next)) next = due;
    return next;
}

void PlaybackLine::feed(TimePoint now) {
    due_ += pace_.take_due(now);
    if (pace_.all_due() && !log_done_) due_ = whole_rest;
    bool wrote = false;
    while (stage_begin_ < stage_end_ || stage_from_log()) {
        if (!write_stage()) break;
        wrote = true;
    }
    if (wrote) mark_ready();
    const bool all_given = pace_.all_due() && log_done_ && stage_begin_ == stage_end_;
    if (all_given && state_ == State::playing && all_taken()) say(State::ended, now);
}

bool PlaybackLine::stage_from_log() {
    if (due_ == 0 || log_done_) return false;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(due_, stage_size));
    ssize_t n = 0;
    do {
        n = ::read(log_fd_, stage_.data(), want);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        log_done_ = true;
        due_ = 0;
        return false;
    }
    if (due_ != whole_rest) due_ -= static_cast<std::uint64_t>(n);
    stage_begin_ = 0;
    stage_end_ = static_cast<std::size_t>(n);
    return true;
}

bool PlaybackLine::write_stage() {
    while (stage_begin_ < stage_end_) {
        const ssize_t n = ::write(writer_, stage_.data() + stage_begin_, stage_end_ - stage_begin_);
        if (n > 0) {
            stage_begin_ += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

bool PlaybackLine::all_taken() const {
    int held = 0;
    return !has_buffered_input() && ::ioctl(fd_, FIONREAD, &held) == 0 && held == 0;
}

// Before the line is initialised (the start-up) keys go on as they would; then each is the
// playback's: a pause, playing on, or the end.
bool PlaybackLine::take(Key key) {
    if (!initialised_) return rest_ != nullptr && rest_->take(key);
    const TimePoint now = source_.clock();
    if (state_ == State::ended || leaves(key)) {
        quit_ = true;
    } else if (state_ == State::paused) {
        pace_.resume(now);
        say(State::playing, now);
    } else if (state_ == State::playing) {
        pace_.pause(now);
        say(State::paused, now);
    }
    return true;
}

void PlaybackLine::say(State state, TimePoint now) {
    const State before = state_;
    state_ = state;
    switch (state) {
    case State::waiting: word_.clear(); break;
    case State::playing:
        if (before == State::waiting) keys_word_until_ = now + keys_word_for;
        word_ = keys_word_until_ ? "Playing the recording (" + seconds_text(pace_.length()) +
                                       " s): a key pauses, q leaves"
                                 : "";
        break;
    case State::paused:
        keys_word_until_.reset();
        word_ = "Paused at " + seconds_text(pace_.position(now)) + " s of " +
                seconds_text(pace_.length()) + " s: a key plays on, q leaves";
        break;
    case State::ended:
        keys_word_until_.reset();
        word_ = "End of the recording (" + seconds_text(pace_.length()) + " s): a key leaves";
        break;
    }
    ++word_generation_;
}

} // namespace

LineOption playback_line(PlaybackSource source) {
    std::string text = "play:" + source.log;
    return LineOption{std::move(text), [source = std::move(source)](const LineOptions&) {
                          return std::make_unique<PlaybackLine>(source);
                      }};
}

} // namespace nelmo::platform::posix
