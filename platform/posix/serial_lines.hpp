// The serial lines of the real machine: a serial device driven through termios, a program on
// a pseudo-terminal, and the line of a port that no option sets. Input is read from the OS
// in chunks into the line's own buffer and handed out one interrupt at a time; nothing is
// read while the terminal has no room, so the OS buffer extends the ring.
#pragma once

#include "platform/platform.hpp"
#include "platform/posix/line_settings.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace nelmo::platform::posix {

class PosixLine : public SerialLine {
  public:
    PosixLine() = default;
    PosixLine(const PosixLine&) = delete;
    PosixLine& operator=(const PosixLine&) = delete;

    std::optional<SerialEvent> next_event(bool may_receive) override;
    bool transmitter_empty() override { return fd_ >= 0 && output_.empty(); }
    void transmit(std::uint8_t byte) override;
    void shut_down() override { may_receive_ = false; }

    // What the platform's wait polls: the line's descriptor, for input only when the terminal
    // last asked for bytes (a full ring would otherwise end every wait at once).
    int poll_fd() const { return fd_; }
    bool wants_input() const { return fd_ >= 0 && may_receive_ && !has_buffered_input(); }
    bool wants_output() const { return fd_ >= 0 && !output_.empty(); }
    // Bytes already read that the terminal may take now: a wait must not sleep.
    bool ready() const { return may_receive_ && has_buffered_input(); }
    // A poll found the descriptor readable (or hung up): read at the next chance.
    void mark_readable() { readable_ = true; }
    // Time-driven work (reopening a device, a program's end); the next time it is due.
    virtual void service(TimePoint now) { (void)now; }
    virtual std::optional<TimePoint> next_service() const { return std::nullopt; }
    // Called once per chunk read from the OS, so the frontend keeps up during a flood.
    void set_on_chunk(void (*callback)(void*), void* context) {
        on_chunk_ = callback;
        on_chunk_context_ = context;
    }

  protected:
    bool has_buffered_input() const { return event_next_ < event_count_; }
    // Reads one chunk into the event buffer; false when nothing came.
    bool read_chunk();
    // Turns raw bytes into interrupts; a device decodes its error marks here.
    virtual std::size_t decode(std::span<const std::uint8_t> raw, std::span<SerialEvent> events);
    // The descriptor failed (device unplugged, program ended).
    virtual void lost() = 0;
    void close_fd();
    void flush_output();

    int fd_ = -1;

  private:
    static constexpr std::size_t chunk_size = 4096;
    std::array<SerialEvent, chunk_size + 2> events_{};
    std::size_t event_count_ = 0;
    std::size_t event_next_ = 0;
    std::vector<std::uint8_t> output_;
    bool transmitter_interrupt_ = false;
    bool may_receive_ = false;
    bool readable_ = true;
    TimePoint last_empty_read_{};
    void (*on_chunk_)(void*) = nullptr;
    void* on_chunk_context_ = nullptr;
};

// A port no option sets: start-up refuses it, so it never carries anything.
class AbsentLine final : public SerialLine {
  public:
    void initialise(std::uint8_t) override {}
    std::optional<SerialEvent> next_event(bool) override { return std::nullopt; }
    bool transmitter_empty() override { return false; }
    void transmit(std::uint8_t) override {}
    std::uint8_t modem_status() override { return 0; }
    void set_break(bool) override {}
    void shut_down() override {}
    bool holds_back_itself() const override { return false; }
};

class DeviceLine final : public PosixLine {
  public:
    // `pinned_speed` > 0 replaces the speed bits of the line parameters.
    DeviceLine(std::string path, long pinned_speed);
    ~DeviceLine() override;
    // Opens and locks the device; an error text naming the holder, empty on success.
    std::string open();

    void initialise(std::uint8_t line_parameters) override;
    std::uint8_t modem_status() override;
    void set_break(bool on) override;
    bool holds_back_itself() const override { return false; }
    void service(TimePoint now) override;
    std::optional<TimePoint> next_service() const override;

  private:
    std::size_t decode(std::span<const std::uint8_t> raw, std::span<SerialEvent> events) override;
    void lost() override;
    std::string open_and_lock();
    // False when the driver refuses the speed.
    bool apply_line_parameters();
    void release_uucp_lock();

    std::string path_;
    long pinned_speed_;
    std::uint8_t line_parameters_ = 0x03 | 0xE0; // 9600 8N1 until the terminal initialises it
    MarkedInputDecoder marks_;
    ErrorCounts last_counts_{};
    bool counts_known_ = false;
    std::string uucp_lock_;
    std::uint8_t last_modem_ = 0;
    std::uint8_t cached_modem_ = 0;
    TimePoint modem_read_at_{};
    bool modem_read_ = false;
    TimePoint next_reopen_{};
    bool gone_ = false;
};

struct ProgramCommand {
    std::vector<std::string> argv;
    std::string term;
    std::string terminfo_dir; // added to the program's terminfo search path; may be empty
};

class ProgramLine final : public PosixLine {
  public:
    explicit ProgramLine(ProgramCommand command) : command_(std::move(command)) {}
    ~ProgramLine() override;

    void initialise(std::uint8_t line_parameters) override;
    std::uint8_t modem_status() override;
    void set_break(bool) override {}
    bool holds_back_itself() const override { return true; }
    void service(TimePoint now) override;
    std::optional<TimePoint> next_service() const override;

  private:
    void start();
    void lost() override;
    void reap();

    ProgramCommand command_;
    int child_ = -1;
    bool running_ = false;
    std::uint8_t last_modem_ = 0;
};

} // namespace nelmo::platform::posix
