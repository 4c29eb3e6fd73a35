/*
 * Trims glibc's heap with a pad of zero bytes.
 */
#include "platform/posix/free_memory.hpp"

#include <malloc.h>

namespace nelmo::platform::posix {

void give_back_freed_memory() {
    ::malloc_trim(0);
}

} // namespace nelmo::platform::posix
