#include "platform/posix/tty/users_terminal.hpp"

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace nelmo::platform::posix {

namespace {

// The controlling terminal, as the kernel keeps it in /proc/self/stat (0 when there is none).
dev_t controlling_terminal() {
    std::ifstream stat("/proc/self/stat");
    std::string text;
    std::getline(stat, text);
    const auto end_of_name = text.rfind(')');
    if (end_of_name == std::string::npos) return 0;
    std::istringstream fields(text.substr(end_of_name + 1));
    std::string state;
    long parent = 0, group = 0, session = 0;
    unsigned long tty = 0;
    if (!(fields >> state >> parent >> group >> session >> tty) || tty == 0) return 0;
    return ::makedev((tty >> 8) & 0xFFF, (tty & 0xFF) | ((tty >> 12) & 0xFFF00));
}

} // namespace

// Only a character device can be a terminal; a file's device number of 0 would otherwise
// match a process without a controlling terminal.
bool is_users_terminal(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    if (st.st_rdev == ::makedev(5, 0) || st.st_rdev == controlling_terminal()) return true;
    for (const int stream : {0, 1, 2}) {
        struct stat own {};
        if (::isatty(stream) != 0 && ::fstat(stream, &own) == 0 && own.st_rdev == st.st_rdev) {
            return true;
        }
    }
    return false;
}

} // namespace nelmo::platform::posix
