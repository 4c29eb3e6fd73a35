#include "platform/posix/lines/posix_line.hpp"

#include "platform/posix/clock/steady_time.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <unistd.h>

namespace nelmo::platform::posix {

namespace {

using namespace std::chrono_literals;

constexpr Duration retry_interval = 1s;
// The most bytes sent that wait for a write.
constexpr std::size_t gather_limit = 1024;
// A UART's FIFO: the most bytes the driver of a serial device may hold ahead of the line, so
// that the host's XOFF and a typed key act within a few characters, as on the PC's 8250.
constexpr std::size_t fifo_depth = 16;

} // namespace

std::uint8_t ModemDeltas::with_deltas(std::uint8_t lines) {
    const std::uint8_t changed = lines ^ last_;
    std::uint8_t deltas = 0;
    if ((changed & modem_cts) != 0) deltas |= 0x01;
    if ((changed & modem_dsr) != 0) deltas |= 0x02;
    if ((last_ & modem_ri) != 0 && (lines & modem_ri) == 0) deltas |= 0x04;
    if ((changed & modem_cd) != 0) deltas |= 0x08;
    last_ = lines;
    return static_cast<std::uint8_t>(lines | deltas);
}

std::size_t PosixLine::decode(std::span<const std::uint8_t> raw, std::span<SerialEvent>) {
    const std::size_t count = std::min(raw.size(), plain_.size());
    std::copy_n(raw.begin(), count, plain_.begin());
    plain_chunk_ = true;
    return count;
}

void PosixLine::encode(std::uint8_t byte) {
    output_.push_back(byte);
}

void PosixLine::queue_output(std::span<const std::uint8_t> bytes) {
    output_.insert(output_.end(), bytes.begin(), bytes.end());
}

std::size_t PosixLine::read_raw(std::span<std::uint8_t> raw) {
    for (;;) {
        const ssize_t n = ::read(fd_, raw.data(), raw.size());
        if (n > 0) {
            bytes_in_ += static_cast<std::uint64_t>(n);
            return static_cast<std::size_t>(n);
        }
        drained_ = n < 0 && errno == EAGAIN;
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno != EAGAIN) lost();
        return 0;
    }
}

void PosixLine::decode_chunk(std::span<const std::uint8_t> raw) {
    if (watching_zmodem_ && !given_to_program_) {
        if (const auto header = zmodem_.scan(raw)) {
            zmodem_held_.assign(raw.begin() + static_cast<std::ptrdiff_t>(header->begins),
                                raw.end());
            zmodem_start_ = start_of(header->type);
            raw = raw.first(header->begins);
        }
    }
    decode_events(raw);
}

// Every byte decoded from the line is also handed to the tap, once: for the terminal or for a
// transfer's program. A kind that decodes nothing keeps the bytes as they came, so a flood
// costs one copy of the chunk and not an event a byte.
void PosixLine::decode_events(std::span<const std::uint8_t> raw) {
    if (events_.empty()) events_.resize(chunk_size + 2);
    event_next_ = 0;
    plain_chunk_ = false;
    event_count_ = decode(raw, events_);
    if (tap_ != nullptr) tap_received();
}

bool PosixLine::read_chunk() {
    if (fd_ < 0 || (drained_ && !readable_) || !for_terminal()) return false;
    std::array<std::uint8_t, chunk_size> raw; // filled by read before any of it is used
    readable_ = false;
    const std::size_t n = read_raw(raw);
    if (n == 0) return false;
    drained_ = false;
    flush_output();
    decode_chunk(std::span(raw.data(), n));
    if (on_chunk_ != nullptr) on_chunk_(on_chunk_context_);
    return event_count_ > 0;
}

// What the program left unread goes to the terminal: the host's words after a transfer. A start
// seen meanwhile is the transfer's own.
void PosixLine::give_to_program(bool on) {
    given_to_program_ = on;
    if (on) return;
    zmodem_held_.clear();
    zmodem_start_.reset();
    zmodem_.reset();
    mark_ready();
}

bool PosixLine::fill_for_program() {
    while (!has_buffered_input()) {
        if (!zmodem_held_.empty()) {
            const std::vector<std::uint8_t> held = std::move(zmodem_held_);
            zmodem_held_.clear();
            decode_events(held);
            continue;
        }
        if (fd_ < 0) return false;
        std::array<std::uint8_t, chunk_size> raw; // filled by read before any of it is used
        const std::size_t n = read_raw(raw);
        if (n == 0) return false;
        decode_events(std::span(raw.data(), n));
    }
    return true;
}

std::size_t PosixLine::take_for_program(std::span<std::uint8_t> into) {
    std::size_t count = 0;
    while (count < into.size() && fill_for_program()) {
        while (count < into.size() && event_next_ < event_count_)
            into[count++] = event_data(event_next_++);
    }
    return count;
}

std::optional<std::uint8_t> PosixLine::peek_for_program() {
    if (!fill_for_program()) return std::nullopt;
    return event_data(event_next_);
}

void PosixLine::send_from_program(std::span<const std::uint8_t> bytes) {
    if (tap_ != nullptr) {
        const TimePoint now = steady_now();
        for (const std::uint8_t byte : bytes)
            tap_->sent(byte, now);
    }
    encode_all(bytes);
    flush_output();
}

void PosixLine::watch_for_zmodem(bool on) {
    if (on == watching_zmodem_) return;
    watching_zmodem_ = on;
    zmodem_.reset();
}

std::optional<ZmodemStart> PosixLine::take_zmodem_start() {
    if (!zmodem_start_ || has_buffered_input()) return std::nullopt;
    const auto start = zmodem_start_;
    zmodem_start_.reset();
    given_to_program_ = true;
    return start;
}

// The bytes of a chunk as the host sent them: every received byte, with or without a line
// status; the chunk's other events carry none.
void PosixLine::tap_received() {
    if (plain_chunk_) {
        if (event_count_ > 0) tap_->received(std::span(plain_.data(), event_count_), steady_now());
        return;
    }
    std::array<std::uint8_t, chunk_size + 2> bytes; // filled below before any of it is used
    std::size_t count = 0;
    for (std::size_t i = 0; i < event_count_; ++i) {
        if (events_[i].cause != SerialEvent::Cause::transmitter_empty) {
            bytes[count++] = events_[i].data;
        }
    }
    if (count > 0) tap_->received(std::span(bytes.data(), count), steady_now());
}

std::optional<SerialEvent> PosixLine::next_event(bool may_receive) {
    if (output_.size() >= gather_limit) flush_output();
    if (draining_) pace_transmitter();
    if (transmitter_interrupt_) {
        transmitter_interrupt_ = false;
        return SerialEvent{SerialEvent::Cause::transmitter_empty, 0, 0};
    }
    may_receive_ = may_receive;
    if (!may_receive) return std::nullopt;
    if (given_to_program_) return std::nullopt;
    if (!has_buffered_input() && !read_chunk()) return std::nullopt;
    if (plain_chunk_)
        return SerialEvent{SerialEvent::Cause::received_data, plain_[event_next_++], 0};
    return events_[event_next_++];
}

// Received bytes come from the event buffer as long as they carry no line status; a pending
// transmitter interrupt goes first, through next_event.
std::size_t PosixLine::receive_bytes(std::span<std::uint8_t> into) {
    if (output_.size() >= gather_limit) flush_output();
    if (transmitter_interrupt_) return 0;
    may_receive_ = true;
    if (given_to_program_) return 0;
    if (!has_buffered_input() && !read_chunk()) return 0;
    if (plain_chunk_) {
        const std::size_t count = std::min(into.size(), event_count_ - event_next_);
        std::copy_n(plain_.begin() + static_cast<std::ptrdiff_t>(event_next_), count, into.begin());
        event_next_ += count;
        return count;
    }
    std::size_t count = 0;
    while (count < into.size() && event_next_ < event_count_ &&
           events_[event_next_].cause == SerialEvent::Cause::received_data) {
        into[count++] = events_[event_next_++].data;
    }
    return count;
}

// Bytes sent back to back are gathered, as in a UART's transmit buffer, and written together
// when the wait comes that follows them, or with the next chunk read: a peer on a
// pseudo-terminal gets an XMODEM block in one piece instead of a write per byte, which it
// would read a byte at a time. A line that is down keeps the byte: the transmitter stays busy
// until the line is back.
void PosixLine::transmit(std::uint8_t byte) {
    if (given_to_program_) {
        transmitter_interrupt_ = true;
        return;
    }
    if (tap_ != nullptr) tap_->sent(byte, steady_now());
    encode(byte);
    if (fd_ >= 0 && driver_queue()) {
        flush_output();
        pace_transmitter();
        return;
    }
    if (fd_ >= 0 && output_.size() < gather_limit) {
        transmitter_interrupt_ = true;
    } else {
        flush_output();
    }
}

// Bytes for a serial device are written at once and the transmitter waits while the driver
// holds a FIFO's worth, instead of being gathered: bytes gathered ahead of a slow line would
// go out after the host's XOFF.
void PosixLine::pace_transmitter() {
    const auto queued = driver_queue();
    draining_ = output_.empty() && queued && *queued >= fifo_depth;
    if (draining_) transmitter_interrupt_ = false;
    if (!draining_ && output_.empty() && fd_ >= 0) transmitter_interrupt_ = true;
}

// What a write took stays at the front of the buffer until the rest has gone too, or is more
// than half of it: a program's stream of megabytes is not moved up after every write.
void PosixLine::flush_output() {
    while (output_written_ < output_.size() && fd_ >= 0) {
        const ssize_t n =
            ::write(fd_, output_.data() + output_written_, output_.size() - output_written_);
        if (n > 0) {
            bytes_out_ += static_cast<std::uint64_t>(n);
            output_written_ += static_cast<std::size_t>(n);
            if (output_written_ == output_.size()) {
                output_.clear();
                output_written_ = 0;
                transmitter_interrupt_ = true;
                output_drained();
            }
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (output_written_ > output_.size() / 2) {
                output_.erase(output_.begin(),
                              output_.begin() + static_cast<std::ptrdiff_t>(output_written_));
                output_written_ = 0;
            }
            return;
        } else {
            lost();
            return;
        }
    }
}

std::string settings_text(long speed, const LineSettings& settings) {
    const char parity = settings.parity == Parity::odd    ? 'O'
                        : settings.parity == Parity::even ? 'E'
                                                          : 'N';
    return std::to_string(speed) + " " + std::to_string(settings.data_bits) + parity +
           std::to_string(settings.stop_bits);
}

LineReport PosixLine::report() {
    LineReport r;
    r.up = fd_ >= 0;
    r.modem = modem_lines();
    r.bytes_in = bytes_in_;
    r.bytes_out = bytes_out_;
    return r;
}

void PosixLine::close_fd() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    transmitter_interrupt_ = false;
}

void PosixLine::retry_every_second() {
    retrying_ = true;
    next_retry_ = steady_now() + retry_interval;
}

void PosixLine::service(TimePoint now) {
    if (!retrying_ || now < next_retry_) return;
    next_retry_ = now + retry_interval;
    reopen();
}

// While the driver's queue drains, a wait ends after a character's time to look again.
std::optional<TimePoint> PosixLine::next_service() const {
    if (draining_) {
        const TimePoint drained = steady_now() + character_time();
        return retrying_ ? std::min(drained, next_retry_) : drained;
    }
    if (!retrying_) return std::nullopt;
    return next_retry_;
}

} // namespace nelmo::platform::posix
