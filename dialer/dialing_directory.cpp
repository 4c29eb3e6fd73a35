#include "dialer/dialing_directory.hpp"

#include "core/terminal.hpp"

namespace nelmo::dialer {

DialingDirectory built_in_directory() {
    return DialingDirectory{};
}

setup::LoadResult load_dialing_directory(core::Terminal&, std::uint8_t) {
    return setup::LoadResult::ok;
}
void read_dialing_directory(core::Terminal&) {}
void store_dialing_directory(core::Terminal&) {}

} // namespace nelmo::dialer
