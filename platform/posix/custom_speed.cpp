// Kept apart: the kernel's termios2 header cannot share a file with <termios.h>.
#include "platform/posix/custom_speed.hpp"

#include <asm/ioctls.h>
#include <asm/termbits.h>

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace nelmo::platform::posix {

bool set_custom_speed(int fd, long speed) {
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    // BOTHER in the output field and, shifted by IBSHIFT, in the input field makes the kernel take
    // the plain numbers in c_ospeed and c_ispeed.
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = static_cast<speed_t>(speed);
    t.c_ospeed = static_cast<speed_t>(speed);
    if (ioctl(fd, TCSETS2, &t) != 0) return false;
    // Read back because a driver may accept the call yet settle on another rate.
    termios2 check{};
    return ioctl(fd, TCGETS2, &check) == 0 && check.c_ospeed == static_cast<speed_t>(speed);
}

} // namespace nelmo::platform::posix
