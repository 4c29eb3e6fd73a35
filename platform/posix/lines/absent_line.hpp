// The line of a port that no option sets: start-up refuses the port, so it never carries
// anything.
#pragma once

#include "platform/posix/lines/posix_line.hpp"

namespace nelmo::platform::posix {

class AbsentLine final : public PosixLine {
  private:
    std::uint8_t modem_lines() override { return 0; }
    void lost() override {}
};

} // namespace nelmo::platform::posix
