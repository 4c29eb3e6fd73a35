// What every line of the real machine shares: its descriptor read in chunks into a buffer of
// interrupts and handed out one at a time (nothing is read while the terminal has no room, so
// the OS buffer extends the ring), an output buffer written without blocking, the hooks a
// kind uses to decode what it reads and encode what it sends, the modem change bits, and the
// retry every second of a line that went away. Each kind of line is a file of its own.
#pragma once

#include "platform/platform.hpp"
#include "platform/posix/keys/key_decoder.hpp"
#include "platform/posix/lines/line_settings.hpp"
#include "platform/posix/lines/line_tap.hpp"
#include "platform/posix/lines/modem_control.hpp"
#include "platform/posix/lines/zmodem_start.hpp"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nelmo::platform::posix {

struct LineOptions;

// The modem status register's change bits, worked out against the lines last read: delta
// CTS 0x01, delta DSR 0x02, trailing edge of RI 0x04, delta CD 0x08.
class ModemDeltas {
  public:
    std::uint8_t with_deltas(std::uint8_t lines);

  private:
    std::uint8_t last_ = 0;
};

inline constexpr std::uint8_t modem_cts = 0x10;
inline constexpr std::uint8_t modem_dsr = 0x20;
inline constexpr std::uint8_t modem_ri = 0x40;
inline constexpr std::uint8_t modem_cd = 0x80;
// The lines of a connected peer that has no modem lines of its own.
inline constexpr std::uint8_t modem_connected = modem_cd | modem_dsr | modem_cts;

// What the help shows of a line beside its name: whether it is up, its settings where it has
// any, the modem lines, and the bytes it carried.
struct LineReport {
    bool up = false;
    std::string settings;               // "115200 8N1", empty for a line without a speed
    std::optional<OutputLines> outputs; // DTR and RTS, where the line drives them
    std::optional<FlowControl> flow;
    std::uint8_t modem = 0; // CD, RI, DSR and CTS as the 8250 places them
    std::uint64_t bytes_in = 0;
    std::uint64_t bytes_out = 0;
    std::string lock; // what the line holds locked, empty for none
    std::string node; // the device a LINE named by its identity leads to, empty for others
};

// "115200 8N1".
std::string settings_text(long speed, const LineSettings& settings);

class PosixLine : public SerialLine {
  public:
    PosixLine() = default;
    PosixLine(const PosixLine&) = delete;
    PosixLine& operator=(const PosixLine&) = delete;

    // Takes the line at start (opens, locks, connects); an error text naming the line and the
    // reason, empty on success.
    virtual std::string open() { return {}; }

    // By default a line has no serial parameters to program and no break to send, and does not
    // hold its sender back; the kinds that do override these.
    void initialise(std::uint8_t) override {}
    void set_break(bool) override {}
    bool holds_back_itself() const override { return false; }
    // The line has ended the session for good (the built-in shell has exited): the terminal
    // ends too, as a terminal window does.
    virtual bool session_over() const { return false; }
    // A line that the user's keys drive (a recording played back) takes them ahead of `rest`,
    // which gets those it leaves: the diversion to give them to; none for a line with a host.
    virtual KeyDiversion* drive_by_keys(KeyDiversion* /*rest*/) { return nullptr; }
    // What the line tells the user over the status row for as long as it stands (a playback
    // paused or at its end), empty for nothing; `word_generation` changes with it.
    virtual std::string_view word() const { return {}; }
    virtual std::uint64_t word_generation() const { return 0; }
    std::optional<SerialEvent> next_event(bool may_receive) override;
    std::size_t receive_bytes(std::span<std::uint8_t> into) override;
    // A line that is down has no transmitter to wait for: what is sent meanwhile waits for
    // the line to come back, and no transmitter interrupt follows it.
    bool transmitter_empty() override { return fd_ < 0 || output_.empty(); }
    void transmit(std::uint8_t byte) override;
    std::uint8_t modem_status() final { return deltas_.with_deltas(modem_lines()); }
    void shut_down() override {
        flush_output();
        may_receive_ = false;
    }
    // A key for the modem lines pressed at `now`: DTR and RTS after it, or nothing on a line
    // that has no modem lines to drive.
    virtual std::optional<OutputLines> press_modem_key(ModemKey, TimePoint) { return std::nullopt; }
    virtual LineReport report();
    // Writes what was sent since; the platform's wait does it before it sleeps.
    void flush_output();
    void serve_now() override {
        flush_output();
        readable_ = true;
    }

    // What the platform's wait polls: the line's descriptor, for input only when the terminal
    // last asked for bytes (a full ring would otherwise end every wait at once).
    virtual int poll_fd() const { return fd_; }
    bool wants_input() const {
        return fd_ >= 0 && may_receive_ && !has_buffered_input() && for_terminal();
    }
    virtual bool wants_output() const { return fd_ >= 0 && !output_.empty(); }
    // Bytes already read that the terminal may take now: a wait must not sleep.
    bool ready() const { return may_receive_ && has_buffered_input() && for_terminal(); }

    // While a file-transfer program has the line, the terminal receives nothing and what it
    // sends is dropped (a byte of its own would break the protocol's stream); the program's
    // bytes take the calls below. Given back, the terminal receives what the program left.
    void give_to_program(bool on);
    // Received data bytes with the line's layer undone (telnet, error marks), at most
    // `into.size()`, read from the line as far as it has them now.
    std::size_t take_for_program(std::span<std::uint8_t> into);
    // The next of them without taking it.
    std::optional<std::uint8_t> peek_for_program();
    // Bytes that go out through the line's layer (telnet escapes IAC), written as far as the
    // line takes them now.
    void send_from_program(std::span<const std::uint8_t> bytes);
    std::size_t output_waiting() const { return output_.size() - output_written_; }
    bool is_up() const { return fd_ >= 0; }
    // While on, what arrives is searched for a host's ZMODEM start: the bytes before it go to
    // the terminal, the line holds those from it on and is read no further until a program
    // takes it, and the start is reported once the terminal has taken the bytes before it.
    void watch_for_zmodem(bool on);
    std::optional<ZmodemStart> take_zmodem_start();
    // A poll found the descriptor ready (readable, writable or hung up).
    virtual void mark_ready() { readable_ = true; }
    // Time-driven work (reopening a line, a program's end); the next time it is due.
    virtual void service(TimePoint now);
    virtual std::optional<TimePoint> next_service() const;
    // Called once per chunk read from the OS, so the frontend keeps up during a flood.
    void set_on_chunk(void (*callback)(void*), void* context) {
        on_chunk_ = callback;
        on_chunk_context_ = context;
    }
    // Where the bytes received and sent are also handed; none by default.
    void set_tap(LineTap* tap) { tap_ = tap; }

  protected:
    // CD, RI, DSR and CTS as the 8250 places them, without the change bits.
    virtual std::uint8_t modem_lines() = 0;
    // Input hook: turns raw bytes into interrupts (a device decodes its error marks here, a
    // telnet line its commands); returns how many events it wrote. By default the bytes are
    // received data as they came, and are kept as bytes rather than written as events.
    virtual std::size_t decode(std::span<const std::uint8_t> raw, std::span<SerialEvent> events);
    // Output hook: the bytes that carry `byte` on the line (a telnet line escapes IAC).
    virtual void encode(std::uint8_t byte);
    // The same for a run of bytes; a line that encodes nothing takes them as they are.
    virtual void encode_all(std::span<const std::uint8_t> bytes) { queue_output(bytes); }
    // Bytes for the line that no transmitted byte asked for (protocol replies).
    void queue_output(std::span<const std::uint8_t> bytes);
    // Drops what the line has not taken yet (a connection that is gone).
    void discard_output() {
        output_.clear();
        output_written_ = 0;
    }
    // The line has taken everything given to it.
    virtual void output_drained() {}
    // Bytes the OS holds that the line has not sent yet, for a line whose transmitter is a
    // UART (its driver's output queue); nothing for one that takes bytes at once.
    virtual std::optional<std::size_t> driver_queue() const { return std::nullopt; }
    // How long one character takes on the line, while a full driver queue drains.
    virtual Duration character_time() const { return Duration::zero(); }
    // The descriptor failed (device unplugged, program ended, link dropped).
    virtual void lost() = 0;
    // Tried every second while the line is down, until it is back.
    virtual void reopen() {}
    void retry_every_second();
    void stop_retrying() { retrying_ = false; }
    bool has_buffered_input() const { return event_next_ < event_count_; }
    bool for_terminal() const { return !given_to_program_ && !zmodem_start_; }
    bool output_pending() const { return !output_.empty(); }
    // With a UART behind the driver, the transmitter is free again only while the driver holds
    // less than a FIFO's worth.
    void pace_transmitter();
    // Reads one chunk into the event buffer; false when nothing came.
    bool read_chunk();
    void close_fd();

    int fd_ = -1;

  private:
    static constexpr std::size_t chunk_size = 4096;
    // Decodes what is held or read until there are bytes for the program; false when the line
    // has none now.
    bool fill_for_program();
    // Reads one chunk of raw bytes; 0 when nothing came (a line that failed is lost()).
    std::size_t read_raw(std::span<std::uint8_t> raw);
    // The events of a chunk: what the terminal gets of it, cut where a ZMODEM start begins.
    void decode_chunk(std::span<const std::uint8_t> raw);
    void decode_events(std::span<const std::uint8_t> raw);
    void tap_received();
    std::uint8_t event_data(std::size_t index) const {
        return plain_chunk_ ? plain_[index] : events_[index].data;
    }
    // The chunk held: its bytes as they came (plain_chunk_), or the events decode made of it.
    // Room for the events is taken at the first chunk, and the bytes are written only as they
    // come, so a line that never reads (an absent second port) touches neither.
    std::vector<SerialEvent> events_;
    std::array<std::uint8_t, chunk_size> plain_; // [0, event_count_) of a plain chunk
    bool plain_chunk_ = false;
    std::size_t event_count_ = 0;
    std::size_t event_next_ = 0;
    std::vector<std::uint8_t> output_;
    std::size_t output_written_ = 0; // of output_, from the front
    ModemDeltas deltas_;
    std::uint64_t bytes_in_ = 0;
    std::uint64_t bytes_out_ = 0;
    bool transmitter_interrupt_ = false;
    bool draining_ = false; // the driver holds a FIFO's worth: the transmitter waits for it
    bool may_receive_ = false;
    bool readable_ = true;
    bool drained_ = false; // the last read found nothing: wait for a poll to say there is more
    bool retrying_ = false;
    TimePoint next_retry_{};
    bool given_to_program_ = false;
    bool watching_zmodem_ = false;
    ZmodemStartDetector zmodem_;
    std::optional<ZmodemStart> zmodem_start_;
    std::vector<std::uint8_t> zmodem_held_; // raw bytes from the start on
    void (*on_chunk_)(void*) = nullptr;
    void* on_chunk_context_ = nullptr;
    LineTap* tap_ = nullptr;
};

// A port's LINE as the options give it: the text, for messages, and how to make the line;
// without a maker the port has no line.
struct LineOption {
    std::string text;
    std::function<std::unique_ptr<PosixLine>(const LineOptions&)> make;
};

} // namespace nelmo::platform::posix
