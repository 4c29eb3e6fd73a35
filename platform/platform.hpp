// What the subsystems reach of the machine: the serial line, keyboard, clock, speaker, printer,
// equipment list and DOS, the files, and the video memory. Two implementations: virtual
// (headless and deterministic, for tests and replay) and POSIX (the real machine).
#pragma once

#include "platform/history.hpp"
#include "platform/time_point.hpp"
#include "platform/video_memory.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nelmo::platform {

// One interrupt of the serial line, as the 8250's identification register names its cause.
struct SerialEvent {
    enum class Cause : std::uint8_t {
        transmitter_empty = 0x02,
        received_data = 0x04,
        line_status = 0x06,
    };
    Cause cause = Cause::received_data;
    std::uint8_t data = 0;
    std::uint8_t line_status = 0; // with Cause::line_status: overrun 0x02, parity 0x04,
                                  // framing 0x08, break 0x10
};

class SerialLine {
  public:
    virtual ~SerialLine() = default;
    // Programs the line from the BIOS serial initialisation byte; DTR and RTS on.
    virtual void initialise(std::uint8_t line_parameters) = 0;
    // The next pending interrupt. Received bytes are offered only when `may_receive`, so that
    // bytes the ring has no room for stay in the line (the OS buffer extends the ring).
    virtual std::optional<SerialEvent> next_event(bool may_receive) = 0;
    // The common case of next_event(true) in bulk: received bytes without a line-status report,
    // at most `into.size()`, in order, up to the next event of any other kind. 0 when the next
    // event is not such a byte or nothing is pending; next_event serves it then.
    virtual std::size_t receive_bytes(std::span<std::uint8_t> into) {
        (void)into;
        return 0;
    }
    // Line status bit 0x20: the transmitter holding register may be written.
    virtual bool transmitter_empty() = 0;
    // Writes what was transmitted and looks at the line again at once, without waiting: for a
    // reader that must see the peer's answer to each byte before it sends the next.
    virtual void serve_now() {}
    virtual void transmit(std::uint8_t byte) = 0;
    // Modem status register in the 8250 layout: CD 0x80, RI 0x40, DSR 0x20, CTS 0x10 and the
    // change bits 0x01-0x08.
    virtual std::uint8_t modem_status() = 0;
    virtual void set_break(bool on) = 0;
    // Receive and transmit interrupts off; DTR and RTS stay on so a modem stays connected.
    virtual void shut_down() = 0;
    // A line that holds its sender back by itself (a program on a pseudo-terminal) gets no
    // flow-control XOFF: the terminal takes bytes from it only below the XOFF threshold.
    virtual bool holds_back_itself() const = 0;
    // The speed and format the line runs with whatever the line parameters say ("115200
    // 8N1"), when the command line set them; empty otherwise.
    virtual std::string command_line_settings() const { return {}; }
};

// Modifier bits of a key, as xterm numbers them.
inline constexpr std::uint8_t key_shift = 1;
inline constexpr std::uint8_t key_alt = 2;
inline constexpr std::uint8_t key_ctrl = 4;

// A PC key: `code` is the character, or 0 for an extended key named by `scan`. Keys read for a
// host that takes them as xterm sends them carry the modifiers held beyond what the scan code
// says (Shift-Home, Ctrl-Shift-Right); 0 otherwise.
struct Key {
    std::uint8_t code = 0;
    std::uint8_t scan = 0;
    std::uint8_t modifiers = 0;
    bool extended() const { return code == 0; }
    friend bool operator==(const Key&, const Key&) = default;
};

// BIOS keyboard shift state bits.
inline constexpr std::uint8_t scroll_lock_bit = 0x10;
inline constexpr std::uint8_t num_lock_bit = 0x20;
inline constexpr std::uint8_t caps_lock_bit = 0x40;

// The keys typed and not yet read wait in a queue of bounded size. While it is full the user's
// terminal is not read, so further keys wait in the system's buffer and none is lost.
class Keyboard {
  public:
    virtual ~Keyboard() = default;
    virtual std::optional<Key> poll_key() = 0;
    // Drops every key typed and not yet read.
    virtual void flush() = 0;
    virtual std::uint8_t shift_state() = 0;
    // Takes `key` out of the keys typed, wherever it waits, and says whether it was there; a
    // key dropped for want of room (below) counts as there, so a waiting program sees it.
    virtual bool take_key(Key key) = 0;
    // While on, the user's terminal is read even with the queue full, and the keys beyond the
    // bound are dropped with a beep, as a PC's full keyboard buffer does.
    virtual void drop_keys_when_full(bool on) = 0;
};

struct TimeOfDay {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};

// The BIOS timer tick count at a time of day: 1,193,182 / 65,536 ticks a second (about 18.2)
// since midnight, worked out exactly in integers.
constexpr std::uint32_t timer_ticks_at(std::int64_t seconds, std::int64_t nanoseconds) {
    constexpr std::int64_t timer_hz = 1193182;
    constexpr std::int64_t per_tick = 65536;
    return static_cast<std::uint32_t>(
        (seconds * timer_hz + nanoseconds * timer_hz / 1'000'000'000) / per_tick);
}
static_assert(timer_ticks_at(1, 0) == 18 && timer_ticks_at(3600, 0) == 65543);
// One tick, rounded up: a wait of n ticks never ends before n ticks have passed.
inline constexpr Duration timer_tick{54'925'494};
static_assert(timer_ticks_at(86399, 999'999'999) == 1'573'042);

class Clock {
  public:
    virtual ~Clock() = default;
    virtual TimePoint now() = 0;
    virtual TimeOfDay time_of_day() = 0;
    // The BIOS timer tick count: 18.2 ticks a second since midnight.
    virtual std::uint32_t timer_ticks() = 0;
};

// BIOS printer status bits.
inline constexpr std::uint8_t printer_time_out = 0x01;
inline constexpr std::uint8_t printer_io_error = 0x08;
inline constexpr std::uint8_t printer_selected = 0x10;
inline constexpr std::uint8_t printer_out_of_paper = 0x20;
inline constexpr std::uint8_t printer_not_busy = 0x80;

class Printer {
  public:
    virtual ~Printer() = default;
    // Takes one byte, or says false while the printer is busy and cannot take it yet; never
    // waits. After an I/O error bytes are taken and lost.
    virtual bool print(std::uint8_t byte) = 0;
    // BIOS printer status: bit 0x80 clear while busy.
    virtual std::uint8_t status() = 0;
};

class Machine {
  public:
    virtual ~Machine() = default;
    // BIOS equipment list: printers in bits 14-15, serial ports 9-11, video mode 4-5.
    virtual std::uint16_t equipment_word() = 0;
    // BIOS COM port table: the UART address of COM1 (index 0) or COM2 (index 1), 0 if absent.
    virtual std::uint16_t com_port_address(int index) = 0;
    // The option that sets the line of a port, for the message when a port is absent.
    virtual const char* com_port_option(int index) = 0;
    // 0 for DOS 1.x.
    virtual std::uint8_t dos_major_version() = 0;
    virtual bool break_checking() = 0;
    virtual void set_break_checking(bool on) = 0;
    virtual bool write_verify() = 0;
    virtual void set_write_verify(bool on) = 0;
    // Whether the notice screen waits for a key before the terminal goes on.
    virtual bool notice_waits() { return true; }
};

// A DOS file control block: the fields the program sets and what the platform keeps open.
struct FileControlBlock {
    std::uint8_t drive = 0; // 0 = current drive, 1 = A:
    std::array<char, 8> name{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::array<char, 3> extension{' ', ' ', ' '};
    std::uint16_t record_size = 128;
    std::uint32_t current_record = 0;
    std::uint32_t file_size = 0; // set by open and create, kept by writes
    int handle = -1;             // the platform's open file, -1 when closed
};

// An open file of the handle services, -1 when closed.
struct FileHandle {
    int value = -1;
    bool is_open() const { return value >= 0; }
};

// Results of sequential FCB reads and writes, as DOS codes them.
inline constexpr std::uint8_t record_read = 0;
inline constexpr std::uint8_t record_end_of_file = 1;
inline constexpr std::uint8_t record_partial = 3;
inline constexpr std::uint8_t record_written = 0;
inline constexpr std::uint8_t record_disk_full = 1;

// parse_file_name: a name with a wildcard, or a drive that is not there.
inline constexpr std::uint8_t parse_wildcards = 0x01;
inline constexpr std::uint8_t parse_bad_drive = 0xFF;

enum class CriticalAnswer : std::uint8_t { ignore = 0, retry = 1, abort = 2 };

// Called by the file services when a disk operation fails in the hardware.
class CriticalErrorHandler {
  public:
    virtual ~CriticalErrorHandler() = default;
    virtual CriticalAnswer critical_error(std::uint8_t error_class) = 0;
};

// The DOS file, drive and directory services. FCBs serve the settings files and, under DOS 1,
// the transfer files; paths and handles serve the transfer files from DOS 2 on. A path is
// "[d:][path]name" with \ or / between names. Drives are numbered 0 = A: except where a
// service says 0 means the default drive. A failure in the hardware goes to the critical-error
// handler, whose retry repeats the operation and whose ignore lets it report success.
class Files {
  public:
    virtual ~Files() = default;

    virtual bool find_file(const FileControlBlock& fcb) = 0;
    virtual bool open_file(FileControlBlock& fcb) = 0;
    virtual bool create_file(FileControlBlock& fcb) = 0;
    // One record of fcb.record_size at fcb.current_record, which then advances; a partial
    // record is filled out with 0x00.
    virtual std::uint8_t read_record(FileControlBlock& fcb, std::span<std::uint8_t> record) = 0;
    virtual std::uint8_t write_record(FileControlBlock& fcb,
                                      std::span<const std::uint8_t> record) = 0;
    virtual bool close_file(FileControlBlock& fcb) = 0;
    virtual bool delete_file(const FileControlBlock& fcb) = 0;

    // A regular file is there.
    virtual bool find_file(std::string_view path) = 0;
    // For reading; a directory or a device is not opened.
    virtual std::optional<FileHandle> open_file(std::string_view path) = 0;
    // New, empty and open for writing. A file of that name is not replaced: the caller has
    // asked the user and deleted it first, so nothing is overwritten unasked.
    virtual std::optional<FileHandle> create_file(std::string_view path) = 0;
    // Up to record.size() bytes from where the last read ended, the rest filled out with 0x00:
    // the count read (0 at the end of the file), nothing when the read failed.
    virtual std::optional<std::size_t> read_record(FileHandle& file,
                                                   std::span<std::uint8_t> record) = 0;
    // False when not every byte went to the disk (a full disk). Records may wait a moment on
    // their way; a later write, a read, the close or commit_records then reports their failure.
    virtual bool write_record(FileHandle& file, std::span<const std::uint8_t> record) = 0;
    // Writes at once the records of `file` that wait on their way: false when they, or earlier
    // ones whose failure was not reported yet, did not all reach the disk. For a caller that
    // must know its records are saved: before acknowledging them, or when its input pauses.
    // A file not open has nothing on its way.
    virtual bool commit_records(FileHandle& file) = 0;
    // A close that fails leaves nothing to close again.
    virtual bool close_file(FileHandle& file) = 0;
    virtual bool delete_file(std::string_view path) = 0;
    // Why the last create that failed did, in the system's words ("Read-only file system");
    // empty when the system gave none.
    virtual std::string failure_reason() const = 0;

    virtual std::uint8_t current_drive() = 0;
    // A drive that is not there leaves the default as it is.
    virtual void select_drive(std::uint8_t drive) = 0;
    // The current directory of the default drive below its root, \ between names.
    virtual std::string current_directory() = 0;
    // The path may name another drive, whose current directory it then changes.
    virtual bool change_directory(std::string_view path) = 0;
    // The free bytes of a drive (0 = the default, 1 = A:), nothing for a drive not there.
    virtual std::optional<std::uint64_t> free_space(std::uint8_t drive) = 0;

    // The DOS 1 name parse: "[d:]name[.ext]" into the FCB after any leading blanks; an omitted
    // drive, name or extension keeps what the FCB holds. 0, parse_wildcards or parse_bad_drive.
    std::uint8_t parse_file_name(std::string_view text, FileControlBlock& fcb);

    void set_critical_error_handler(CriticalErrorHandler* handler) { critical_ = handler; }

    // Where the settings files are kept, as the user reads it, for the notice screen.
    virtual std::string settings_place() const { return "the current directory"; }

  protected:
    CriticalErrorHandler* critical_ = nullptr;
};

// "NAME.EXT" of an FCB in upper case, without the dot when the extension is blank.
std::string fcb_file_name(const FileControlBlock& fcb);

// What the terminal's keyboard step looks at between two displayed characters: raised by the
// platform whenever something may have changed what that step would find (a key typed, a
// signal, the clock moved on, the shift state or a modem line changed, a wait ended). While it
// is down the step has nothing to look at; the terminal lowers it before it looks.
class Attention {
  public:
    bool raised() const { return raised_; }
    void raise() { raised_ = true; }
    void lower() { raised_ = kept_raised_; }
    // Never lowered again: every step looks at everything, the reference for what the flag
    // saves.
    void keep_raised() { raised_ = kept_raised_ = true; }

  private:
    bool raised_ = true;
    bool kept_raised_ = false;
};

class Platform {
  public:
    Platform() { video_.keep_history_in(&history_); }
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;
    virtual ~Platform() = default;
    VideoMemory& video() { return video_; }
    Attention& attention() { return attention_; }
    // The lines that scrolled off the terminal screen; it keeps none until given a limit.
    History& history() { return history_; }
    const History& history() const { return history_; }
    virtual SerialLine& serial_line(int port_index) = 0;
    virtual Keyboard& keyboard() = 0;
    virtual Clock& clock() = 0;
    virtual Printer& printer() = 0;
    virtual Machine& machine() = 0;
    virtual Files& files() = 0;
    // Starts the speaker's one tone; its length is the caller's wait.
    virtual void beep() = 0;
    // Sleeps until serial input, a key or a signal may be there, or the deadline passes.
    virtual void wait_until(TimePoint deadline) = 0;
    // Sleeps while the terminal has nothing to do: as wait_until, with `next_change` the moment
    // the status line next changes by itself (TimePoint::max() for never). A platform may wake
    // sooner, at an idle step of its own.
    virtual void wait_idle(TimePoint next_change) = 0;
    // A signal asked the program to end: the next polling point takes the exit path.
    virtual bool termination_requested() = 0;
    // Words the ending path shows ("NELMO Terminated...", a refusal's messages), to be shown
    // in the user's own terminal once it is restored.
    virtual void exit_message(std::string_view text) = 0;
    // The terminal shows ON LINE (its main loop has the line) or LOCAL (a local screen or a
    // transfer of its own has it). What a frontend does with the line waits for ON LINE.
    virtual void terminal_on_line(bool on) { (void)on; }

  private:
    VideoMemory video_;
    History history_;
    Attention attention_;
};

} // namespace nelmo::platform
