#include "core/waits.hpp"

#include "core/dos_hooks.hpp"
#include "core/terminal.hpp"

#include <exception>

namespace nelmo::core {

void terminate_through_hook(Terminal& t) {
    t.hooks.terminate_emulator(t);
    std::terminate(); // the exit path ends the program by throwing
}

std::optional<platform::Key> poll_keyboard_serving(Terminal& t, void (*serve_line)(Terminal&)) {
    take_exit_if_requested(t);
    serve_line(t);
    return t.platform.keyboard().poll_key();
}

void beep(Terminal& t) {
    t.platform.beep();
    pause(t, beep_length);
}

void pause(Terminal& t, platform::Duration length) {
    auto& clock = t.platform.clock();
    const auto deadline = clock.now() + length;
    for (;;) {
        take_exit_if_requested(t);
        t.hooks.deliver_serial_interrupts(t);
        if (clock.now() >= deadline) return;
        t.platform.wait_until(deadline);
    }
}

// With the platform's attention down no key and no signal has come since the keyboard step last
// looked, and found neither the quit key nor a signal.
void take_exit_if_requested(Terminal& t) {
    if (!t.platform.attention().raised()) return;
    auto& keyboard = t.platform.keyboard();
    if (t.platform.termination_requested() || keyboard.take_key(quit_key) ||
        (t.startup.ctrl_c_ends && keyboard.take_key(platform::Key{ctrl_c, 0}))) {
        terminate_through_hook(t);
    }
}

CtrlCEnds::CtrlCEnds(Terminal& t) : t_(t), before_(t.startup.ctrl_c_ends) {
    t.startup.ctrl_c_ends = true;
    t.platform.attention().raise();
}

CtrlCEnds::~CtrlCEnds() {
    t_.startup.ctrl_c_ends = before_;
}

void device_wait(Terminal& t, platform::TimePoint deadline) {
    take_exit_if_requested(t);
    t.platform.wait_until(deadline);
}

std::optional<platform::Key> poll_keyboard(Terminal& t) {
    return poll_keyboard_serving(t, t.hooks.deliver_serial_interrupts);
}

platform::Key wait_key(Terminal& t) {
    for (;;) {
        if (const auto key = poll_keyboard(t)) return *key;
        t.platform.wait_idle(platform::TimePoint::max());
    }
}

} // namespace nelmo::core
