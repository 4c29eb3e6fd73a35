// The locks on a serial device that programs honour: an exclusive flock on its node, and the
// UUCP lock file (LCK..ttyUSB0 holding the locker's process number) in the lock directory.
// Taken by a device line; read by the port listing to say who holds a device.
#pragma once

#include <string>

namespace nelmo::platform::posix {

// "picocom (process 1234)".
std::string holder_text(long pid);
// The process holding a flock on the open file or on the node at a path, 0 for none.
long flock_holder(int fd);
long flock_holder(const std::string& path);
// The lock file's name for a device: LCK..ttyUSB0 for /dev/ttyUSB0 (below `root`) or for a
// link to it.
std::string uucp_lock_name(const std::string& device, const std::string& root);
// The lock file in the first writable lock directory, empty when there is none.
std::string uucp_lock_path(const std::string& device);
// Takes the lock file; an error text when a live process holds it. A lock left by a process
// that is gone is taken over.
std::string take_uucp_lock(const std::string& path);
long read_lock_pid(const std::string& path);
// Who holds the device by either lock, empty when it is free. The lock directories are looked
// for below `root` ("/" on the real machine) unless NELMO_LOCK_DIR names one.
std::string device_holder(const std::string& device, const std::string& root);

} // namespace nelmo::platform::posix
