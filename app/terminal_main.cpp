#include "app/entry_points.hpp"

#include <cstdio>

namespace nelmo::app {

int terminal_main(std::span<char*>) {
    std::fputs("nelmo: the terminal frontend is not available yet\n", stderr);
    return 2;
}

} // namespace nelmo::app
