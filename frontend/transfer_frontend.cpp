#include "frontend/transfer_frontend.hpp"

#include "platform/control_codes.hpp"
#include "platform/posix/clock/steady_time.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <string_view>

namespace nelmo::frontend {

namespace {

using namespace std::chrono_literals;

using control::backspace;
using control::ctrl_c;
using control::horizontal_tab;
constexpr std::uint8_t enter = 0x0D;
constexpr std::uint8_t ctrl_u = 0x15;
constexpr std::uint8_t ctrl_x = 0x18;
using control::escape;

// As much as waits on its way each way before the other side is read no further.
constexpr std::size_t high_water = 256 * 1024;
constexpr std::size_t pump_buffer = 64 * 1024;
// Rounds of moving bytes in one step, so a flood both ways still lets the keys be read.
constexpr int pump_rounds = 64;
// How long an ended program has to go before it is killed.
constexpr auto end_grace = 1s;
// After a cancel, the line counts as cleared once it has been quiet this long, or at the
// latest after the longest drain.
constexpr auto quiet_enough = 300ms;
constexpr auto longest_drain = 3s;
// How long the result stays over the status line, unless a key comes first.
constexpr auto result_time = 10s;
// While an ended program's output is closed and it is not yet reaped, it is looked at again.
constexpr auto reap_interval = 10ms;
// A sender answers the receiver's ZFIN with "OO" at once; lrzsz's sz empties its terminal's
// output as it ends, so on a pseudo-terminal the "OO" is often lost: after this long the
// receiving program gets it from us, instead of waiting ten seconds and sending its ZFIN again
// into the host's shell.
constexpr auto over_and_out_wait = 500ms;
constexpr std::uint8_t over_and_out = 'O';

// Ten CAN and as many backspaces, which end any ZMODEM, YMODEM or XMODEM peer.
constexpr std::array<std::uint8_t, 20> cancel_sequence{24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
                                                       8,  8,  8,  8,  8,  8,  8,  8,  8,  8};

struct ProgramFamily {
    std::string_view names[4];
    std::string_view protocol;
};

// lrzsz's programs, under their Debian names and their own.
constexpr ProgramFamily families[] = {
    {{"sz", "rz", "lsz", "lrz"}, "ZMODEM"},
    {{"sb", "rb", "lsb", "lrb"}, "YMODEM"},
    {{"sx", "rx", "lsx", "lrx"}, "XMODEM"},
};

std::string_view base_name(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

const ProgramFamily* family_of(const std::vector<std::string>& command) {
    const std::string_view name = base_name(command.front());
    for (const auto& family : families) {
        if (std::ranges::find(family.names, name) != std::end(family.names)) return &family;
    }
    return nullptr;
}

std::string protocol_of(const std::vector<std::string>& command) {
    const ProgramFamily* family = family_of(command);
    if (family == nullptr) return std::string(base_name(command.front()));
    const bool one_k = std::ranges::find(command, "-k") != command.end() ||
                       std::ranges::find(command, "--1k") != command.end();
    if (family->protocol == "XMODEM" && one_k) return "XMODEM-1K";
    return std::string(family->protocol);
}

// XMODEM carries no file name: its receiver is told one.
bool needs_a_name(const std::vector<std::string>& command) {
    const ProgramFamily* family = family_of(command);
    const std::string_view name = base_name(command.front());
    return family != nullptr && family->protocol == "XMODEM" && (name == "rx" || name == "lrx");
}

std::string command_text(const std::vector<std::string>& command) {
    std::string text;
    for (const auto& word : command) {
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}

// A host's ZMODEM start is answered by ZMODEM: the configured command when it is one, else
// lrzsz's.
std::vector<std::string> zmodem_command(const std::vector<std::string>& configured,
                                        std::vector<std::string> fallback) {
    if (protocol_of(configured) == "ZMODEM") return configured;
    return fallback;
}

std::string missing_program(const std::string& program) {
    const bool from_lrzsz = family_of({program}) != nullptr;
    return program + ": not found" +
           (from_lrzsz ? " (it comes with the Debian package lrzsz: apt-get install lrzsz)" : "");
}

// The end of `text` that fits `width` columns.
std::string_view tail(std::string_view text, std::size_t width) {
    return text.size() <= width ? text : text.substr(text.size() - width);
}

} // namespace

TransferFrontend::TransferFrontend(TransferOptions options, std::function<PosixLine&()> line,
                                   std::function<void()> beep)
    : options_(std::move(options)), line_of_terminal_(std::move(line)), beep_(std::move(beep)) {}

TransferFrontend::~TransferFrontend() {
    program_.reset();
    if (line_ != nullptr) line_->give_to_program(false);
}

bool TransferFrontend::take(Key key) {
    // Ctrl-F8 is the terminal's whatever the transfer does: it ends the program, and with it
    // the protocol program.
    if (key == Key{0, platform::scan::ctrl_f8}) return next_ != nullptr && next_->take(key);
    const TimePoint now = platform::posix::steady_now();
    switch (state_) {
    case State::idle: break;
    case State::prompting: prompt_key(key, now); return true;
    case State::running:
        if (!key.extended() && (key.code == ctrl_c || key.code == ctrl_x)) cancel(now);
        return true;
    case State::ending:
    case State::draining: return true;
    }
    const bool send = key == Key{0, platform::posix::frontend_scan::send_files};
    if (send || key == Key{0, platform::posix::frontend_scan::receive_files}) {
        if (!online_) {
            beep_();
            return true;
        }
        PosixLine& line = line_of_terminal_();
        line.give_to_program(true);
        start(send ? Kind::send : Kind::receive, line, false, now);
        return true;
    }
    if (result_until_) {
        result_until_.reset();
        changed();
    }
    return next_ != nullptr && next_->take(key);
}

void TransferFrontend::set_terminal_online(bool on) {
    online_ = on;
}

void TransferFrontend::host_started(PosixLine& line, ZmodemStart start_seen, TimePoint now) {
    start(start_seen == ZmodemStart::receive ? Kind::receive : Kind::send, line, true, now);
}

std::string TransferFrontend::directory() const {
    return options_.download_directory.empty() ? "." : options_.download_directory;
}

// The line is the program's from here on, whatever follows.
void TransferFrontend::start(Kind kind, PosixLine& line, bool by_host, TimePoint now) {
    line_ = &line;
    kind_ = kind;
    by_host_ = by_host;
    result_until_.reset();
    const auto& configured = kind == Kind::send ? options_.send_command : options_.receive_command;
    command_ = !by_host             ? configured
               : kind == Kind::send ? zmodem_command(configured, TransferOptions{}.send_command)
                                    : zmodem_command(configured, TransferOptions{}.receive_command);
    const std::string protocol = protocol_of(command_);
    title_ = protocol + (kind == Kind::send ? " send" : " receive into " + directory()) + " (" +
             command_text(command_) + ")";
    if (!platform::posix::find_program(command_.front())) {
        fail(missing_program(command_.front()), now);
        return;
    }
    std::error_code error;
    if (kind == Kind::receive && !std::filesystem::is_directory(directory(), error)) {
        fail("cannot receive into " + directory() + ": not a directory", now);
        return;
    }
    prompt_.clear();
    matches_.clear();
    if (kind == Kind::send || needs_a_name(command_)) {
        state_ = State::prompting;
        changed();
        return;
    }
    run(command_, now);
}

void TransferFrontend::prompt_key(Key key, TimePoint now) {
    if (key.extended()) return;
    switch (key.code) {
    case enter: accept_prompt(now); return;
    case escape:
    case ctrl_c:
        if (by_host_) {
            fail(protocol_of(command_) + (kind_ == Kind::send ? " send" : " receive") +
                     ": cancelled",
                 now);
        } else {
            finish(protocol_of(command_) + ": cancelled", now);
        }
        return;
    case backspace: prompt_.backspace(); break;
    case ctrl_u: prompt_.clear(); break;
    case horizontal_tab:
        matches_ = prompt_.complete(kind_ == Kind::send ? "." : directory());
        if (matches_.empty()) beep_();
        break;
    default:
        if (key.code < 0x20 || key.code >= 0x7F) {
            beep_();
            return;
        }
        prompt_.type(static_cast<char>(key.code));
    }
    changed();
}

void TransferFrontend::accept_prompt(TimePoint now) {
    const std::vector<std::string> names = prompt_.names();
    if (names.empty() || (kind_ == Kind::receive && names.size() > 1)) {
        beep_();
        return;
    }
    std::vector<std::string> argv = command_;
    // A name that starts with a dash is a file, not an option of the program.
    for (const auto& name : names)
        argv.push_back(name.starts_with('-') ? "./" + name : name);
    run(std::move(argv), now);
}

void TransferFrontend::run(std::vector<std::string> argv, TimePoint now) {
    program_ = std::make_unique<ProtocolProgram>();
    const std::string error =
        program_->start(argv, kind_ == Kind::receive ? directory() : std::string("."));
    if (!error.empty()) {
        fail(error, now);
        return;
    }
    text_.clear();
    to_program_.clear();
    to_program_sent_ = 0;
    // The pump's buffer is taken with the first program run, not by every idle terminal.
    buffer_.resize(pump_buffer);
    end_seen_.reset();
    answered_fin_at_.reset();
    over_and_out_ = 0;
    killed_ = false;
    state_ = State::running;
    changed();
}

void TransferFrontend::cancel(TimePoint now) {
    program_->end();
    give_up_ = now + end_grace;
    state_ = State::ending;
    changed();
}

// A transfer that ends before its program has run: a host that started one is told to
// cancel, and what it sends meanwhile is cleared from the line.
void TransferFrontend::fail(std::string result, TimePoint now) {
    beep_();
    if (!by_host_) {
        finish(std::move(result), now);
        return;
    }
    result_ = std::move(result);
    line_->send_from_program(cancel_sequence);
    quiet_since_ = now;
    give_up_ = now + longest_drain;
    state_ = State::draining;
    changed();
}

void TransferFrontend::finish(std::string result, TimePoint now) {
    program_.reset();
    if (line_ != nullptr) line_->give_to_program(false);
    line_ = nullptr;
    state_ = State::idle;
    result_ = std::move(result);
    result_until_ = now + result_time;
    changed();
}

std::string TransferFrontend::outcome(int status) const {
    std::string text = protocol_of(command_) + (kind_ == Kind::send ? " send" : " receive");
    if (status == 0) {
        return text + ": complete" + (kind_ == Kind::receive ? " in " + directory() : "");
    }
    text += ": failed (exit status " + std::to_string(status) + ")";
    const std::string_view words = text_.last_words();
    if (!words.empty()) text += ": " + std::string(words);
    return text;
}

bool TransferFrontend::take_error_text() {
    const std::size_t n = program_->read_error(buffer_);
    if (n == 0) return false;
    text_.feed(std::span(buffer_.data(), n));
    changed();
    return true;
}

void TransferFrontend::pump(TimePoint now) {
    if (result_until_ && now >= *result_until_) {
        result_until_.reset();
        changed();
    }
    switch (state_) {
    case State::running: pump_running(now); break;
    case State::ending: pump_ending(now); break;
    case State::draining: pump_draining(now); break;
    default: break;
    }
}

bool TransferFrontend::feed_program(TimePoint now) {
    if (answered_fin_at_) return feed_over_and_out(now);
    if (to_program_.size() >= high_water) return false;
    const std::size_t n = line_->take_for_program(buffer_);
    to_program_.insert(to_program_.end(), buffer_.begin(),
                       buffer_.begin() + static_cast<std::ptrdiff_t>(n));
    return n > 0;
}

// What follows the "OO" is the host's text again (its shell's prompt): it stays in the line for
// the terminal.
bool TransferFrontend::feed_over_and_out(TimePoint now) {
    bool moved = false;
    while (over_and_out_ < 2) {
        const auto next = line_->peek_for_program();
        if (!next) break;
        if (*next != over_and_out) {
            answered_fin_at_ = now - over_and_out_wait;
            break;
        }
        std::array<std::uint8_t, 1> byte{};
        line_->take_for_program(byte);
        to_program_.push_back(over_and_out);
        ++over_and_out_;
        moved = true;
    }
    if (over_and_out_ < 2 && now - *answered_fin_at_ >= over_and_out_wait) {
        to_program_.insert(to_program_.end(), static_cast<std::size_t>(2 - over_and_out_),
                           over_and_out);
        over_and_out_ = 2;
        moved = true;
    }
    return moved;
}

void TransferFrontend::pump_running(TimePoint now) {
    for (int round = 0; round < pump_rounds; ++round) {
        if (to_program_sent_ == to_program_.size()) {
            to_program_.clear();
            to_program_sent_ = 0;
        }
        bool moved = feed_program(now);
        if (to_program_sent_ < to_program_.size()) {
            const std::size_t n =
                program_->write_input(std::span(to_program_).subspan(to_program_sent_));
            to_program_sent_ += n;
            moved = moved || n > 0;
        }
        if (line_->output_waiting() < high_water) {
            const std::size_t n = program_->read_output(buffer_);
            const auto sent = std::span(buffer_.data(), n);
            if (kind_ == Kind::receive && !answered_fin_at_ && end_seen_.scan(sent)) {
                answered_fin_at_ = now;
            }
            if (n > 0) line_->send_from_program(sent);
            moved = moved || n > 0;
        }
        moved = take_error_text() || moved;
        if (!moved) break;
    }
    // A line that has gone (the far program ended) sends nothing more: the program reads the
    // end of its input once it has what came before.
    if (!line_->is_up() && to_program_sent_ == to_program_.size()) program_->close_input();
    const auto status = program_->exit_status();
    if (!status) return;
    while (program_->output_fd() >= 0) {
        const std::size_t n = program_->read_output(buffer_);
        if (n == 0) break;
        line_->send_from_program(std::span(buffer_.data(), n));
    }
    while (take_error_text()) {
    }
    finish(outcome(*status), now);
}

// The program's last words (its cancel) still go out; what the host sends is dropped. lrzsz's
// programs answer SIGTERM with the cancel themselves; another program, or one that had to be
// killed, is followed by ours. Ours is not sent after lrzsz's own: a far side that has ended
// by then would leave the rest in its shell's input line.
void TransferFrontend::pump_ending(TimePoint now) {
    for (int round = 0; round < pump_rounds; ++round) {
        bool moved = line_->take_for_program(buffer_) > 0;
        const std::size_t n = program_->read_output(buffer_);
        if (n > 0) line_->send_from_program(std::span(buffer_.data(), n));
        moved = take_error_text() || moved || n > 0;
        if (!moved) break;
    }
    if (program_->exit_status()) {
        result_ =
            protocol_of(command_) + (kind_ == Kind::send ? " send" : " receive") + ": cancelled";
        if (killed_ || family_of(command_) == nullptr) line_->send_from_program(cancel_sequence);
        quiet_since_ = now;
        give_up_ = now + longest_drain;
        state_ = State::draining;
        changed();
    } else if (now >= give_up_ && !killed_) {
        program_->kill();
        killed_ = true;
    }
}

void TransferFrontend::pump_draining(TimePoint now) {
    for (int round = 0; round < pump_rounds && line_->take_for_program(buffer_) > 0; ++round)
        quiet_since_ = now;
    if (now - quiet_since_ >= quiet_enough || now >= give_up_) finish(std::move(result_), now);
}

std::array<TransferPoll, 4> TransferFrontend::polls() const {
    std::array<TransferPoll, 4> polls{};
    if (state_ != State::running && state_ != State::ending && state_ != State::draining) {
        return polls;
    }
    // Once the session is over, what the host sends waits for the terminal.
    const bool room =
        state_ != State::running || (to_program_.size() < high_water && over_and_out_ < 2);
    polls[0] = TransferPoll{line_->is_up() && room ? line_->poll_fd() : -1, true, false};
    if (state_ == State::draining || !program_) return polls;
    const bool to_send = to_program_sent_ < to_program_.size();
    polls[1] = TransferPoll{to_send ? program_->input_fd() : -1, false, true};
    const bool line_room = line_->output_waiting() < high_water;
    polls[2] = TransferPoll{line_room ? program_->output_fd() : -1, true, false};
    polls[3] = TransferPoll{program_->error_fd(), true, false};
    return polls;
}

std::optional<TimePoint> TransferFrontend::next_step() const {
    std::optional<TimePoint> next = result_until_;
    const auto sooner = [&next](TimePoint at) {
        if (!next || at < *next) next = at;
    };
    switch (state_) {
    case State::running:
        if (program_->output_fd() < 0) sooner(platform::posix::steady_now() + reap_interval);
        if (answered_fin_at_ && over_and_out_ < 2) sooner(*answered_fin_at_ + over_and_out_wait);
        break;
    case State::ending:
        sooner(std::min(give_up_, platform::posix::steady_now() + reap_interval));
        break;
    case State::draining: sooner(std::min(give_up_, quiet_since_ + quiet_enough)); break;
    default: break;
    }
    return next;
}

bool TransferFrontend::overlay_shown() const {
    return state_ != State::idle || result_until_.has_value();
}

std::optional<CursorPosition> TransferFrontend::compose(PageCells& frame) const {
    if (state_ == State::idle) {
        if (result_until_) draw_result_line(frame, result_);
        return std::nullopt;
    }
    constexpr std::size_t width = transfer_box_width - 4;
    std::vector<std::string> lines;
    std::string_view footer;
    if (state_ == State::prompting) {
        const std::string label = kind_ == Kind::send ? "Files: " : "File name: ";
        lines.push_back(label + std::string(tail(prompt_.text(), width - label.size() - 1)));
        std::string listed;
        for (const auto& match : matches_) {
            if (listed.size() + match.size() + 2 > width) {
                lines.push_back(std::move(listed));
                listed.clear();
                if (lines.size() > 4) break;
            }
            listed += match + "  ";
        }
        if (!listed.empty() && lines.size() <= 4) lines.push_back(std::move(listed));
        footer = kind_ == Kind::send ? "Tab completes a name, Enter sends, Esc cancels"
                                     : "Enter receives, Esc cancels";
    } else {
        for (std::size_t n = 0; n < ProgramText::kept_lines; ++n)
            lines.emplace_back(text_.line(n));
        footer = state_ == State::running ? "Ctrl-C or Ctrl-X cancels" : "cancelling";
    }
    std::vector<std::string_view> views(lines.begin(), lines.end());
    const CursorPosition cursor = draw_transfer_box(frame, TransferBox{title_, views, footer});
    if (state_ == State::prompting) return cursor;
    return std::nullopt;
}

} // namespace nelmo::frontend
