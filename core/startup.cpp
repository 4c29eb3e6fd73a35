/*
 * Runs the terminal from power-on through the main loop until a ProgramEnd unwinds to start_up,
 * which swallows it and returns; terminate_emulator shuts the serial port down before throwing.
 */
#include "core/startup.hpp"

#include "core/control_flow.hpp"
#include "core/main_loop.hpp"
#include "core/terminal.hpp"

namespace nelmo::core {

void start_up(Terminal& t) {
    power_on(t);
    try {
        main_loop(t);
    } catch (const ProgramEnd&) {
    }
}

void restart_terminal(Terminal&) {
    throw RestartRequest{};
}

void reset_terminal(Terminal& t) {
    install_handlers(t);
    main_loop(t);
}

void terminate_emulator(Terminal& t) {
    serial::shut_down_serial_port(t);
    throw ProgramEnd{};
}

} // namespace nelmo::core
