/*
 * Reports a refusal and passes its status through, so a caller can print and return in one
 * statement.
 */
#include "app/exit_status.hpp"

#include <cstdio>

namespace nelmo::app {

int refuse(std::string_view error, int status) {
    std::fprintf(stderr, "nelmo: %.*s\n", static_cast<int>(error.size()), error.data());
    if (status == exit_bad_usage) std::fputs("Try 'nelmo --help' for more information.\n", stderr);
    return status;
}

} // namespace nelmo::app
