#include "core/main_loop.hpp"
#include "core/terminal.hpp"
#include "dialer/dialing_directory.hpp"

namespace nelmo::dialer {

void run_dialing_directory(core::Terminal& t) {
    core::beep(t);
}

} // namespace nelmo::dialer
