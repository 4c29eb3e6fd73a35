// Finding the serial devices in a sysfs tree laid out by the test, as udev and the kernel lay
// out theirs: USB adapters behind their interface, an ACM device, a UART behind the serial
// core's port devices, an 8250 slot without a UART and a virtual console; the names a LINE may
// give them; who holds them locked.
#include "platform/posix/lines/serial_ports.hpp"

#include "platform/posix/clock/steady_time.hpp"
#include "platform/posix/lines/device_line.hpp"
#include "platform/posix/lines/device_lock.hpp"

#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace nelmo::platform::posix {
namespace {

namespace fs = std::filesystem;

// The line feed is added as sysfs ends its attributes, so whoever reads the tree has to strip it
// before comparing values.
void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text << "\n";
}

// The target is stored as given, so a relative one counts from the directory of the link:
// "../../ttyUSB0" at dev/serial/by-id leads to dev/ttyUSB0.
void link(const fs::path& target, const fs::path& at) {
    fs::create_directories(at.parent_path());
    fs::create_symlink(target, at);
}

// An empty serial leaves out the attribute file, and an empty by_id or by_path leaves out the
// link, as for an adapter that offers none.
struct UsbAdapter {
    std::string tty;
    std::string vendor, product_id, manufacturer, product, serial, driver;
    bool acm = false; // the tty hangs on the interface itself, not on a port below it
    std::string by_id, by_path;
};

// A tree below a fresh temporary directory, removed at the end.
class SysfsTree {
  public:
    SysfsTree() {
        std::string name = (fs::temp_directory_path() / "nelmo-sysfs.XXXXXX").string();
        // mkdtemp replaces the X's in the buffer of name itself and returns a pointer into it;
        // root_ takes its own copy before name goes.
        root_ = ::mkdtemp(name.data());
    }
    ~SysfsTree() {
        std::error_code ignored;
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor. Links are removed, not followed, so a terminal that a node leads to is left
        // alone.
        fs::remove_all(root_, ignored);
    }
    // A copy would remove the same directory a second time, under the tree still in use.
    SysfsTree(const SysfsTree&) = delete;
    SysfsTree& operator=(const SysfsTree&) = delete;
    const fs::path& root() const { return root_; }
    std::string dev(const std::string& name) const { return (root_ / "dev" / name).string(); }

    // `node` is what dev/TTY is: a plain file, or a link to a real terminal.
    void add_usb(const UsbAdapter& a, int port, const fs::path& node = {}) {
        // The port names the directory, 2 giving "1-2" with interface "1-2:1.0", so each adapter
        // added to a tree needs a port of its own.
        const fs::path usb =
            root_ / "sys/devices/pci0000:00/0000:00:14.0/usb1" / ("1-" + std::to_string(port));
        write_file(usb / "idVendor", a.vendor);
        write_file(usb / "idProduct", a.product_id);
        write_file(usb / "manufacturer", a.manufacturer);
        write_file(usb / "product", a.product);
        if (!a.serial.empty()) write_file(usb / "serial", a.serial);
        const fs::path interface = usb / (usb.filename().string() + ":1.0");
        // A USB serial adapter has one more level, such as 1-2:1.0/ttyUSB0, than an ACM device. A
        // search for idVendor must therefore climb a different number of steps for the two.
        const fs::path device = a.acm ? interface : interface / a.tty;
        fs::create_directories(device);
        driver(device, a.acm ? "usb" : "usb-serial", a.driver);
        add_tty(a.tty, device, node);
        if (!a.by_id.empty()) link("../../" + a.tty, root_ / "dev/serial/by-id" / a.by_id);
        if (!a.by_path.empty()) link("../../" + a.tty, root_ / "dev/serial/by-path" / a.by_path);
    }
    // A UART behind the serial core's controller and port devices; type 0 is a slot with none.
    void add_uart(const std::string& tty, const std::string& id, const std::string& type) {
        // For "00:04" this gives 00:04/00:04:0/00:04:0.0, with a driver link at each level. The
        // listing expects "serial", the outermost one, so a search that stopped at the nearest
        // driver would report "port".
        const fs::path pnp = root_ / "sys/devices/pnp0" / id;
        const fs::path port = pnp / (id + ":0") / (id + ":0.0");
        fs::create_directories(port);
        driver(pnp, "pnp", "serial");
        driver(port.parent_path(), "serial-base", "ctrl");
        driver(port, "serial-base", "port");
        const fs::path tty_dir = add_tty(tty, port, {});
        write_file(tty_dir / "type", type);
    }
    // There is neither a device link nor a node in dev: only the class entry exists, which alone
    // must not make a serial device.
    void add_virtual(const std::string& tty) {
        const fs::path dir = root_ / "sys/devices/virtual/tty" / tty;
        fs::create_directories(dir);
        link(fs::relative(dir, root_ / "sys/class/tty"), root_ / "sys/class/tty" / tty);
    }
    // Only the class link and the node go; the directories of the device stay. An adapter added
    // later under the same tty name needs another port, or creating its driver link again would
    // throw.
    void remove_tty(const std::string& tty) {
        fs::remove(root_ / "sys/class/tty" / tty);
        fs::remove(root_ / "dev" / tty);
    }

  private:
    // Adapters of one kind share the driver directory, so it may exist already. The name of the
    // driver can be read only from the end of the link, as in the real sysfs.
    void driver(const fs::path& device, const std::string& bus, const std::string& name) {
        const fs::path driver_dir = root_ / "sys/bus" / bus / "drivers" / name;
        fs::create_directories(driver_dir);
        fs::create_symlink(fs::relative(driver_dir, device), device / "driver");
    }
    fs::path add_tty(const std::string& tty, const fs::path& device, const fs::path& node) {
        const fs::path dir = device / "tty" / tty;
        fs::create_directories(dir);
        // This link leads two levels up, from tty/ttyUSB0 back to the device, and is the way from
        // a class entry to its driver and USB attributes.
        fs::create_symlink(fs::relative(device, dir), dir / "device");
        link(fs::relative(dir, root_ / "sys/class/tty"), root_ / "sys/class/tty" / tty);
        fs::create_directories(root_ / "dev");
        if (node.empty()) {
            // The plain file can be opened and locked but is no terminal: enough for listing and
            // naming, while opening a line on it must fail.
            write_file(root_ / "dev" / tty, "");
        } else {
            fs::create_symlink(node, root_ / "dev" / tty);
        }
        return dir;
    }

    fs::path root_;
};

const UsbAdapter ftdi{"ttyUSB0",
                      "0403",
                      "6001",
                      "FTDI",
                      "FT232R USB UART",
                      "A6008isP",
                      "ftdi_sio",
                      false,
                      "usb-FTDI_FT232R_USB_UART_A6008isP-if00-port0",
                      "pci-0000:00:14.0-usb-0:2:1.0-port0"};
// Vendor and product are the same as for the adapter above, so "usb:0403:6001" fits both and only
// the serial number tells them apart.
const UsbAdapter second_ftdi{"ttyUSB10", "0403",     "6001", "FTDI", "FT232R USB UART",
                             "B2",       "ftdi_sio", false,  "",     ""};
// The capitals in the vendor are deliberate: the listing must show 2e8a, and a name in either case
// must match.
const UsbAdapter pico{"ttyACM0",
                      "2E8A",
                      "000a",
                      "Raspberry Pi",
                      "Pico",
                      "E660583883",
                      "cdc_acm",
                      true,
                      "usb-Raspberry_Pi_Pico_E660583883-if00",
                      ""};

// Six ttys are laid out and four count as devices: ttyS1 has type 0 and tty1 has no device behind
// it.
class SerialPorts : public ::testing::Test {
  protected:
    void SetUp() override {
        tree.add_usb(ftdi, 2);
        tree.add_usb(second_ftdi, 3);
        tree.add_usb(pico, 4);
        tree.add_uart("ttyS0", "00:04", "4");
        tree.add_uart("ttyS1", "00:05", "0");
        tree.add_virtual("tty1");
    }
    std::string root() const { return tree.root().string(); }
    std::vector<std::string> listing() const {
        std::vector<std::string> lines;
        for (const auto& device : serial_devices(root()))
            lines.push_back(listing_line(device));
        return lines;
    }

    SysfsTree tree;
};

// Eight fields separated by tabs: path, USB identity, serial number, driver, holder, by-id name,
// by-path name and description, with "-" for what a device lacks. The devices come sorted by path,
// which the indexes of the next test rely on.
TEST_F(SerialPorts, ListsEachDeviceWithADriverOnOneLine) {
    const std::string r = root();
    EXPECT_EQ(
        listing(),
        (std::vector<std::string>{
            r + "/dev/ttyACM0\tusb:2e8a:000a\tE660583883\tcdc_acm\tfree\t"
                "usb-Raspberry_Pi_Pico_E660583883-if00\t-\tRaspberry Pi Pico",
            r + "/dev/ttyS0\t-\t-\tserial\tfree\t-\t-\t-",
            r + "/dev/ttyUSB0\tusb:0403:6001\tA6008isP\tftdi_sio\tfree\t"
                "usb-FTDI_FT232R_USB_UART_A6008isP-if00-port0\t"
                "pci-0000:00:14.0-usb-0:2:1.0-port0\tFTDI FT232R USB UART",
            r + "/dev/ttyUSB10\tusb:0403:6001\tB2\tftdi_sio\tfree\t-\t-\tFTDI FT232R USB UART",
        }));
}

TEST_F(SerialPorts, SaysWhoHoldsADevice) {
    const int fd = ::open(tree.dev("ttyUSB0").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // An flock belongs to the open file, not to the process, so it also stands against another
    // open of the node by this same process. It lasts until fd is closed at the end.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // Lock files hold the process number as text padded with blanks, and the two are put in
    // different directories, so both places have to be searched.
    write_file(tree.root() / "var/lock/LCK..ttyACM0", "      " + std::to_string(::getpid()));
    // Linux gives out no process number above 4194304, so this one cannot belong to a running
    // process.
    write_file(tree.root() / "run/lock/LCK..ttyS0", "  999999999"); // a process long gone
    const std::string held = "locked by " + holder_text(::getpid());
    const auto devices = serial_devices(root());
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[0].holder, holder_text(::getpid())) << "the lock file";
    EXPECT_EQ(devices[1].holder, "") << "a stale lock file holds nothing";
    EXPECT_EQ(devices[2].holder, holder_text(::getpid())) << "the flock";
    EXPECT_NE(listing_line(devices[2]).find("\t" + held + "\t"), std::string::npos);
    ::close(fd);
}

// There are three outcomes: one match gives a device, several give an empty device with none
// false, and no match gives an empty device with none true.
struct NameCase {
    const char* what;
    const char* line;
    const char* device; // the tty found, empty for none
    bool none;          // no device matches at all
};

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second Test base
// beside the one from SerialPorts.
class DeviceNames : public SerialPorts, public ::testing::WithParamInterface<NameCase> {};

TEST_P(DeviceNames, FindExactlyOneDevice) {
    const auto& c = GetParam();
    ASSERT_TRUE(names_by_identity(c.line));
    const NamedDevice named = find_named_device(root(), c.line);
    EXPECT_EQ(named.path, *c.device ? tree.dev(c.device) : "") << named.error;
    EXPECT_EQ(named.none, c.none);
    // An error text must come exactly when no device is found, whether for too many matches or for
    // none.
    EXPECT_EQ(named.error.empty(), *c.device != 0);
}

const NameCase name_cases[] = {
    {"a serial number",                "A6008isP",                                     "ttyUSB0",  false},
    {"a by-id name",                   "usb-FTDI_FT232R_USB_UART_A6008isP-if00-port0", "ttyUSB0",  false},
    {"a by-path name",                 "pci-0000:00:14.0-usb-0:2:1.0-port0",           "ttyUSB0",  false},
    {"vendor and product",             "usb:2e8a:000a",                                "ttyACM0",  false},
    {"vendor and product in capitals", "usb:2E8A:000A",                                "ttyACM0",  false},
    {"two adapters of one kind",       "usb:0403:6001",                                "",         false},
    {"one of them by its serial",      "usb:0403:6001:B2",                             "ttyUSB10", false},
    {"an adapter not plugged in",      "usb:1a86:7523",                                "",         true },
    {"a serial number nobody has",     "X99",                                          "",         true },
};

INSTANTIATE_TEST_SUITE_P(Cases, DeviceNames, ::testing::ValuesIn(name_cases),
                         nelmo::testing::CaseName{});

TEST_F(SerialPorts, TwoMatchesAreNamedInTheRefusal) {
    const NamedDevice named = find_named_device(root(), "usb:0403:6001");
    // The order is part of the check: ttyUSB0 comes before ttyUSB10, joined by a comma and a
    // blank.
    EXPECT_NE(named.error.find(tree.dev("ttyUSB0") + ", " + tree.dev("ttyUSB10")),
              std::string::npos)
        << named.error;
}

struct PathCase {
    const char* what;
    const char* line;
};

class DevicePaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(DevicePaths, StayPaths) {
    EXPECT_FALSE(names_by_identity(GetParam().line));
}

// The last case has no slash, so looking for one is not enough to tell a path from an identity.
const PathCase path_cases[] = {
    {"an absolute path",                "/dev/ttyUSB0"           },
    {"a by-id path",                    "/dev/serial/by-id/usb-X"},
    {"a relative path",                 "./ttyUSB0"              },
    {"a file in the current directory", "."                      },
};

INSTANTIATE_TEST_SUITE_P(Cases, DevicePaths, ::testing::ValuesIn(path_cases),
                         nelmo::testing::CaseName{});

// A pseudo-terminal whose slave a tree's node leads to; the test is the far end.
class FarEnd {
  public:
    FarEnd() {
        // O_NOCTTY keeps the terminal from becoming the controlling one of the test; O_NONBLOCK
        // lets pending return at once when nothing has arrived.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        // ptsname returns a buffer that its next call overwrites, so the name is copied at once.
        // If a step fails, path stays empty and add_usb falls back to a plain file.
        if (const char* name = ::ptsname(master_)) path_ = name;
    }
    ~FarEnd() { hang_up(); }
    FarEnd(const FarEnd&) = delete;
    FarEnd& operator=(const FarEnd&) = delete;
    const std::string& path() const { return path_; }
    void send(std::string_view bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // What has arrived, once something has (a second at most).
    std::string receive() {
        pollfd p{master_, POLLIN, 0};
        ::poll(&p, 1, 1000);
        std::array<char, 256> bytes{};
        const ssize_t n = ::read(master_, bytes.data(), bytes.size());
        return n > 0 ? std::string(bytes.data(), static_cast<std::size_t>(n)) : "";
    }
    // What has arrived without waiting.
    std::string pending() {
        std::array<char, 256> bytes{};
        const ssize_t n = ::read(master_, bytes.data(), bytes.size());
        return n > 0 ? std::string(bytes.data(), static_cast<std::size_t>(n)) : "";
    }
    // Closing the master is what the line at the slave sees as an unplugged adapter. The
    // descriptor is set to -1 so that the destructor does not close it again.
    void hang_up() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

  private:
    int master_ = -1;
    std::string path_;
};

// What the line reads once its descriptor is readable (a second at most).
std::string read_line(PosixLine& line) {
    pollfd p{line.poll_fd(), POLLIN, 0};
    ::poll(&p, 1, 1000);
    // A line that found its descriptor empty does not read again until told that it is ready, so
    // without this call later bytes would stay unread.
    line.mark_ready();
    std::array<std::uint8_t, 256> bytes{};
    const std::size_t n = line.receive_bytes(bytes);
    return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

// Adapters made here differ in tty and serial number alone and have no by-id or by-path links, so
// only the serial number can identify one.
UsbAdapter adapter(const std::string& tty, const std::string& serial) {
    return UsbAdapter{tty,    "0403",     "6001", "FTDI", "FT232R USB UART",
                      serial, "ftdi_sio", false,  "",     ""};
}

class DeviceByIdentity : public ::testing::Test {
  protected:
    DeviceOptions options(bool wait) const {
        DeviceOptions o;
        // The root keeps the search inside the test's tree, away from the devices of the machine.
        o.root = tree.root().string();
        o.wait = wait;
        return o;
    }
    // Long enough after now for the line's retry to be due.
    static TimePoint retry_time() { return steady_now() + std::chrono::seconds(2); }

    SysfsTree tree;
};

// A real device's node is a character device, as the pseudo-terminal is: its by-id name is
// listed and names it.
TEST_F(DeviceByIdentity, TheByIdNameOfACharacterDeviceNamesIt) {
    FarEnd far;
    auto with_name = adapter("ttyUSB0", "A1");
    with_name.by_id = "usb-FTDI_A1-if00-port0";
    tree.add_usb(with_name, 2, far.path());
    // The second node is a character device too but has no by-id link, so the name must not be
    // given to both.
    tree.add_usb(adapter("ttyUSB1", "B2"), 3, "/dev/null");
    const auto devices = serial_devices(tree.root().string());
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].by_id, std::vector<std::string>{"usb-FTDI_A1-if00-port0"});
    EXPECT_EQ(devices[1].by_id, std::vector<std::string>{});
    EXPECT_EQ(find_named_device(tree.root().string(), "usb-FTDI_A1-if00-port0").path,
              tree.dev("ttyUSB0"));
}

TEST_F(DeviceByIdentity, AReconnectionFollowsTheSerialNumberNotTheNumberOfTheTty) {
    FarEnd first;
    tree.add_usb(adapter("ttyUSB0", "A1"), 2, first.path());
    DeviceLine line("A1", options(false));
    ASSERT_EQ(line.open(), "");
    first.send("one");
    EXPECT_EQ(read_line(line), "one");

    first.hang_up();
    // This read is what notices the hang-up; only after it does next_service have a time for the
    // next search.
    EXPECT_EQ(read_line(line), "") << "the adapter is unplugged";
    ASSERT_TRUE(line.next_service()) << "and looked for again";

    FarEnd other;
    FarEnd again;
    tree.remove_tty("ttyUSB0");
    // ttyUSB0 exists again but belongs to Z9, while A1 is back as ttyUSB1: a line that kept the
    // path from its first opening would now talk to the wrong adapter.
    tree.add_usb(adapter("ttyUSB0", "Z9"), 3, other.path()); // another adapter took its number
    tree.add_usb(adapter("ttyUSB1", "A1"), 4, again.path());
    line.service(retry_time());
    EXPECT_TRUE(line.report().up);
    line.transmit('k');
    line.flush_output();
    EXPECT_EQ(again.receive(), "k");
    // The check comes after the receive above, when the byte has already been delivered, so an
    // empty result here does not merely mean that it was too early.
    EXPECT_EQ(other.pending(), "") << "the adapter that took the number hears nothing";
}

TEST_F(DeviceByIdentity, WaitsForADeviceNotPluggedInYet) {
    DeviceLine refused("A1", options(false));
    EXPECT_NE(refused.open(), "") << "without --wait the start is refused";

    DeviceLine line("A1", options(true));
    // With wait set, a missing device is no error: open succeeds while the line stays down, and a
    // later service call brings it up.
    ASSERT_EQ(line.open(), "");
    EXPECT_FALSE(line.report().up);
    FarEnd far;
    tree.add_usb(adapter("ttyUSB0", "A1"), 2, far.path());
    line.service(retry_time());
    EXPECT_TRUE(line.report().up);
    far.send("hello");
    EXPECT_EQ(read_line(line), "hello");
}

TEST_F(DeviceByIdentity, NamesThePathInAnErrorOfTheDevice) {
    tree.add_usb(adapter("ttyUSB0", "A1"), 2); // a plain file, not a terminal
    DeviceLine line("A1", options(false));
    // The message gives the name as the user wrote it, with the path it led to in brackets, since
    // the serial number alone does not say which node was tried.
    EXPECT_EQ(line.open(), "A1 (" + tree.dev("ttyUSB0") + "): not a serial device");
}

} // namespace
} // namespace nelmo::platform::posix
