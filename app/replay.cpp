#include "app/entry_points.hpp"

#include <cstdio>

namespace nelmo::app {

int replay_main(std::span<char*>) {
    std::fputs("nelmo: --replay is not available yet\n", stderr);
    return 2;
}

} // namespace nelmo::app
