// The whole state of one terminal, owned together so that a test can build a fresh one: the
// settings record, the emulator state, the serial port and ring, the status line caches, the
// SET UP and dialing state, and the platform it runs on.
#pragma once

#include "core/dialer_state.hpp"
#include "core/emulator_state.hpp"
#include "core/hooks.hpp"
#include "core/host_preset.hpp"
#include "core/screen_state.hpp"
#include "core/serial_state.hpp"
#include "core/settings_record.hpp"
#include "core/setup_state.hpp"
#include "core/startup_state.hpp"
#include "core/transfer_state.hpp"
#include "core/utf8_decoder.hpp"
#include "platform/platform.hpp"

namespace nelmo::core {

struct Terminal {
    explicit Terminal(platform::Platform& p) : platform(p), video(p.video()) {}
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    platform::Platform& platform;
    platform::VideoMemory& video;
    Hooks hooks; // connected by the roof before the terminal runs

    SettingsRecord settings = built_in_settings();
    emulation::EmulatorState emulator;
    serial::SerialPort port;
    serial::ReceiveRing ring;
    serial::FlowControl flow;
    screen::StatusLine status;
    screen::CursorShapes cursor_shapes = screen::colour_cursor_shapes;
    StartupState startup;
    setup::SetupState setup;
    dialer::DialerState dialer;
    transfer::TransferState transfer;
    transfer::XmodemState xmodem;
    HostPreset host;
    emulation::Utf8Decoder utf8;
    emulation::ColourRendition colours;

    platform::SerialLine& line() { return platform.serial_line(port.port_index); }
};

// General Default (SET UP A, Shift D).
void select_general_default(Terminal& t);

} // namespace nelmo::core
