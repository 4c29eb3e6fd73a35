/*
 * Prints a refusal on standard error and hands the status back, so that a caller can refuse and
 * return in one statement.
 */
#include "app/exit_status.hpp"

#include <cstdio>

namespace nelmo::app {

int refuse_without_hint(std::string_view error, int status) {
    // The precision bounds the print, as a string_view need not end in a NUL.
    std::fprintf(stderr, "nelmo: %.*s\n", static_cast<int>(error.size()), error.data());
    return status;
}

int refuse(std::string_view error, int status) {
    refuse_without_hint(error, status);
    if (status == exit_bad_usage) std::fputs("Try 'nelmo --help' for more information.\n", stderr);
    return status;
}

} // namespace nelmo::app
