// The real machine: the user's terminal as screen and keyboard, serial devices or programs on
// pseudo-terminals as the lines, files, a printer file or pipe, the clock and the signals.
#pragma once

#include "frontend/frame_room.hpp"
#include "frontend/hex_monitor.hpp"
#include "frontend/history_frontend.hpp"
#include "frontend/line_traffic.hpp"
#include "frontend/notice.hpp"
#include "frontend/session_frontend.hpp"
#include "frontend/status_row_aside.hpp"
#include "frontend/transfer_frontend.hpp"
#include "platform/platform.hpp"
#include "platform/posix/files/posix_files.hpp"
#include "platform/posix/files/posix_printer.hpp"
#include "platform/posix/keys/key_decoder.hpp"
#include "platform/posix/lines/line_options.hpp"
#include "platform/posix/lines/line_settings.hpp"
#include "platform/posix/lines/posix_line.hpp"
#include "platform/posix/paint_pacing.hpp"
#include "platform/posix/records/session_log.hpp"
#include "platform/posix/tty/host_terminal.hpp"
#include "platform/posix/tty/screen_painter.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nelmo::platform::posix {

inline constexpr std::size_t default_scrollback = 10000;
inline constexpr std::size_t most_scrollback = 1000000;

// Everything the platform is built from; what the lines are made with is its base.
struct PosixOptions : LineOptions {
    std::array<LineOption, 2> com{};
    std::string printer; // a path, or '|' and a command; empty: no printer
    bool printer_text = false;
    bool monochrome = false;
    Duration escape_time = escape_timeout; // how long a lone ESC waits to become the Esc key
    std::vector<std::pair<char, std::string>> drives;
    std::string settings_directory; // PARAMS.DAT and DIALER.DAT; empty: the current directory
    std::size_t scrollback = default_scrollback; // lines of history; 0: none
    bool xterm_keys = false;                     // keys go out as xterm sends them, Alt as Meta
    bool quiet = false;                          // the notice screen does not wait for a key
    frontend::TransferOptions transfers;
    SessionLogOptions log;
};

class PosixClock final : public Clock {
  public:
    TimePoint now() override;
    TimeOfDay time_of_day() override;
    std::uint32_t timer_ticks() override;

  private:
    long long ticks_second_ = -1;
    int ticks_seconds_of_day_ = 0;
};

// What lines are stamped with as a line feed leaves them: the moment the chunk being shown was
// read, while there is one, so a flood reads no clock for each line; any other line (a local
// echo, a message, a line held by Scroll Lock) the moment it is stamped.
class LineStampClock final : public Clock {
  public:
    explicit LineStampClock(Clock& clock) : clock_(clock) {}
    TimePoint now() override { return chunk_read_ ? *chunk_read_ : clock_.now(); }
    TimeOfDay time_of_day() override { return clock_.time_of_day(); }
    std::uint32_t timer_ticks() override { return clock_.timer_ticks(); }
    void chunk_read(TimePoint at) { chunk_read_ = at; }
    void chunk_shown() { chunk_read_.reset(); }

  private:
    Clock& clock_;
    std::optional<TimePoint> chunk_read_;
};

class PosixMachine final : public Machine {
  public:
    std::uint16_t equipment_word() override { return equipment; }
    std::uint16_t com_port_address(int index) override { return addresses[index & 1]; }
    const char* com_port_option(int index) override { return index == 1 ? "--com2" : "--com1"; }
    std::uint8_t dos_major_version() override { return 3; }
    bool break_checking() override { return break_state_; }
    void set_break_checking(bool on) override { break_state_ = on; }
    bool write_verify() override { return verify_state_; }
    void set_write_verify(bool on) override { verify_state_ = on; }
    bool notice_waits() override { return !quiet; }

    std::uint16_t equipment = 0;
    bool quiet = false;
    std::array<std::uint16_t, 2> addresses{};

  private:
    bool break_state_ = false;
    bool verify_state_ = false;
};

// The BIOS equipment list for the options: printers, serial ports, display.
std::uint16_t equipment_word_for(const PosixOptions& options);

class PosixPlatform;

class PosixKeyboard final : public Keyboard {
  public:
    explicit PosixKeyboard(PosixPlatform& platform) : platform_(platform) {}
    std::optional<Key> poll_key() override;
    void flush() override;
    std::uint8_t shift_state() override;
    bool take_key(Key key) override;
    void drop_keys_when_full(bool on) override;

  private:
    PosixPlatform& platform_;
};

class PosixPlatform final : public Platform, private frontend::SessionHooks, private LineTap {
  public:
    explicit PosixPlatform(const PosixOptions& options);
    ~PosixPlatform() override;
    // Opens the devices and the printer; an error text for the user, empty on success.
    std::string open();
    // Takes over the user's terminal; an error text, empty on success.
    std::string start_frontend();
    // Gives the terminal back and returns the exit messages to print there.
    std::string stop_frontend();
    // The signal that ended the program, 0 if none.
    int ending_signal() const { return HostTerminal::termination_signal(); }

    // The port last asked for is the one the terminal uses: the frontend's keys drive its line.
    SerialLine& serial_line(int port_index) override {
        active_port_ = port_index & 1;
        return *lines_[active_port_];
    }
    Keyboard& keyboard() override { return keyboard_; }
    Clock& clock() override { return clock_; }
    Printer& printer() override { return printer_; }
    Machine& machine() override { return machine_; }
    Files& files() override { return files_; }
    // The speaker's tone, for the terminal and for the frontend's refused keys alike.
    void beep() override;
    void wait_until(TimePoint deadline) override;
    void wait_idle(TimePoint next_change) override;
    // A signal, or the end of the built-in shell.
    bool termination_requested() override;
    void exit_message(std::string_view text) override { exit_text_ += text; }
    void terminal_on_line(bool on) override;

  private:
    friend class PosixKeyboard;
    // Reads the user's terminal when due (at most once a millisecond unless a poll saw input),
    // no more than the key queue has room for unless keys beyond it are to be dropped.
    void read_keyboard(bool now);
    bool keyboard_wanted() const { return dropping_keys_ || keys_.room() > 0; }
    // Paints when the screen changed and the last paint is old enough (or `at_once`).
    void refresh_screen(bool at_once);
    void paint_with_notice();
    // What the line has to tell over the status row stands there as a notice.
    void show_line_word();
    // Paints a picture of the screen, fitted into a terminal without a status row's room.
    void paint_picture(const PageCells& picture, CursorPosition cursor, CursorStyle style,
                       frontend::StatusNotice notice);
    void follow_job_control();
    // A change is waiting for the paint interval to pass.
    bool paint_pending();
    // Sleeps in poll until input, a signal, the deadline, or the next paint or line service.
    void sleep_until(TimePoint deadline);
    void check_size();
    // A host's ZMODEM start taken up, and the bytes of a running transfer moved.
    void serve_transfer();
    // Writes the session log's gathered bytes, and tells a failure to write once.
    void flush_log();
    // What the lines receive and send goes to the session log and the hex monitor.
    void received(std::span<const std::uint8_t> bytes, TimePoint now) override;
    void sent(std::uint8_t byte, TimePoint now) override;
    // The picture of an open view of the frontend, or null when the page is painted.
    const PageCells* view_frame();
    void tell_log_failure();
    static void on_line_chunk(void* self);
    frontend::LineView line_view() override;
    std::optional<OutputLines> press_modem_key(ModemKey key) override;
    TimePoint now() override { return clock_.now(); }

    PosixOptions options_;
    HostTerminal host_;
    KeyDecoder keys_;
    frontend::HistoryFrontend history_view_{history(), video(), host_, keys_};
    frontend::SessionFrontend frontend_{history_view_, video(), *this};
    frontend::LineTraffic traffic_;
    frontend::HexMonitor hex_monitor_{traffic_, video(), &frontend_, frontend::time_of_day_mark};
    ScreenPainter painter_;
    PosixKeyboard keyboard_{*this};
    PosixClock clock_;
    LineStampClock stamp_clock_{clock_};
    PosixPrinter printer_;
    PosixMachine machine_;
    PosixFiles files_;
    std::array<std::unique_ptr<PosixLine>, 2> lines_;
    int active_port_ = 0;
    // Declared after the lines: it gives its line back before the lines go.
    frontend::TransferFrontend transfer_{options_.transfers,
                                         [this]() -> PosixLine& { return *lines_[active_port_]; },
                                         [this] { beep(); }};
    // The picture painted with the transfer window or the notice over it, or the page fitted
    // to a terminal without a row for the status row (never two of them at once).
    frontend::FrameRoom over_frame_;
    std::uint64_t painted_transfer_generation_ = 0;
    SessionLog log_;
    std::optional<TextLog> text_log_;
    frontend::Notice notice_;
    std::uint64_t painted_notice_generation_ = 0;
    std::uint64_t shown_word_generation_ = 0;
    std::string exit_text_;
    std::string paint_buffer_;
    std::uint64_t painted_generation_ = ~std::uint64_t{0};
    std::uint64_t painted_view_generation_ = 0;
    std::uint64_t painted_hex_generation_ = 0;
    PaintPacing pacing_; // on the coarse clock
    TimePoint last_keyboard_read_{};
    TimePoint last_drop_beep_{};
    bool keyboard_readable_ = true;
    bool dropping_keys_ = false;
    bool too_small_ = false;
    // The user's terminal has the terminal's lines but no row for the status row.
    bool no_status_room_ = false;
    bool on_line_ = false;
    // Freed memory is given back to the system at the next idle wait.
    bool give_back_due_ = false;
    frontend::StatusRowAside status_aside_;
    frontend::FrameRoom fitted_frame_;
};

} // namespace nelmo::platform::posix
