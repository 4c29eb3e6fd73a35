// The printer of the real machine: a file or device appended to, a FIFO, or a command fed
// through a pipe. Output never waits: bytes go to a buffer of fixed size that is written as
// far as the printer takes it, and a printer that takes nothing reports busy, so the
// terminal's own wait (with its time-out and the quit key) decides what happens.
#pragma once

#include "platform/platform.hpp"

#include <array>
#include <cstddef>
#include <memory>
#include <string>

namespace nelmo::platform::posix {

class PosixPrinter final : public Printer {
  public:
    PosixPrinter() = default;
    PosixPrinter(const PosixPrinter&) = delete;
    PosixPrinter& operator=(const PosixPrinter&) = delete;
    ~PosixPrinter() override;
    // Opens the file or device (appending), or the FIFO (at once if a reader is there, else
    // when one comes), or starts the command; an error text, empty on success. As `text`,
    // the bytes go out as UTF-8 text (printer_text) instead of as they are.
    std::string open(const std::string& target, bool text);
    bool print(std::uint8_t byte) override;
    // Selected and not busy; busy while the buffer is full; time-out while a FIFO has no
    // reader; an I/O error once the file or the command went away.
    std::uint8_t status() override;
    // Writes what waits as far as the printer takes it now.
    void flush();
    // The descriptor to poll for room while the printer holds bytes back, else -1.
    int blocked_fd() const { return blocked_ ? fd_ : -1; }
    // A poll found room: the next print may write again.
    void mark_writable() { blocked_ = false; }

  private:
    // The largest a byte becomes in the buffer (a code page glyph as UTF-8).
    static constexpr std::size_t longest_byte = 4;

    static constexpr std::size_t buffer_size = 4096;
    using Buffer = std::array<char, buffer_size>;

    bool has_room() const { return buffer_size - end_ >= longest_byte; }
    // A FIFO waiting for its reader is opened once one is there.
    void open_fifo();
    // Writing failed for good: the command or the file went away, or the FIFO's reader did.
    void lost();
    // A printer command that has ended is reaped, and its printer has gone.
    void reap();
    void make_room_in_pipe();
    // At the end: what waits goes out, into a pipe made larger or to a printer that takes it
    // within a short while.
    void close();

    int fd_ = -1;
    int child_ = -1;
    std::string fifo_; // the FIFO's path; empty for other printers
    bool failed_ = false;
    bool blocked_ = false; // the last write met a printer that took nothing
    bool text_ = false;
    // [0, end_) written; taken at the first byte printed, so a terminal that never prints
    // holds none of it.
    std::unique_ptr<Buffer> buffer_;
    std::size_t end_ = 0;
};

} // namespace nelmo::platform::posix
