#include "terminal/main_loop.hpp"

#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "emulation/dispatch.hpp"
#include "emulation/display.hpp"
#include "emulation/parser.hpp"
#include "emulation/utf8_text.hpp"
#include "keyboard/key_tables.hpp"
#include "keyboard/xterm_keys.hpp"
#include "platform/control_codes.hpp"
#include "platform/cp437.hpp"
#include "screen/status_line.hpp"
#include "serial/receive.hpp"
#include "serial/serial_port.hpp"
#include "terminal/local_commands.hpp"
#include "transfer/capture.hpp"

#include <optional>

namespace nelmo::terminal {

using namespace core;

namespace {

using control::backspace;
using control::carriage_return;
using control::del;
using control::line_feed;

// Bytes 0x80-0xFF of a host that speaks UTF-8 are text, except to the printer controller,
// which passes every byte on as it came.
emulation::Resume dispatch_utf8(Terminal& t, std::uint8_t byte) {
    if (t.emulator.printer_controller == 1) {
        emulation::display_char(t, byte);
        return emulation::Resume::keyboard_step;
    }
    return emulation::display_utf8_byte(t, byte);
}

emulation::Resume dispatch(Terminal& t, std::uint8_t byte) {
    if (byte >= 0x80) {
        if (t.host.utf8) return dispatch_utf8(t, byte);
        if (t.settings.eight_bit_display == 1) {
            emulation::display_char(t, byte);
            return emulation::Resume::keyboard_step;
        }
        byte &= 0x7F;
    } else if (t.utf8.pending()) {
        emulation::end_cut_character(t);
    }
    const auto& entry = emulation::ground_table[byte];
    entry.handler(t, byte);
    return entry.resume;
}

// A string key: refused with a beep while the host has locked the keyboard.
void send_key_string(Terminal& t, std::string_view string) {
    if (t.emulator.kbd_locked == 1) {
        beep(t);
        return;
    }
    for (const char c : string)
        serial::send_to_host(t, static_cast<std::uint8_t>(c));
}

// A host of today takes the cursor, editing and function keys as xterm sends them, in ANSI
// mode; the local commands and VT52 mode keep the key tables.
bool sent_as_xterm_key(Terminal& t, platform::Key key) {
    if (!t.host.xterm_keys || t.settings.ansi_mode != 1) return false;
    const auto string = keyboard::xterm_key_string(key, t.emulator.cursor_key_mode == 1);
    if (!string) return false;
    send_key_string(t, string->view());
    return true;
}

void extended_key(Terminal& t, platform::Key key) {
    if (sent_as_xterm_key(t, key)) return;
    const std::uint8_t scan = key.scan;
    const auto entry = keyboard::look_up_key(*t.emulator.key_table, scan);
    switch (entry.action) {
    case keyboard::KeyAction::local_command: run_local_command(t, scan); return;
    case keyboard::KeyAction::beep: beep(t); return;
    case keyboard::KeyAction::send_string: send_key_string(t, entry.string.view()); return;
    }
}

// A character beyond ASCII goes to a host that speaks UTF-8 as its UTF-8 bytes; local echo
// shows it as typed.
void send_utf8_key(Terminal& t, std::uint8_t code) {
    for (const char byte : platform::cp437_utf8(code)) {
        serial::send_to_host(t, static_cast<std::uint8_t>(byte));
    }
    if (t.settings.local_echo != 0) emulation::display_char(t, code);
}

void ordinary_key(Terminal& t, std::uint8_t byte) {
    if (t.emulator.kbd_locked == 1) {
        beep(t);
        return;
    }
    if (byte == backspace && t.settings.backspace_sends_bs != 1) byte = del;
    if (t.host.utf8 && byte >= 0x80) {
        send_utf8_key(t, byte);
        return;
    }
    send_key_byte(t, byte);
}

// Returns whether a key was there.
// The line is served as at the ring check: in bulk, once the ring runs low. While the platform's
// attention is down nothing the step looks at can have changed since it last looked (no key,
// no signal, the same shift state, clock and modem lines), so only the line is served. A key
// handled may have changed anything: the next step looks again.
bool look_at_keyboard(Terminal& t) {
    auto& attention = t.platform.attention();
    attention.lower();
    screen::refresh_lock_indicators(t);
    const auto key = poll_keyboard_serving(t, serial::top_up_ring);
    if (!key) {
        screen::refresh_status(t);
        return false;
    }
    if (key->extended()) {
        extended_key(t, *key);
    } else {
        ordinary_key(t, key->code);
    }
    attention.raise();
    return true;
}

// The step as the main loop takes it: a flag and the ring's count while attention is down.
bool keyboard_step(Terminal& t) {
    if (!t.platform.attention().raised()) {
        if (serial::refill_due(t)) serial::deliver_serial_interrupts(t);
        return false;
    }
    return look_at_keyboard(t);
}

// Whether the oldest byte of the ring can start a run of text: a printable code, or for a host
// that speaks UTF-8 any byte 0x80-0xFF. Checked here, the many runs that would find a control or
// an ESC there cost no call.
bool text_at_front(const Terminal& t) {
    if (serial::ring_empty(t)) return false;
    const Byte byte = t.ring.ring_bytes[t.ring.ring_read_index];
    return control::printable(byte) || (byte >= 0x80 && t.host.utf8);
}

// The run of text at the front of the ring, drawn; the UTF-8 reader only for a host that
// speaks it.
bool draw_text_run(Terminal& t) {
    return t.host.utf8 ? emulation::display_text_run(t) : emulation::display_printable_run(t);
}

// The keyboard step after a displayed character. While it finds no key, the printable bytes
// that follow in the ring are drawn a run at a time, each run (at most the rest of a row)
// followed by its own keyboard step: keys are still read within microseconds and in order.
void keyboard_step_and_runs(Terminal& t) {
    while (!keyboard_step(t) && text_at_front(t) && draw_text_run(t)) {
    }
}

// The format effectors that only move the cursor.
bool moves_the_cursor(Byte byte) {
    return byte == backspace || byte == control::horizontal_tab || byte == line_feed ||
           byte == carriage_return;
}

// What lies at the front of the ring, one piece after the other, as that many main loop steps
// would take it: text runs and the format effectors that move the cursor while the platform's
// attention is down (the keyboard step after a displayed character then only tops up the ring,
// so a run starts with its first byte), and whole sequences. Whether there was any. A byte
// after a character cut short goes through the main loop's dispatch, which ends it first.
// While attention is raised every byte but a sequence's goes the main loop's own way.
bool ground_in_place(Terminal& t) {
    bool worked = false;
    while (!serial::ring_empty(t) && !t.utf8.pending()) {
        const Byte byte = t.ring.ring_bytes[t.ring.ring_read_index];
        if (byte == control::escape) {
            if (!emulation::escape_at_front(t)) break;
        } else if (t.platform.attention().raised()) {
            break;
        } else if (control::printable(byte)) {
            if (!draw_text_run(t)) break;
            keyboard_step_and_runs(t);
        } else if (moves_the_cursor(byte)) {
            // Taken as the main loop takes a byte: a running capture sees it on its own. BS, LF
            // and CR go straight to the cursor when nothing else would act on them.
            serial::take_received(t);
            if (byte != control::horizontal_tab && emulation::display_cursor_move(t, byte)) {
                keyboard_step_and_runs(t);
            } else if (dispatch(t, byte) == emulation::Resume::keyboard_step) {
                keyboard_step_and_runs(t);
            }
        } else {
            break;
        }
        worked = true;
    }
    return worked;
}

} // namespace

void dispatch_received(Terminal& t, std::uint8_t byte) {
    dispatch(t, byte);
}

Pass main_loop_step(Terminal& t) {
    if (ground_in_place(t)) return Pass::worked;
    if (const auto byte = serial::take_received(t)) {
        if (dispatch(t, *byte) == emulation::Resume::keyboard_step) keyboard_step_and_runs(t);
        return Pass::worked;
    }
    if (keyboard_step(t)) return Pass::worked;
    return transfer::capture_pause(t) ? Pass::worked : Pass::idle;
}

void main_loop(Terminal& t) {
    for (;;) {
        if (main_loop_step(t) == Pass::idle) {
            t.platform.wait_idle(screen::next_status_change(t));
        }
    }
}

void run_until_idle(Terminal& t) {
    while (main_loop_step(t) == Pass::worked) {
    }
}

void send_key_byte(Terminal& t, std::uint8_t byte) {
    serial::send_to_host(t, byte);
    if (t.settings.new_line != 0 && byte == carriage_return) serial::send_to_host(t, line_feed);
    if (t.settings.local_echo != 0) {
        emulation::display_char(t, byte);
        if (byte == carriage_return) emulation::display_char(t, line_feed);
    }
}

} // namespace nelmo::terminal
