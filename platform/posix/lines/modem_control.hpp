// The modem lines the terminal drives (DTR and RTS) and hardware flow control: what the
// options set when a line opens, and the keys that toggle DTR or RTS and pulse DTR (a board's
// reset). A device and a far port behind a port server keep their lines through this state.
#pragma once

#include "platform/platform.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace nelmo::platform::posix {

enum class FlowControl : std::uint8_t { none, rts_cts };

inline constexpr Duration default_dtr_pulse = std::chrono::milliseconds(250);

struct ModemSettings {
    bool dtr = true;
    bool rts = true;
    FlowControl flow = FlowControl::none;
    Duration pulse = default_dtr_pulse; // how long a pulse holds DTR the other way
};

enum class ModemKey : std::uint8_t { toggle_dtr, toggle_rts, pulse_dtr };

struct OutputLines {
    bool dtr = true;
    bool rts = true;
    friend bool operator==(const OutputLines&, const OutputLines&) = default;
};

// "DTR on  RTS off", as the frontend shows the lines after a key.
std::string output_lines_text(const OutputLines& lines);
std::string flow_control_text(FlowControl flow);

// DTR and RTS as the user set them, and a DTR pulse under way: during a pulse DTR is the other
// way round until the pulse ends. A toggle of DTR ends a pulse and leaves DTR the other way
// from what it was just then, so every toggle is seen on the line.
class OutputLineState {
  public:
    explicit OutputLineState(const ModemSettings& settings)
        : set_{settings.dtr, settings.rts}, pulse_length_(settings.pulse) {}

    OutputLines lines() const;
    // The lines after the key pressed at `now`.
    OutputLines press(ModemKey key, TimePoint now);
    // Ends a pulse whose time has come; true when the lines changed.
    bool service(TimePoint now);
    // The sooner of `other` (a line's own next service) and the end of a pulse.
    std::optional<TimePoint> next_service(std::optional<TimePoint> other) const;

  private:
    OutputLines set_;
    Duration pulse_length_;
    std::optional<TimePoint> pulse_end_;
};

} // namespace nelmo::platform::posix
