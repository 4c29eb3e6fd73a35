// The line of a port that no option sets: start-up refuses the port, so it never carries
// anything.
#pragma once

#include "platform/posix/posix_line.hpp"

namespace nelmo::platform::posix {

class AbsentLine final : public PosixLine {
  public:
    void initialise(std::uint8_t) override {}
    bool transmitter_empty() override { return false; }
    void set_break(bool) override {}
    bool holds_back_itself() const override { return false; }

  private:
    std::uint8_t modem_lines() override { return 0; }
    void lost() override {}
};

} // namespace nelmo::platform::posix
