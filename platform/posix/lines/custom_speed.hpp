// A line speed that has no B-constant of termios (250000, 3000000 on some drivers ...), set
// through the kernel's termios2 interface.
#pragma once

namespace nelmo::platform::posix {

// The most the kernel's speed field carries; a driver may take less, which reading it back shows.
inline constexpr long highest_line_speed = 4'294'967'295;

// Applies after the ordinary termios settings; false when the driver refuses it.
bool set_custom_speed(int fd, long speed);
// The output speed the kernel holds for the line, in bit/s; 0 when it cannot be read.
long custom_speed(int fd);

} // namespace nelmo::platform::posix
