// Telling the user's own terminal from other devices, so that neither the serial line nor the
// printer is ever the terminal nelmo runs in.
#pragma once

namespace nelmo::platform::posix {

// /dev/tty, the controlling terminal or the terminal of a standard stream.
bool is_users_terminal(int fd);

} // namespace nelmo::platform::posix
