// A file-transfer program (sz, rz and their kin) with its standard input, output and error
// on pipes of ours, in a directory of its choosing and a process group of its own, so it can
// be ended with everything it started.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nelmo::platform::posix {

// Where `program` is found: itself when it names a path, else the first directory of PATH
// that holds it; nothing when it is nowhere.
std::optional<std::string> find_program(const std::string& program);

class ProtocolProgram {
  public:
    ProtocolProgram() = default;
    ProtocolProgram(const ProtocolProgram&) = delete;
    ProtocolProgram& operator=(const ProtocolProgram&) = delete;
    // A program still running is ended (see end) and waited for, briefly.
    ~ProtocolProgram();

    // Runs argv in `directory`; an error text for the user, empty on success.
    std::string start(const std::vector<std::string>& argv, const std::string& directory);
    bool started() const { return pid_ > 0; }

    int input_fd() const { return input_; }
    int output_fd() const { return output_; }
    int error_fd() const { return error_; }
    // Each read takes what the pipe holds now; 0 when nothing is there. A pipe at its end is
    // closed, and its descriptor becomes -1.
    std::size_t read_output(std::span<std::uint8_t> into) { return read_pipe(output_, into); }
    std::size_t read_error(std::span<std::uint8_t> into) { return read_pipe(error_, into); }
    // Writes what the pipe takes now; the count taken. A program that closed its input takes
    // everything, and it is lost.
    std::size_t write_input(std::span<const std::uint8_t> bytes);
    // No more input: the program reads the end of it.
    void close_input();

    // Asks the program to end (SIGTERM to its group: lrzsz then sends the far side its
    // cancel), or ends it for good (SIGKILL).
    void end();
    void kill();
    // The exit status once the program has ended and been reaped: its code, or 128 + the
    // signal that ended it.
    std::optional<int> exit_status();

  private:
    std::size_t read_pipe(int& fd, std::span<std::uint8_t> into);
    void close_all();

    int pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int error_ = -1;
    std::optional<int> status_;
};

} // namespace nelmo::platform::posix
