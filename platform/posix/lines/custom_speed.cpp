// Kept apart: the kernel's termios2 header cannot share a file with <termios.h>.
#include "platform/posix/lines/custom_speed.hpp"

#include <asm/ioctls.h>
#include <asm/termbits.h>

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace nelmo::platform::posix {

bool set_custom_speed(int fd, long speed) {
    // The current settings are read first so that everything but the speed stays as it is.
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    // c_cflag holds the output speed and, IBSHIFT bits higher, the input speed; BOTHER in both
    // makes the kernel take the numbers below.
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = static_cast<speed_t>(speed);
    t.c_ospeed = static_cast<speed_t>(speed);
    return ioctl(fd, TCSETS2, &t) == 0;
}

long custom_speed(int fd) {
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0) return 0;
    return static_cast<long>(t.c_ospeed);
}

} // namespace nelmo::platform::posix
