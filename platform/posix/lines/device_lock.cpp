/*
 * Takes the UUCP lock file of a serial device and works out which process holds a device. The two
 * kinds of lock are read apart: a flock is looked up in the kernel's table by device and inode, a
 * lock file by the process number written in it. Taking and looking up both form the file's name
 * through uucp_lock_name, so they agree on it. A recorded number counts only while its process
 * lives.
 */
#include "platform/posix/lines/device_lock.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace nelmo::platform::posix {

namespace {

// One slash at the end of root is dropped because path brings its own: "/tmp/t/" with "/var/lock"
// gives "/tmp/t/var/lock".
std::string below_root(const std::string& root, const char* path) {
    if (root.empty() || root == "/") return path;
    return (root.back() == '/' ? root.substr(0, root.size() - 1) : root) + path;
}

constexpr const char* system_lock_directories[] = {"/var/lock", "/run/lock"};

// NELMO_LOCK_DIR when it is set (a directory of the user's, or one of its own for each test).
const char* chosen_lock_directory() {
    const char* chosen = std::getenv("NELMO_LOCK_DIR");
    return chosen != nullptr && *chosen != '\0' ? chosen : nullptr;
}

// Where UUCP lock files are kept: the chosen directory, else /var/lock and /run/lock below
// `root`.
std::vector<std::string> lock_directories(const std::string& root) {
    // The chosen directory is used as it stands, not below root.
    if (const char* chosen = chosen_lock_directory()) return {chosen};
    std::vector<std::string> directories;
    for (const char* dir : system_lock_directories)
        directories.push_back(below_root(root, dir));
    return directories;
}

// Empty when the process is gone or its entry cannot be read; holder_text then puts general words
// in its place.
std::string process_name(long pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

bool process_alive(long pid) {
    // Signal 0 delivers nothing and only tests that the process exists; EPERM means it exists but
    // belongs to another user. The test for pid > 0 comes first because kill takes 0 and negative
    // numbers as process groups.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// The process holding a flock on the file that `st` describes, from /proc/locks.
long flock_holder_of(const struct stat& st) {
    char id[64];
    // Written as /proc/locks writes it, to be compared as text: major and minor in hexadecimal,
    // the inode in decimal, so 8, 1 and 1234 give "08:01:1234".
    std::snprintf(id, sizeof id, "%02x:%02x:%lu", ::major(st.st_dev), ::minor(st.st_dev),
                  static_cast<unsigned long>(st.st_ino));
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, file;
        long pid = 0;
        if (!(fields >> number >> kind)) continue;
        // A waiting lock has an arrow before its kind, which moves the fields after it along by
        // one.
        if (kind == "->") fields >> kind;
        if (!(fields >> mode >> access >> pid >> file)) continue;
        if (kind == "FLOCK" && file == id) return pid;
    }
    return 0;
}

} // namespace

std::string holder_text(long pid) {
    const std::string name = process_name(pid);
    std::string text = name.empty() ? "another program" : name;
    return text + " (process " + std::to_string(pid) + ")";
}

long flock_holder(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? flock_holder_of(st) : 0;
}

long flock_holder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? flock_holder_of(st) : 0;
}

// A link (/dev/serial/by-id/...) is followed, so the name is the one other programs lock.
std::string uucp_lock_name(const std::string& device, const std::string& root) {
    std::string name = device;
    // realpath gives null for a path that does not exist, and the name is then used as given. Its
    // buffer is allocated with malloc, so it is freed here.
    if (char* real = ::realpath(device.c_str(), nullptr)) {
        name = real;
        std::free(real);
    }
    const std::string devices = below_root(root, "/dev/");
    if (name.starts_with(devices)) {
        name = name.substr(devices.size());
    } else if (name.starts_with("/dev/")) {
        name = name.substr(5);
    }
    // Directories below /dev stay in the name: /dev/pts/3 becomes LCK..pts_3.
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return "LCK.." + name;
}

std::string uucp_lock_path(const std::string& device) {
    for (const auto& dir : lock_directories("/")) {
        struct stat st {};
        if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
            ::access(dir.c_str(), W_OK) == 0) {
            return dir + "/" + uucp_lock_name(device, "/");
        }
    }
    return {};
}

long read_lock_pid(const std::string& path) {
    std::ifstream file(path);
    // Stays 0 when the file is missing or does not start with a number, which process_alive takes
    // as no process.
    long pid = 0;
    file >> pid;
    return pid;
}

std::string take_uucp_lock(const std::string& path) {
    // The second attempt is for creating the file after the first has removed a stale one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // With O_EXCL the creation is itself the test, so of two programs trying at once only one
        // makes the file.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            char text[16];
            const int n =
                std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(::getpid()));
            [[maybe_unused]] const ssize_t written = ::write(fd, text, static_cast<std::size_t>(n));
            ::close(fd);
            return {};
        }
        if (errno != EEXIST) return {}; // no lock possible here; flock still guards the device
        const long pid = read_lock_pid(path);
        // This process already has the lock, so taking it again succeeds.
        if (pid == ::getpid()) return {};
        if (process_alive(pid)) return "is in use by " + holder_text(pid);
        ::unlink(path.c_str()); // stale: its process is gone
    }
    return {};
}

std::string device_holder(const std::string& device, const std::string& root) {
    if (const long pid = flock_holder(device); pid > 0) return holder_text(pid);
    const std::string name = uucp_lock_name(device, root);
    // Every directory is looked in, since another program may have put its lock in a different one
    // from that uucp_lock_path picks.
    for (const auto& dir : lock_directories(root)) {
        const long pid = read_lock_pid(dir + "/" + name);
        if (process_alive(pid)) return holder_text(pid);
    }
    return {};
}

} // namespace nelmo::platform::posix
