/*
 * Turns Ctrl-C at a local key wait and an abort answer to a critical error into the same exit
 * through terminate_through_hook, which does not return; other keys and answers go back to the
 * caller.
 */
#include "core/dos_hooks.hpp"

#include "core/terminal.hpp"
#include "core/waits.hpp"

namespace nelmo::core {

platform::Key read_checked_key(Terminal& t) {
    const CtrlCEnds checked(t);
    const auto key = wait_key(t);
    if (key.code == ctrl_c) terminate_through_hook(t);
    return key;
}

CriticalErrorPrompt::~CriticalErrorPrompt() {
    // Null until install has run, so a prompt that was never registered leaves the handler alone.
    if (terminal_ != nullptr) terminal_->platform.files().set_critical_error_handler(nullptr);
}

void CriticalErrorPrompt::install(Terminal& t) {
    terminal_ = &t;
    t.platform.files().set_critical_error_handler(this);
}

platform::CriticalAnswer CriticalErrorPrompt::critical_error(std::uint8_t error_class) {
    const auto answer = terminal_->hooks.critical_error_handler(*terminal_, error_class);
    if (answer == platform::CriticalAnswer::abort) terminate_through_hook(*terminal_);
    return answer;
}

} // namespace nelmo::core
