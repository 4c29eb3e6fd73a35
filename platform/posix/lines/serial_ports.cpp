/*
 * Finds serial ports by walking /sys/class/tty below a root, and matches them against names that
 * are not paths. Each tty entry becomes a SerialDevice or is passed over; the sorted result serves
 * both the listing, which adds the lock holders, and the search for a named device, which does
 * without them. Nothing is cached, so each call sees the devices as they are at that moment. A
 * missing attribute or directory becomes an empty field.
 */
#include "platform/posix/lines/serial_ports.hpp"

#include "platform/posix/lines/device_lock.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <system_error>

namespace nelmo::platform::posix {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view usb_prefix = "usb:";
// How far above a tty's device its USB device may be: the interface, then the device.
constexpr int usb_levels = 3;

// The leading slash has to go, because joining an absolute path would replace the base: "/dev"
// below "/tmp/t" gives "/tmp/t/dev". An empty root counts as "/".
fs::path below_root(const std::string& root, std::string_view path) {
    fs::path base = root.empty() ? fs::path("/") : fs::path(root);
    return base / fs::path(path).relative_path();
}

// Reads the first line without its trailing white space. A file that is missing or cannot be read
// gives an empty string, which callers take as "not there".
std::string attribute(const fs::path& file) {
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0)
        text.pop_back();
    return text;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The name is the last part of the link's target, which is read but not followed. A device without
// a driver link gives an empty string.
std::string driver_of(const fs::path& device) {
    std::error_code error;
    const fs::path link = fs::read_symlink(device / "driver", error);
    return error ? std::string() : link.filename().string();
}

// The driver that serves the port: the serial core's own port and controller devices stand
// between a UART and its driver.
std::string port_driver(fs::path device) {
    std::string driver = driver_of(device);
    // Two steps at most: from "port" to "ctrl", then to the driver of the hardware. If a parent
    // has no driver, the name found so far stands.
    for (int level = 0; level < 2 && (driver == "port" || driver == "ctrl"); ++level) {
        device = device.parent_path();
        const std::string above = driver_of(device);
        if (above.empty()) break;
        driver = above;
    }
    return driver;
}

// Looks at the device itself, its parent and its grandparent, and stops at the first with an
// idVendor, so a hub further up is not taken for the adapter. Without a match the fields stay
// empty, and an empty vendor_id marks a device that is not on USB. The ids are put in lower case
// here because device_is_named compares them with a lowered LINE.
void read_usb_identity(fs::path device, SerialDevice& out) {
    std::error_code error;
    for (int level = 0; level < usb_levels && !device.empty(); ++level) {
        if (fs::exists(device / "idVendor", error)) {
            out.vendor_id = lower(attribute(device / "idVendor"));
            out.product_id = lower(attribute(device / "idProduct"));
            out.manufacturer = attribute(device / "manufacturer");
            out.product = attribute(device / "product");
            out.serial = attribute(device / "serial");
            return;
        }
        device = device.parent_path();
    }
}

// Whether two paths lead to one file. std::filesystem::equivalent refuses to compare two
// character devices, and every tty is one.
bool same_file(const fs::path& a, const fs::path& b) {
    struct stat first {};
    struct stat second {};
    // stat follows symbolic links, so a udev link and its node compare equal; a dangling link
    // matches nothing.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The names in a /dev/serial directory that lead to `node`.
std::vector<std::string> links_to(const fs::path& directory, const fs::path& node) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(directory, error)) {
        if (same_file(entry.path(), node)) names.push_back(entry.path().filename());
    }
    // A directory is read in no particular order; sorting keeps the listing stable.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<SerialDevice> device_of(const fs::path& tty, const std::string& root) {
    std::error_code error;
    // The link is resolved first because port_driver and read_usb_identity climb with parent_path,
    // which works on the text of the path: unresolved, it would lead back to the tty's own
    // directory. A tty without a device, such as a virtual console, ends here.
    const fs::path device = fs::canonical(tty / "device", error);
    if (error) return std::nullopt;
    SerialDevice out;
    out.name = tty.filename();
    out.driver = port_driver(device);
    if (out.driver.empty()) return std::nullopt;
    // Only a type that is present and "0" rules a port out; a tty without that attribute passes.
    if (fs::exists(tty / "type", error) && attribute(tty / "type") == "0") return std::nullopt;
    read_usb_identity(device, out);
    out.path = below_root(root, "/dev") / out.name;
    out.by_id = links_to(below_root(root, "/dev/serial/by-id"), out.path);
    out.by_path = links_to(below_root(root, "/dev/serial/by-path"), out.path);
    return out;
}

// ttyUSB2 before ttyUSB10: the letters, then the number after them.
bool name_order(const SerialDevice& a, const SerialDevice& b) {
    const auto split = [](const std::string& name) {
        // For a name of digits alone the search finds nothing, and adding 1 to npos wraps to 0, so
        // the whole name is the number. A name without a number gets -1 and sorts before the same
        // letters with 0.
        const auto digits = name.find_last_not_of("0123456789") + 1;
        const std::string number = name.substr(digits);
        return std::pair{name.substr(0, digits), number.empty() ? -1L : std::stol(number)};
    };
    return split(a.name) < split(b.name);
}

std::string or_dash(const std::string& text) {
    return text.empty() ? "-" : text;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : ",") + name;
    return or_dash(text);
}

std::string usb_id(const SerialDevice& device) {
    if (device.vendor_id.empty()) return {};
    return std::string(usb_prefix) + device.vendor_id + ":" + device.product_id;
}

// The serial devices without their holders: finding a named device needs none, and each
// holder costs a read of /proc/locks and of the lock directories.
std::vector<SerialDevice> devices_below(const std::string& root) {
    std::vector<SerialDevice> devices;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(below_root(root, "/sys/class/tty"), error)) {
        if (auto device = device_of(entry.path(), root)) devices.push_back(std::move(*device));
    }
    std::sort(devices.begin(), devices.end(), name_order);
    return devices;
}

} // namespace

std::vector<SerialDevice> serial_devices(const std::string& root) {
    std::vector<SerialDevice> devices = devices_below(root);
    for (auto& device : devices)
        device.holder = device_holder(device.path, root);
    return devices;
}

std::string listing_line(const SerialDevice& device) {
    std::string description = device.manufacturer;
    if (!device.product.empty()) description += (description.empty() ? "" : " ") + device.product;
    const std::string fields[] = {
        device.path,
        or_dash(usb_id(device)),
        or_dash(device.serial),
        or_dash(device.driver),
        device.holder.empty() ? "free" : "locked by " + device.holder,
        joined(device.by_id),
        joined(device.by_path),
        or_dash(description),
    };
    std::string line;
    for (const auto& field : fields)
        line += (line.empty() ? "" : "\t") + field;
    return line;
}

// The usb: prefix decides first, even if a file has that name. lstat does not follow links, so a
// dangling link in the current directory still counts as a file and the word as a path.
bool names_by_identity(std::string_view line) {
    if (line.starts_with(usb_prefix)) return true;
    if (line.empty() || line.find('/') != std::string_view::npos) return false;
    struct stat st {};
    return ::lstat(std::string(line).c_str(), &st) != 0;
}

bool device_is_named(const SerialDevice& device, std::string_view line) {
    if (line.starts_with(usb_prefix)) {
        const std::string id = usb_id(device);
        const std::string wanted = lower(line);
        // Case does not matter for a usb: name. "usb:0403:6001" fits every adapter with those ids,
        // while a serial number after another colon narrows the match; the other kinds of name
        // below must match exactly.
        return !id.empty() && (wanted == id || wanted == lower(id + ":" + device.serial));
    }
    const auto among = [line](const std::vector<std::string>& names) {
        return std::find(names.begin(), names.end(), line) != names.end();
    };
    // Without the check for an empty serial number, an empty LINE would match every device that
    // has none.
    return (!device.serial.empty() && device.serial == line) || among(device.by_id) ||
           among(device.by_path);
}

// Exactly one match gives a path. No match sets `none`, as the device may yet appear; several
// matches leave it false, since waiting would not settle which one is meant.
NamedDevice find_named_device(const std::string& root, std::string_view line) {
    std::vector<SerialDevice> named;
    for (auto& device : devices_below(root)) {
        if (device_is_named(device, line)) named.push_back(std::move(device));
    }
    if (named.size() == 1) return NamedDevice{named.front().path, {}, false};
    if (named.empty()) {
        return NamedDevice{
            {}, "no such file, nor a serial device of that name (nelmo --list shows them)", true};
    }
    std::string paths;
    for (const auto& device : named)
        paths += (paths.empty() ? "" : ", ") + device.path;
    return NamedDevice{{},
                       "names " + std::to_string(named.size()) + " serial devices (" + paths +
                           "): name one by its serial number or its by-id name",
                       false};
}

} // namespace nelmo::platform::posix
