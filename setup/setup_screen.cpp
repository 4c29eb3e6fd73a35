#include "setup/setup_screen.hpp"

#include "core/main_loop.hpp"
#include "core/terminal.hpp"

namespace nelmo::setup {

void run_setup(core::Terminal& t) {
    core::beep(t);
}

} // namespace nelmo::setup
