// A serial device through termios: raw mode from the line parameters, DTR and RTS as the
// options set them (on unless asked otherwise), RTS/CTS flow control on request, errors and
// breaks marked in the input, an exclusive lock (flock and the UUCP lock file), and a device
// that disappears and comes back; a device named by its identity is found in sysfs again each
// time, so it is followed to whatever number it comes back under. The calls that program the device
// go through DeviceCalls, which a test replaces to see them.
#pragma once

#include "platform/posix/lines/line_settings.hpp"
#include "platform/posix/lines/modem_control.hpp"
#include "platform/posix/lines/posix_line.hpp"

#include <optional>
#include <string>
#include <sys/types.h>
#include <termios.h>

namespace nelmo::platform::posix {

class DeviceCalls {
  public:
    virtual ~DeviceCalls() = default;
    virtual bool get_attributes(int fd, termios& attributes);
    virtual void set_attributes(int fd, const termios& attributes);
    // TIOCM_* bits of the modem lines; nothing where the device has none (a pseudo-terminal).
    virtual std::optional<int> modem_lines(int fd);
    virtual void raise_lines(int fd, int lines);
    virtual void lower_lines(int fd, int lines);
    virtual void set_break(int fd, bool on);
};

// The calls as the system makes them.
DeviceCalls& system_device_calls();

struct DeviceOptions {
    LinePins pins; // what replaces the line parameters' speed or format
    ModemSettings modem;
    std::string root = "/"; // where sysfs and /dev are, for a device named by its identity
    bool wait = false;      // a device not there at the start is waited for
};

// What the user's path named when the device was taken: the path itself (the link, when it
// is one) and the node behind it.
struct DeviceIdentity {
    bool link = false;
    ino_t link_inode = 0;
    std::int64_t link_changed = 0; // ctime in nanoseconds
    dev_t node = 0;
};

class DeviceLine final : public PosixLine {
  public:
    // `name` is a path, or a device's identity (usb:VVVV:PPPP, a serial number, a by-id name).
    DeviceLine(std::string name, const DeviceOptions& options,
               DeviceCalls& calls = system_device_calls());
    ~DeviceLine() override;

    std::string open() override;
    void initialise(std::uint8_t line_parameters) override;
    void set_break(bool on) override;
    std::string command_line_settings() const override { return pins_text(options_.pins); }
    std::optional<OutputLines> press_modem_key(ModemKey key, TimePoint now) override;
    void service(TimePoint now) override;
    std::optional<TimePoint> next_service() const override;
    LineReport report() override;

  private:
    std::uint8_t modem_lines() override;
    std::size_t decode(std::span<const std::uint8_t> raw, std::span<SerialEvent> events) override;
    void lost() override;
    void reopen() override;
    std::string open_and_lock();
    std::string wait_for_device();
    // False when the speed did not take: the driver reads back another.
    bool apply_line_parameters();
    void apply_output_lines();
    long line_speed() const;
    std::optional<std::size_t> driver_queue() const override;
    Duration character_time() const override;
    void release_uucp_lock();

    std::string name_;
    bool by_identity_;
    std::string path_; // the device's node, once found
    DeviceOptions options_;
    DeviceCalls& calls_;
    OutputLineState outputs_;
    std::uint8_t line_parameters_ = 0x03 | 0xE0; // 9600 8N1 until the terminal initialises it
    MarkedInputDecoder marks_;
    ErrorCounts last_counts_{};
    bool counts_known_ = false;
    std::string uucp_lock_;
    std::optional<DeviceIdentity> identity_;
    std::uint8_t cached_modem_ = 0;
    TimePoint modem_read_at_ = TimePoint::min(); // long before any read: the cache starts stale
};

} // namespace nelmo::platform::posix
