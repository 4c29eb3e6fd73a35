#include "platform/posix/posix_platform.hpp"

#include "platform/posix/clock/steady_time.hpp"
#include "platform/posix/free_memory.hpp"
#include "platform/posix/lines/absent_line.hpp"
#include "platform/posix/tty/screen_fit.hpp"

#include <algorithm>
#include <ctime>
#include <functional>
#include <poll.h>
#include <unistd.h>

namespace nelmo::platform::posix {

namespace {

using frontend::StatusNotice;

using namespace std::chrono_literals;

// A descriptor a wait watches and what to do once it is ready; without an action, its owner
// reads it after the wait.
struct PollSource {
    pollfd slot{-1, 0, 0};
    std::function<void()> when_ready;
};

constexpr Duration keyboard_interval = 1ms;
constexpr Duration longest_sleep = 50ms;
constexpr Duration drop_beep_interval = 140ms;

// The page's cells in screen order, into a picture of the platform's: a copy returned by
// value would be a 4 KB temporary in the frame of every paint.
void copy_page(const VideoMemory& video, int page, PageCells& into) {
    for (int row = 0; row < screen_rows; ++row)
        into[static_cast<std::size_t>(row)] = video.row(page, row);
}

std::unique_ptr<PosixLine> make_line(const LineOption& option, const PosixOptions& options) {
    if (option.make) return option.make(options);
    return std::make_unique<AbsentLine>();
}

std::string without_carriage_returns(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c != '\r') out += c;
    }
    return out;
}

// The clock that paces reading and painting: a few milliseconds coarse, and cheap enough to
// read for every received byte.
TimePoint pace_now() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return TimePoint(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

// The first line of a log with a timing file, which scriptreplay skips: the lines and the time.
std::string log_header(const PosixOptions& options) {
    std::string header = "nelmo session log";
    for (std::size_t i = 0; i < options.com.size(); ++i) {
        if (options.com[i].make)
            header += ", COM" + std::to_string(i + 1) + " " + options.com[i].text;
    }
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&t, &local);
    std::array<char, 64> when{};
    const std::size_t n = std::strftime(when.data(), when.size(), "%Y-%m-%d %H:%M:%S%z", &local);
    header += ", started ";
    header.append(when.data(), n);
    for (char& c : header) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return header + "\n";
}

// The local time of day of moments of the steady clock, worked out once from where the two
// clocks and the zone stand now.
TextLog::Wall local_wall_clock(TimePoint steady) {
    using namespace std::chrono;
    const auto wall = system_clock::now();
    const std::time_t t = system_clock::to_time_t(wall);
    std::tm local{};
    ::localtime_r(&t, &local);
    const auto offset = duration_cast<nanoseconds>(wall.time_since_epoch()) -
                        steady.time_since_epoch() + seconds(local.tm_gmtoff);
    return [offset](TimePoint at) {
        return floor<milliseconds>(sys_time<nanoseconds>(at.time_since_epoch() + offset));
    };
}

void expire_escape(KeyDecoder& keys, Clock& clock) {
    if (keys.deadline()) keys.expire(clock.now());
}

} // namespace

TimePoint PosixClock::now() {
    return steady_now();
}

TimeOfDay PosixClock::time_of_day() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&t, &local);
    return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec};
}

// The status line reads the ticks for every received byte: the coarse clock, and the local
// time of day worked out once a second rather than by localtime_r each time.
std::uint32_t PosixClock::timer_ticks() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &ts);
    if (ts.tv_sec != ticks_second_) {
        std::tm local{};
        ::localtime_r(&ts.tv_sec, &local);
        ticks_second_ = ts.tv_sec;
        ticks_seconds_of_day_ = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    }
    return timer_ticks_at(ticks_seconds_of_day_, ts.tv_nsec);
}

std::uint16_t equipment_word_for(const PosixOptions& options) {
    int ports = 0;
    for (const auto& line : options.com) {
        if (line.make) ++ports;
    }
    const int printers = options.printer.empty() ? 0 : 1;
    const int display = options.monochrome ? monochrome_adapter : eighty_column_colour;
    return static_cast<std::uint16_t>(printers << 14 | ports << 9 | display << 4);
}

std::optional<Key> PosixKeyboard::poll_key() {
    platform_.read_keyboard(false);
    platform_.refresh_screen(false);
    expire_escape(platform_.keys_, platform_.clock_);
    return platform_.keys_.next_key();
}

void PosixKeyboard::flush() {
    platform_.read_keyboard(true);
    platform_.keys_.flush();
}

bool PosixKeyboard::take_key(Key key) {
    platform_.read_keyboard(false);
    expire_escape(platform_.keys_, platform_.clock_);
    return platform_.keys_.take_key(key);
}

// Keys dropped and not looked for are forgotten: once the host takes bytes again, a quit key
// that was beeped away must not end the program later.
void PosixKeyboard::drop_keys_when_full(bool on) {
    platform_.dropping_keys_ = on;
    if (!on) platform_.keys_.forget_dropped();
}

std::uint8_t PosixKeyboard::shift_state() {
    platform_.read_keyboard(false);
    expire_escape(platform_.keys_, platform_.clock_);
    return platform_.keys_.hold() ? scroll_lock_bit : 0;
}

PosixPlatform::PosixPlatform(const PosixOptions& options)
    : options_(options), painter_(options.monochrome ? Display::monochrome : Display::colour) {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        lines_[i] = make_line(options.com[i], options);
        lines_[i]->set_on_chunk(on_line_chunk, this);
        lines_[i]->set_tap(this);
    }
    video().stamp_lines_with(&stamp_clock_);
    keys_.set_escape_time(options.escape_time);
    keys_.set_xterm_keys(options.xterm_keys);
    machine_.equipment = equipment_word_for(options);
    machine_.quiet = options.quiet;
    machine_.addresses = {static_cast<std::uint16_t>(options.com[0].make ? 0x3F8 : 0),
                          static_cast<std::uint16_t>(options.com[1].make ? 0x2F8 : 0)};
    for (const auto& [letter, directory] : options.drives)
        files_.map_drive(letter, directory);
    history().set_limit(options.scrollback);
    keys_.set_history_keys(options.scrollback > 0);
    transfer_.set_next(&hex_monitor_);
    keys_.divert_to(&transfer_);
    for (const auto& line : lines_) {
        if (auto* driven = line->drive_by_keys(&transfer_)) keys_.divert_to(driven);
    }
}

// Going on line ends start-up or a local screen: what they freed (the settings and directory
// read, a screen's pictures) is given back at the next idle wait, once the terminal settled.
void PosixPlatform::terminal_on_line(bool on) {
    if (on && !on_line_) give_back_due_ = true;
    on_line_ = on;
    transfer_.set_terminal_online(on);
    for (const auto& line : lines_)
        line->watch_for_zmodem(on && options_.transfers.auto_start);
}

void PosixPlatform::serve_transfer() {
    const TimePoint now = clock_.now();
    if (!transfer_.busy()) {
        for (const auto& line : lines_) {
            if (const auto start = line->take_zmodem_start()) {
                transfer_.host_started(*line, *start, now);
                break;
            }
        }
    }
    transfer_.pump(now);
}

PosixPlatform::~PosixPlatform() {
    log_.close();
    host_.restore();
}

std::string PosixPlatform::open() {
    if (options_.log.any()) {
        const std::string error = log_.open(options_.log, log_header(options_), clock_.now());
        if (!error.empty()) return error;
    }
    if (!options_.log.text.empty()) {
        text_log_.emplace(options_.log.stamps, local_wall_clock(clock_.now()),
                          [this](std::string_view line) { log_.text(line); });
        video().tell_lines_to(&*text_log_);
    }
    for (const auto& line : lines_) {
        const std::string error = line->open();
        if (!error.empty()) return error;
    }
    if (!options_.settings_directory.empty()) {
        const std::string error = files_.use_settings_directory(options_.settings_directory);
        if (!error.empty()) return error;
    }
    if (!options_.printer.empty()) {
        const std::string error = printer_.open(options_.printer, options_.printer_text);
        if (!error.empty()) return "cannot open the printer " + options_.printer + ": " + error;
    }
    return {};
}

bool PosixPlatform::termination_requested() {
    return HostTerminal::termination_signal() != 0 ||
           std::ranges::any_of(lines_, [](const auto& line) { return line->session_over(); });
}

std::string PosixPlatform::start_frontend() {
    const std::string error = host_.enter();
    if (!error.empty()) return error;
    check_size();
    refresh_screen(true);
    return {};
}

std::string PosixPlatform::stop_frontend() {
    printer_.flush();
    if (text_log_) text_log_->finish(video());
    const std::string log_words = log_.close();
    host_.restore();
    std::string words = without_carriage_returns(exit_text_);
    if (!log_words.empty() && !words.empty() && words.back() != '\n') words += '\n';
    return words + log_words;
}

void PosixPlatform::received(std::span<const std::uint8_t> bytes, TimePoint now) {
    stamp_clock_.chunk_read(now);
    log_.received(bytes, now);
    traffic_.add(frontend::Direction::received, bytes, now);
}

void PosixPlatform::sent(std::uint8_t byte, TimePoint now) {
    log_.sent(byte, now);
    traffic_.add(frontend::Direction::sent, std::span(&byte, 1), now);
}

void PosixPlatform::flush_log() {
    log_.flush();
    tell_log_failure();
}

void PosixPlatform::tell_log_failure() {
    if (const auto failure = log_.take_failure()) notice_.show(*failure, clock_.now());
}

void PosixPlatform::beep() {
    host_.write("\a");
}

frontend::LineView PosixPlatform::line_view() {
    const std::string& name = options_.com[active_port_].text;
    return frontend::LineView{active_port_, name, frontend::line_kind(name),
                              lines_[active_port_]->report()};
}

std::optional<OutputLines> PosixPlatform::press_modem_key(ModemKey key) {
    return lines_[active_port_]->press_modem_key(key, clock_.now());
}

void PosixPlatform::on_line_chunk(void* self) {
    auto& platform = *static_cast<PosixPlatform*>(self);
    platform.attention().raise();
    platform.pacing_.chunk_received(pace_now());
    platform.tell_log_failure();
    platform.read_keyboard(false);
    platform.refresh_screen(false);
}

void PosixPlatform::read_keyboard(bool now) {
    const TimePoint t = pace_now();
    if (!now && !keyboard_readable_ && t - last_keyboard_read_ < keyboard_interval) return;
    last_keyboard_read_ = t;
    keyboard_readable_ = false;
    std::array<std::uint8_t, 256> buffer{};
    for (;;) {
        const std::size_t want =
            dropping_keys_ ? buffer.size() : std::min(buffer.size(), keys_.room());
        if (want == 0) break;
        const std::size_t n = host_.read(std::span(buffer.data(), want));
        if (n == 0) break;
        attention().raise();
        stamp_clock_.chunk_shown();
        keys_.feed(std::span(buffer.data(), n), clock_.now());
        if (n < want) break;
    }
    // One beep for a run of dropped keys, as often as a PC's speaker could sound them.
    if (keys_.take_dropped() > 0 && t - last_drop_beep_ >= drop_beep_interval) {
        last_drop_beep_ = t;
        beep();
    }
}

void PosixPlatform::check_size() {
    const TerminalSize size = host_.size();
    const ScreenFit fit = screen_fit(size);
    std::string out = "\033[0m\033[H\033[2J";
    if (fit == ScreenFit::too_small) out += too_small_message(size);
    host_.write(out);
    too_small_ = fit == ScreenFit::too_small;
    no_status_room_ = fit == ScreenFit::no_status_row;
    painter_.set_rows(no_status_room_ ? terminal_rows : screen_rows);
    status_aside_.forget();
    painter_.invalidate();
    painted_generation_ = ~std::uint64_t{0};
}

void PosixPlatform::refresh_screen(bool at_once) {
    follow_job_control();
    if (!host_.active()) return;
    if (HostTerminal::take_resized()) check_size();
    if (too_small_) return;
    show_line_word();
    // A notice that ends and the line's state under the help change the picture by themselves;
    // they are looked at no more often than the screen is painted while bytes flow.
    const bool frontend_changes = frontend_.changes_by_itself();
    if (!frontend_changes && !paint_pending()) return;
    const TimePoint now = pace_now();
    if (frontend_changes && (at_once || pacing_.interval_passed(now))) {
        frontend_.refresh(clock_.now());
    }
    if (!paint_pending()) return;
    if (!at_once && pacing_.paint_due(now) > now) return;
    const std::uint64_t generation = video().generation();
    const std::uint64_t view_generation = frontend_.generation();
    paint_buffer_.clear();
    const std::uint64_t transfer_generation = transfer_.generation();
    if (transfer_.overlay_shown()) {
        PageCells& frame = over_frame_.cells();
        if (frontend_.covers_screen()) {
            frame = frontend_.frame();
        } else {
            copy_page(video(), video().visible_page(), frame);
        }
        const auto cursor = transfer_.compose(frame);
        paint_picture(frame, cursor.value_or(CursorPosition{}),
                      cursor ? CursorStyle::block : CursorStyle::hidden,
                      transfer_.result_shown() ? StatusNotice::standing : StatusNotice::none);
    } else if (notice_.showing(clock_.now())) {
        paint_with_notice();
    } else if (hex_monitor_.is_open()) {
        paint_picture(hex_monitor_.frame(), {}, CursorStyle::hidden, StatusNotice::none);
    } else if (frontend_.covers_screen()) {
        paint_picture(frontend_.frame(), frontend_.cursor(), frontend_.cursor_style(),
                      StatusNotice::none);
    } else if (no_status_room_) {
        const int page = video().visible_page();
        PageCells& frame = over_frame_.cells();
        copy_page(video(), page, frame);
        paint_picture(frame, video().get_cursor(page), cursor_style(video().cursor_shape()),
                      StatusNotice::none);
    } else {
        painter_.paint(video(), paint_buffer_);
    }
    host_.write(paint_buffer_);
    painted_generation_ = generation;
    painted_view_generation_ = view_generation;
    painted_transfer_generation_ = transfer_generation;
    painted_notice_generation_ = notice_.generation();
    painted_hex_generation_ = hex_monitor_.generation();
    pacing_.painted(now);
}

void PosixPlatform::show_line_word() {
    const PosixLine& line = *lines_[active_port_];
    if (line.word_generation() == shown_word_generation_) return;
    shown_word_generation_ = line.word_generation();
    notice_.stand(line.word());
}

// The notice stands over the status row of whatever is painted: the history view or the page.
void PosixPlatform::paint_with_notice() {
    CursorPosition cursor = frontend_.cursor();
    CursorStyle style = frontend_.cursor_style();
    PageCells& frame = over_frame_.cells();
    if (hex_monitor_.is_open()) {
        frame = hex_monitor_.frame();
        style = CursorStyle::hidden;
    } else if (frontend_.covers_screen()) {
        frame = frontend_.frame();
    } else {
        copy_page(video(), video().visible_page(), frame);
    }
    notice_.put_over(frame);
    paint_picture(frame, cursor, style, StatusNotice::standing);
}

void PosixPlatform::paint_picture(const PageCells& picture, CursorPosition cursor,
                                  CursorStyle style, StatusNotice notice) {
    if (!no_status_room_) {
        painter_.paint(picture, cursor, style, paint_buffer_);
        return;
    }
    PageCells& fitted = fitted_frame_.cells();
    const CursorPosition fitted_cursor =
        status_aside_.fit(picture, cursor, notice, clock_.now(), fitted);
    painter_.paint(fitted, fitted_cursor, style, paint_buffer_);
}

// A stop gives the user's terminal back as the exit does and stops the program; once it is
// continued in the foreground the terminal is taken again and painted afresh.
void PosixPlatform::follow_job_control() {
    host_.stop_if_asked();
    if (host_.continue_if_continued()) history_view_.reapply();
}

bool PosixPlatform::paint_pending() {
    if (notice_.ends()) notice_.showing(clock_.now());
    return host_.active() && !too_small_ &&
           (video().generation() != painted_generation_ ||
            frontend_.generation() != painted_view_generation_ ||
            transfer_.generation() != painted_transfer_generation_ ||
            notice_.generation() != painted_notice_generation_ ||
            hex_monitor_.generation() != painted_hex_generation_ ||
            (no_status_room_ && status_aside_.due(clock_.now())));
}

// Timed waits keep to short sleeps; the idle wait sleeps until something is due.
void PosixPlatform::wait_until(TimePoint deadline) {
    sleep_until(std::min(deadline, clock_.now() + longest_sleep));
}

void PosixPlatform::wait_idle(TimePoint next_change) {
    if (give_back_due_) {
        give_back_due_ = false;
        give_back_freed_memory();
    }
    sleep_until(next_change);
}

// A change after a quiet moment is painted at once; while bytes keep coming, once the paint
// interval has passed since the last paint, so a flood is painted about 60 times a second and
// its end within the interval.
// Whatever ends it, the keyboard step looks again afterwards.
void PosixPlatform::sleep_until(TimePoint deadline) {
    attention().raise();
    stamp_clock_.chunk_shown();
    serve_transfer();
    TimePoint now = clock_.now();
    for (const auto& line : lines_) {
        line->flush_output();
        line->service(now);
    }
    // After the lines' services, so that what a service changed (a line's word) is painted.
    refresh_screen(false);
    printer_.flush();
    files_.write_pending();
    // Keys already decoded do not end a wait: the key readers take them before they wait, and
    // a timed wait (a beep, a pause, a sequence time-out) must not spin while keys are queued.
    if (termination_requested()) return;
    for (const auto& line : lines_) {
        if (line->ready()) return;
    }
    // An Esc whose time is up is settled now: its passed deadline would end every wait at once.
    expire_escape(keys_, clock_);
    TimePoint until = deadline;
    // A paint held back by the flow is due on the pacing's coarse clock; the clock may have
    // moved on since the paint above was held, and a paint due by now ends the wait at once.
    if (paint_pending()) {
        const TimePoint paced = pace_now();
        until = std::min(until, now + (pacing_.paint_due(paced) - paced));
    }
    if (const auto escape = keys_.deadline()) until = std::min(until, *escape);
    if (const auto notice_end = notice_.ends()) until = std::min(until, *notice_end);
    if (const auto notice = frontend_.next_change()) until = std::min(until, *notice);
    if (const auto aside = status_aside_.ends(); aside && no_status_room_) {
        until = std::min(until, *aside);
    }
    for (const auto& line : lines_) {
        if (const auto at = line->next_service()) until = std::min(until, *at);
    }
    if (const auto at = transfer_.next_step()) until = std::min(until, *at);
    if (until <= now) return;
    // The log is written when the terminal has nothing to do, so a flood pays no write for it.
    flush_log();

    // Each descriptor the wait watches, with its events and what its readiness does; the
    // transfer's come last and have nothing to do here, as its step after the wait reads them.
    std::array<PollSource, 9> sources{};
    std::size_t count = 0;
    const auto watch = [&](int fd, short events, std::function<void()> when_ready) {
        sources[count++] = PollSource{
            pollfd{fd, events, 0},
            std::move(when_ready)
        };
    };
    // A full key queue leaves the user's terminal unread: polling it would end every wait.
    watch(keyboard_wanted() ? host_.input_fd() : -1, POLLIN, [this] {
        keyboard_readable_ = true;
        read_keyboard(true);
    });
    if (host_.wake_fd() >= 0) watch(host_.wake_fd(), POLLIN, [this] { host_.drain_wake(); });
    if (printer_.blocked_fd() >= 0) {
        watch(printer_.blocked_fd(), POLLOUT, [this] { printer_.mark_writable(); });
    }
    for (const auto& line : lines_) {
        short events = 0;
        if (line->wants_input()) events |= POLLIN;
        if (line->wants_output()) events |= POLLOUT;
        if (events != 0) watch(line->poll_fd(), events, [l = line.get()] { l->mark_ready(); });
    }
    for (const auto& poll : transfer_.polls()) {
        if (poll.fd < 0) continue;
        watch(poll.fd, static_cast<short>((poll.input ? POLLIN : 0) | (poll.output ? POLLOUT : 0)),
              {});
    }
    std::array<pollfd, sources.size()> fds{};
    for (std::size_t i = 0; i < count; ++i)
        fds[i] = sources[i].slot;
    const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(until - now);
    timespec timeout{static_cast<time_t>(wait.count() / 1000000000),
                     static_cast<long>(wait.count() % 1000000000)};
    const bool forever = until == TimePoint::max();
    const int ready = ::ppoll(fds.data(), count, forever ? nullptr : &timeout, nullptr);
    if (ready <= 0) return;
    for (std::size_t i = 0; i < count; ++i) {
        if (fds[i].revents != 0 && sources[i].when_ready) sources[i].when_ready();
    }
    if (transfer_.busy()) transfer_.pump(clock_.now());
}

} // namespace nelmo::platform::posix
