// The headless, deterministic platform: serial bytes and line status injected or scheduled,
// bytes transmitted recorded, a key queue, a clock that moves only when told (or when the
// program waits), beeps counted, printer bytes captured, files kept in memory.
#pragma once

#include "platform/platform.hpp"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace nelmo::platform {

// A value a test sets directly; every assignment raises the platform's attention, as the
// change it stands for would on the machine.
template <typename T> class Watched {
  public:
    Watched(Attention& attention, T value) : attention_(attention), value_(value) {}
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;
    Watched& operator=(T value) {
        value_ = value;
        attention_.raise();
        return *this;
    }
    operator T() const { return value_; }

  private:
    Attention& attention_;
    T value_;
};

// The keys typed and not yet read; a key put in raises the platform's attention.
class TypedKeys : public std::deque<Key> {
  public:
    explicit TypedKeys(Attention& attention) : attention_(attention) {}
    void push_back(Key key) {
        std::deque<Key>::push_back(key);
        attention_.raise();
    }

  private:
    Attention& attention_;
};

// Thrown by a wait that nothing can ever end: no key queued, no serial byte to come.
struct VirtualStarved {};

class VirtualClock final : public Clock {
  public:
    explicit VirtualClock(Attention& attention) : attention_(attention) {}
    TimePoint now() override { return now_; }
    TimeOfDay time_of_day() override;
    std::uint32_t timer_ticks() override;
    void advance(Duration d) {
        now_ += d;
        attention_.raise();
    }
    void set(TimePoint t) {
        now_ = t;
        attention_.raise();
    }
    // The time of day at virtual time zero, in seconds since midnight.
    void set_start_of_day(int seconds) { start_of_day_ = seconds; }

  private:
    Attention& attention_;
    TimePoint now_{};
    int start_of_day_ = 12 * 3600;
};

class VirtualLine final : public SerialLine {
  public:
    VirtualLine(VirtualClock& clock, Attention& attention)
        : modem_status_value(attention, 0xB0), clock_(clock) {}

    // Bytes that arrive now, without a line status; kept as one run, not an entry per byte.
    void inject(std::string_view bytes);
    void inject(std::span<const std::uint8_t> bytes);
    void inject_byte(std::uint8_t byte);
    // A byte that arrives with a line-status report.
    void inject_with_status(std::uint8_t byte, std::uint8_t line_status);
    void schedule(TimePoint at, std::uint8_t byte);
    void schedule_with_status(TimePoint at, std::uint8_t byte, std::uint8_t line_status);
    // Runs `action` once the clock has reached `at`, before the bytes due then: a scripted host
    // acts on time-outs of its own. Wakes a wait like an arrival.
    void call_at(TimePoint at, std::function<void()> action);
    bool has_pending_input() const { return !arrivals_.empty() || !calls_.empty(); }
    std::optional<TimePoint> next_arrival() const;

    void initialise(std::uint8_t line_parameters) override;
    std::optional<SerialEvent> next_event(bool may_receive) override;
    std::size_t receive_bytes(std::span<std::uint8_t> into) override;
    bool transmitter_empty() override { return !stuck; }
    void transmit(std::uint8_t byte) override;
    std::uint8_t modem_status() override { return modem_status_value; }
    void set_break(bool on) override;
    void shut_down() override { shut_down_count++; }
    bool holds_back_itself() const override { return holds_back; }
    std::string command_line_settings() const override { return pinned; }

    std::vector<std::uint8_t> sent;
    // A scripted host: called with each byte sent, after it is recorded.
    std::function<void(std::uint8_t)> on_transmit;
    struct BreakChange {
        TimePoint at;
        bool on;
    };
    std::vector<BreakChange> breaks;
    std::vector<std::uint8_t> initialisations; // line_parameters of each initialise
    int shut_down_count = 0;
    bool stuck = false;                       // the transmitter never reports empty
    bool holds_back = false;                  // behaves like a program on a pseudo-terminal
    std::string pinned;                       // the speed and format a command line set
    Watched<std::uint8_t> modem_status_value; // CD, DSR, CTS at first

  private:
    // One event, or with `run` > 0 that many received bytes from the front of `run_bytes_`.
    struct Arrival {
        TimePoint at;
        SerialEvent event;
        std::size_t run = 0;
    };
    VirtualClock& clock_;
    std::deque<Arrival> arrivals_;
    std::vector<std::uint8_t> run_bytes_;
    std::size_t run_next_ = 0;
    void schedule_event(TimePoint at, const SerialEvent& event);
    std::multimap<TimePoint, std::function<void()>> calls_;
    // Inline: every delivery asks, and most lines have no call waiting.
    void run_due_calls() {
        if (!calls_.empty()) run_calls_until_now();
    }
    void run_calls_until_now();
    bool transmitter_interrupt_pending_ = false;
};

// Keys typed now, or scheduled to be typed at a moment of the clock; no bound on the queue.
class VirtualKeyboard final : public Keyboard {
  public:
    VirtualKeyboard(VirtualClock& clock, Attention& attention)
        : keys(attention), shift_state_value(attention, 0), clock_(clock), attention_(attention) {}
    std::optional<Key> poll_key() override;
    void flush() override {
        keys.clear();
        flushes++;
    }
    std::uint8_t shift_state() override { return shift_state_value; }
    bool take_key(Key key) override;
    void drop_keys_when_full(bool on) override { dropping_when_full = on; }

    void type(std::string_view text);
    void press(std::uint8_t scan) { keys.push_back(Key{0, scan}); }
    void schedule(TimePoint at, Key key);
    std::optional<TimePoint> next_arrival() const;

    TypedKeys keys;
    Watched<std::uint8_t> shift_state_value;
    int flushes = 0;
    bool dropping_when_full = false;

  private:
    // Scheduled keys whose time has come join the queue.
    void take_arrivals();
    struct Arrival {
        TimePoint at;
        Key key;
    };
    VirtualClock& clock_;
    Attention& attention_;
    std::deque<Arrival> arrivals_;
};

class VirtualPrinter final : public Printer {
  public:
    explicit VirtualPrinter(VirtualClock& clock) : clock_(clock) {}
    bool print(std::uint8_t byte) override {
        if (busy()) return false;
        printed.push_back(byte);
        return true;
    }
    std::uint8_t status() override {
        return busy() ? status_value & ~printer_not_busy : status_value;
    }
    bool busy() const { return clock_.now() < busy_until; }

    std::vector<std::uint8_t> printed;
    std::uint8_t status_value = printer_not_busy | printer_selected;
    // Takes nothing until then, as a printer off line or a reader that stopped reading.
    TimePoint busy_until{};

  private:
    VirtualClock& clock_;
};

class VirtualMachine final : public Machine {
  public:
    std::uint16_t equipment_word() override { return equipment; }
    std::uint16_t com_port_address(int index) override { return com_addresses[index & 1]; }
    const char* com_port_option(int index) override { return index == 0 ? "--com1" : "--com2"; }
    std::uint8_t dos_major_version() override { return dos_major; }
    bool break_checking() override { return break_state; }
    void set_break_checking(bool on) override { break_state = on; }
    bool write_verify() override { return verify_state; }
    void set_write_verify(bool on) override { verify_state = on; }

    std::uint16_t equipment = 0x0220; // 80-column colour, one serial port, no printer
    std::array<std::uint16_t, 2> com_addresses{0x3F8, 0x2F8};
    std::uint8_t dos_major = 3;
    bool break_state = false;
    bool verify_state = false;
};

// Files in memory, by full path in upper case ("C:\NAME.EXT", "C:\DIR\NAME.EXT"), on
// drives A: and C: unless a test sets others up; C: is the default drive.
class VirtualFiles final : public Files {
  public:
    VirtualFiles();

    bool find_file(const FileControlBlock& fcb) override;
    bool open_file(FileControlBlock& fcb) override;
    bool create_file(FileControlBlock& fcb) override;
    std::uint8_t read_record(FileControlBlock& fcb, std::span<std::uint8_t> record) override;
    std::uint8_t write_record(FileControlBlock& fcb, std::span<const std::uint8_t> record) override;
    bool close_file(FileControlBlock& fcb) override;
    bool delete_file(const FileControlBlock& fcb) override;

    bool find_file(std::string_view path) override;
    std::optional<FileHandle> open_file(std::string_view path) override;
    std::optional<FileHandle> create_file(std::string_view path) override;
    std::optional<std::size_t> read_record(FileHandle& file,
                                           std::span<std::uint8_t> record) override;
    bool write_record(FileHandle& file, std::span<const std::uint8_t> record) override;
    bool commit_records(FileHandle& file) override;
    bool close_file(FileHandle& file) override;
    bool delete_file(std::string_view path) override;
    std::string failure_reason() const override { return create_failure_reason; }

    std::uint8_t current_drive() override { return static_cast<std::uint8_t>(current_ - 'A'); }
    void select_drive(std::uint8_t drive) override;
    std::string current_directory() override;
    bool change_directory(std::string_view path) override;
    std::optional<std::uint64_t> free_space(std::uint8_t drive) override;

    // The full path a typed path or an FCB names; nothing for a drive that is not there.
    std::optional<std::string> full_path(std::string_view path) const;
    std::string full_path(const FileControlBlock& fcb) const;
    // Runs the critical-error handler as DOS would; true when the operation is to be retried.
    bool raise_critical_error(std::uint8_t error_class);

    struct Drive {
        std::uint64_t free_bytes = 1u << 20; // writes beyond this report a full disk
        std::string current_directory;       // below the root, \ between names
    };
    std::map<char, Drive> drives;
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::set<std::string> directories; // full paths, "C:\DIR"
    bool fail_create = false;
    std::string create_failure_reason; // what the system says when a create fails
    bool fail_open = false;            // e.g. a file the user may not read
    bool fail_read = false;            // reads report an error, nothing is delivered
    bool fail_close = false;           // closes fail, and the file is gone all the same
    int failing_closes = 0; // this many closes fail, the file kept open (a changed diskette)
    // Handle writes wait on their way as on a real disk: one beyond the free space reports
    // success, and its failure is told by the next write, commit_records or the close.
    bool write_behind = false;
    int drive_not_ready = 0;         // this many operations meet a not-ready drive first
    std::uint8_t error_class = 0x00; // passed with each of them; bit 7 set: not a disk error
    int critical_errors = 0;
    int open_count() const { return static_cast<int>(open_.size()); }

  private:
    struct OpenFile {
        std::string path;
        std::size_t position = 0; // where the next handle read or write starts
    };
    // False when the operation fails; an ignore lets it go on as if nothing happened.
    bool hardware_ok();
    bool close_fails();
    Drive* drive_of(const std::string& full);
    int open_path(const std::string& full);
    // Writes at `start` of an open file within the drive's free space.
    bool write_at(const std::string& full, std::size_t start, std::span<const std::uint8_t> data);
    std::size_t read_at(const std::string& full, std::size_t start, std::span<std::uint8_t> data);
    bool is_directory(const std::string& full) const;

    char current_ = 'C';
    std::map<int, OpenFile> open_;
    std::set<int> lost_; // handles whose records waiting on their way did not reach the disk
    int next_handle_ = 1;
};

class VirtualPlatform final : public Platform {
  public:
    static constexpr Duration idle_step = std::chrono::milliseconds(50);
    VirtualPlatform();

    SerialLine& serial_line(int port_index) override { return port_index == 1 ? com2 : com1; }
    Keyboard& keyboard() override { return keys; }
    Clock& clock() override { return time; }
    Printer& printer() override { return printer_port; }
    Machine& machine() override { return pc; }
    Files& files() override { return disk; }
    void beep() override { beeps++; }
    void wait_until(TimePoint deadline) override;
    // A short step whatever the status line will do, so that a replay's timing never depends
    // on the clock.
    void wait_idle(TimePoint) override { wait_until(time.now() + idle_step); }
    bool termination_requested() override { return terminate; }
    void exit_message(std::string_view text) override { exit_text += text; }

    VirtualClock time{attention()};
    VirtualLine com1{time, attention()};
    VirtualLine com2{time, attention()};
    VirtualKeyboard keys{time, attention()};
    VirtualPrinter printer_port{time};
    VirtualMachine pc;
    VirtualFiles disk;
    int beeps = 0;
    Watched<bool> terminate{attention(), false};
    std::string exit_text;
    // Called by a wait that nothing can end; throws VirtualStarved unless replaced.
    std::function<void()> on_starved;
    // Virtual time a wait may pass with no input in sight before it counts as starved.
    Duration starvation_limit = std::chrono::minutes(10);

  private:
    Duration starving_for_{};
};

// Plays a stream to COM1 one byte at a time: the next byte is given only when the terminal
// waits or idles with nothing to read, so the ring never holds more than a byte or two. A pause
// keeps the line quiet for a second, as a host that stops half-way through a sequence would;
// the second starts once the terminal has worked off what came before and idles, as it does
// when the whole stream is in the line at once: a wait of its own work (a beep, a pause) is
// no moment of the host's.
class OneByOneFeed {
  public:
    explicit OneByOneFeed(VirtualPlatform& platform);
    void add_byte(std::uint8_t byte) { items_.push_back(Item{Item::Kind::data, byte, 0}); }
    void add_with_status(std::uint8_t byte, std::uint8_t line_status) {
        items_.push_back(Item{Item::Kind::with_status, byte, line_status});
    }
    void add_pause() { items_.push_back(Item{Item::Kind::pause, 0, 0}); }
    // Runs `run_until_idle` (the caller's, which may restart the terminal) until the stream
    // is all delivered and taken.
    template <typename RunUntilIdle> void play(RunUntilIdle run_until_idle) {
        for (;;) {
            run_until_idle();
            if (const auto at = platform_.com1.next_arrival()) {
                if (*at > platform_.time.now()) platform_.time.set(*at);
            } else if (!give_next(true)) {
                return;
            }
        }
    }

  private:
    struct Item {
        enum class Kind : std::uint8_t { data, with_status, pause };
        Kind kind;
        std::uint8_t byte;
        std::uint8_t line_status;
    };
    // Puts the next byte in the line: now, or, only when the terminal idles, a second from now
    // after a pause. False when nothing was given.
    bool give_next(bool idle);

    VirtualPlatform& platform_;
    std::deque<Item> items_;
    TimePoint last_given_{};
};

// The text of one row of a page, CP437 codes as bytes.
std::string row_text(const VideoMemory& video, int page, int row);

} // namespace nelmo::platform
