// A line speed that has no B-constant of termios (250000, 3000000 on some drivers ...), set
// through the kernel's termios2 interface.
#pragma once

namespace nelmo::platform::posix {

// Applies after the ordinary termios settings; false when the driver refuses it.
bool set_custom_speed(int fd, long speed);

} // namespace nelmo::platform::posix
