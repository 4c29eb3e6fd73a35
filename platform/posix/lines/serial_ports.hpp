// The serial devices of the system as sysfs shows them: every tty whose device has a driver
// (an 8250 slot that found no UART, of type 0, left out), the USB device above it where there
// is one, the names udev gives it in /dev/serial, and the process that holds it locked. A LINE
// may name a device by that identity instead of its path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nelmo::platform::posix {

struct SerialDevice {
    std::string name;       // ttyUSB0
    std::string path;       // /dev/ttyUSB0, below the root
    std::string driver;     // ftdi_sio
    std::string vendor_id;  // 0403; empty for a device that is not on USB
    std::string product_id; // 6001
    std::string manufacturer;
    std::string product;
    std::string serial;
    std::vector<std::string> by_id;   // names in /dev/serial/by-id
    std::vector<std::string> by_path; // names in /dev/serial/by-path
    std::string holder;               // "picocom (process 1234)", empty when nobody holds it
};

// The devices in the order of their names (ttyS0 before ttyUSB0, ttyUSB2 before ttyUSB10).
// `root` is "/" on the real machine; a test lays out sys/, dev/ and var/lock/ below another.
std::vector<SerialDevice> serial_devices(const std::string& root);

// One line of the listing: the path, usb:VVVV:PPPP, the serial number, the driver, who holds
// it, the by-id and by-path names and the manufacturer and product, separated by tabs, with
// "-" for what a device does not have.
std::string listing_line(const SerialDevice& device);

// A LINE names a device by its identity, not by a path: usb:VVVV:PPPP[:SERIAL], a serial
// number, a by-id or a by-path name. A word with a '/' is a path, and so is a word that names
// a file in the current directory, as before.
bool names_by_identity(std::string_view line);
bool device_is_named(const SerialDevice& device, std::string_view line);

// The device a LINE names by identity; an error text (naming the devices when several match)
// with an empty path when not exactly one does.
struct NamedDevice {
    std::string path;
    std::string error;
    bool none = false; // no device matches: one may be plugged in later
};
NamedDevice find_named_device(const std::string& root, std::string_view line);

} // namespace nelmo::platform::posix
