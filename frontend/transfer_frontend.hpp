// File transfers by protocol programs (lrzsz's sz and rz, sb and rb, sx and rx, or any
// other): the send and receive commands behind the command prefix and the host's own ZMODEM
// start. While a program runs it has the line: what the host sends goes to its input, its
// output goes out through the line's own layer, the terminal receives nothing and waits, and
// the program's standard error shows in an overlay. Ctrl-C or Ctrl-X ends it, the far side is
// told to cancel and the line is cleared of what is still on its way; then one line tells how
// the transfer went.
#pragma once

#include "frontend/file_prompt.hpp"
#include "frontend/program_text.hpp"
#include "frontend/transfer_box.hpp"
#include "platform/posix/keys/key_decoder.hpp"
#include "platform/posix/lines/posix_line.hpp"
#include "platform/posix/lines/zmodem_start.hpp"
#include "platform/posix/transfers/protocol_program.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nelmo::frontend {

using platform::CursorPosition;
using platform::Key;
using platform::PageCells;
using platform::TimePoint;
using platform::posix::PosixLine;
using platform::posix::ProtocolProgram;
using platform::posix::ZmodemStart;

struct TransferOptions {
    std::vector<std::string> send_command{"sz", "-vv"};
    std::vector<std::string> receive_command{"rz", "-vv"};
    std::string download_directory; // empty: the current directory
    bool auto_start = true;         // a host's ZMODEM start begins the transfer
};

// A descriptor the platform's wait watches for the transfer: for input, for output or both.
struct TransferPoll {
    int fd = -1;
    bool input = false;
    bool output = false;
};

class TransferFrontend final : public platform::posix::KeyDiversion {
  public:
    // `line` gives the line the terminal uses now; `beep` sounds the user's terminal.
    TransferFrontend(TransferOptions options, std::function<PosixLine&()> line,
                     std::function<void()> beep);
    ~TransferFrontend() override;

    // Keys the session does not take go on to `next`.
    void set_next(platform::posix::KeyDiversion* next) { next_ = next; }
    bool take(Key key) override;

    // The terminal's main loop has the line (ON LINE); while it does not (a local screen or
    // a transfer of its own), the commands refuse and no host start is watched for.
    void set_terminal_online(bool on);
    // A host started ZMODEM on `line`, which the line now holds for a program.
    void host_started(PosixLine& line, ZmodemStart start, TimePoint now);

    // Moves what is waiting between the line and the program, and takes the steps that are
    // due by `now`.
    void pump(TimePoint now);
    std::array<TransferPoll, 4> polls() const;
    std::optional<TimePoint> next_step() const;

    // The overlay: whether one shows, and the picture with it over `frame`.
    bool overlay_shown() const;
    // Draws the overlay over `frame`; the cursor to show, or none.
    std::optional<CursorPosition> compose(PageCells& frame) const;
    // A result stands over the status row.
    bool result_shown() const { return state_ == State::idle && result_until_.has_value(); }
    std::uint64_t generation() const { return generation_; }
    // The program has the line: nothing for the terminal.
    bool busy() const { return state_ != State::idle; }

  private:
    enum class State : std::uint8_t { idle, prompting, running, ending, draining };
    enum class Kind : std::uint8_t { send, receive };

    void start(Kind kind, PosixLine& line, bool by_host, TimePoint now);
    void prompt_key(Key key, TimePoint now);
    void accept_prompt(TimePoint now);
    void run(std::vector<std::string> argv, TimePoint now);
    void cancel(TimePoint now);
    void fail(std::string result, TimePoint now);
    void pump_running(TimePoint now);
    void pump_ending(TimePoint now);
    void pump_draining(TimePoint now);
    void finish(std::string result, TimePoint now);
    // What the program writes on its standard error goes to the overlay.
    bool take_error_text();
    // Moves what the host sends to the program; true when something moved.
    bool feed_program(TimePoint now);
    // Once a receiving program has answered the host's ZFIN, only the "OO" that ends the
    // session is its own.
    bool feed_over_and_out(TimePoint now);
    std::string directory() const;
    std::string outcome(int status) const;
    void changed() { ++generation_; }

    TransferOptions options_;
    std::function<PosixLine&()> line_of_terminal_;
    std::function<void()> beep_;
    platform::posix::KeyDiversion* next_ = nullptr;
    PosixLine* line_ = nullptr;
    State state_ = State::idle;
    Kind kind_ = Kind::receive;
    bool by_host_ = false;
    bool online_ = false;
    std::vector<std::string> command_;
    std::string title_;
    FilePrompt prompt_;
    std::vector<std::string> matches_;
    ProgramText text_;
    std::unique_ptr<ProtocolProgram> program_;
    std::vector<std::uint8_t> to_program_;
    std::size_t to_program_sent_ = 0;
    std::vector<std::uint8_t> buffer_;
    platform::posix::ZmodemStartDetector end_seen_{1u << platform::posix::zfin};
    std::optional<TimePoint> answered_fin_at_;
    int over_and_out_ = 0; // of the two 'O's
    bool killed_ = false;  // the program did not end when asked
    TimePoint give_up_{};
    TimePoint quiet_since_{};
    std::string result_;
    std::optional<TimePoint> result_until_;
    std::uint64_t generation_ = 0;
};

} // namespace nelmo::frontend
