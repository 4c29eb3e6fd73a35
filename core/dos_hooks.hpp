// The two handlers the system calls: the Ctrl-C handling of the local key readers (the exit
// path) and the critical-error prompt for a failed disk operation.
#pragma once

#include "platform/control_codes.hpp"
#include "platform/platform.hpp"

#include <cstdint>

namespace nelmo::core {

struct Terminal;

using control::ctrl_c;
// Error class bit 7: a damaged allocation table or a character device, not a disk drive.
inline constexpr std::uint8_t not_a_disk_error = 0x80;

// Waits for one key without echo; Ctrl-C ends the program through the exit path.
platform::Key read_checked_key(Terminal& t);

// What the file services call; an abort ends the program through the exit path.
class CriticalErrorPrompt final : public platform::CriticalErrorHandler {
  public:
    CriticalErrorPrompt() = default;
    CriticalErrorPrompt(const CriticalErrorPrompt&) = delete;
    CriticalErrorPrompt& operator=(const CriticalErrorPrompt&) = delete;
    ~CriticalErrorPrompt() override;

    // Registers the prompt with the terminal's file services.
    void install(Terminal& t);
    platform::CriticalAnswer critical_error(std::uint8_t error_class) override;

  private:
    Terminal* terminal_ = nullptr;
};

} // namespace nelmo::core
