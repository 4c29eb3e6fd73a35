// Where a layer below reaches a layer above it. The roof connects each hook to the routine of
// the same name (terminal/hooks.cpp, which says why each is here); a hook is called only where
// that routine would be, so the terminal behaves as if it were called directly.
#pragma once

#include "platform/platform.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace nelmo::core {

struct Terminal;

struct Hooks {
    void (*deliver_serial_interrupts)(Terminal&) = nullptr;
    void (*terminate_emulator)(Terminal&) = nullptr; // never returns
    void (*restart_terminal)(Terminal&) = nullptr;   // never returns
    void (*receive_file_command)(Terminal&) = nullptr;
    void (*send_file_command)(Terminal&) = nullptr;
    void (*on_host_sub)(Terminal&, std::uint8_t) = nullptr;
    void (*capture_byte)(Terminal&, std::uint8_t) = nullptr;
    void (*capture_run)(Terminal&, std::span<const std::uint8_t>) = nullptr;
    void (*show_host_xoff)(Terminal&, bool) = nullptr;
    platform::CriticalAnswer (*critical_error_handler)(Terminal&, std::uint8_t) = nullptr;
};

// The exit path, reached from below the roof.
[[noreturn]] void terminate_through_hook(Terminal& t);

} // namespace nelmo::core
