#include "core/dos_hooks.hpp"

#include "core/terminal.hpp"

namespace nelmo::core {

platform::CriticalAnswer critical_error_handler(Terminal&, std::uint8_t) {
    return platform::CriticalAnswer::abort;
}

} // namespace nelmo::core
