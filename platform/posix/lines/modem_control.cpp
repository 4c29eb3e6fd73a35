/*
 * Keeps DTR and RTS as the user set them and lays a timed DTR pulse over them. The pulse is only
 * an end time: while it is there, lines() shows DTR inverted, and set_ is untouched, so ending it
 * restores DTR.
 */
#include "platform/posix/lines/modem_control.hpp"

#include <algorithm>

namespace nelmo::platform::posix {

namespace {

const char* on_off(bool on) {
    return on ? "on" : "off";
}

} // namespace

std::string output_lines_text(const OutputLines& lines) {
    return std::string("DTR ") + on_off(lines.dtr) + "  RTS " + on_off(lines.rts);
}

std::string flow_control_text(FlowControl flow) {
    return flow == FlowControl::rts_cts ? "RTS/CTS" : "none";
}

OutputLines OutputLineState::lines() const {
    OutputLines now = set_;
    if (pulse_end_) now.dtr = !now.dtr;
    return now;
}

OutputLines OutputLineState::press(ModemKey key, TimePoint now) {
    switch (key) {
    case ModemKey::toggle_dtr:
        // Taken from lines(), not set_: with DTR set on and a pulse holding it off, the toggle
        // leaves it on.
        set_.dtr = !lines().dtr;
        pulse_end_.reset();
        break;
    case ModemKey::toggle_rts: set_.rts = !set_.rts; break;
    case ModemKey::pulse_dtr:
        // A second press during a pulse does not lengthen it.
        if (!pulse_end_) pulse_end_ = now + pulse_length_;
        break;
    }
    return lines();
}

bool OutputLineState::service(TimePoint now) {
    if (!pulse_end_ || now < *pulse_end_) return false;
    pulse_end_.reset();
    return true;
}

std::optional<TimePoint> OutputLineState::next_service(std::optional<TimePoint> other) const {
    if (other && pulse_end_) return std::min(*other, *pulse_end_);
    return other ? other : pulse_end_;
}

} // namespace nelmo::platform::posix
