/*
 * Opens and locks a serial device, sets its termios state and modem outputs, and turns its raw
 * bytes into serial events with the help of the driver's error counters. open() and, after a loss,
 * reopen() both go through open_and_lock(), which marks the line ready only when every step has
 * worked. A negative fd_ means that the line is down; the wanted parameters and output lines are
 * still kept then and applied at the next opening. Speed and format pass through the pinned
 * options wherever they are used.
 */
#include "platform/posix/lines/device_line.hpp"

#include "platform/posix/clock/steady_time.hpp"
#include "platform/posix/lines/custom_speed.hpp"
#include "platform/posix/lines/device_lock.hpp"
#include "platform/posix/lines/line_kinds.hpp"
#include "platform/posix/lines/line_options.hpp"
#include "platform/posix/lines/line_settings.hpp"
#include "platform/posix/lines/serial_ports.hpp"
#include "platform/posix/tty/users_terminal.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace nelmo::platform::posix {

namespace {

using namespace std::chrono_literals;

// However often modem_lines() is called, it asks the driver at most once in this time.
constexpr Duration modem_cache = 10ms;

struct SpeedCode {
    long speed;
    speed_t code;
};

// Searched both ways: by number to set a speed, by constant to read one back.
constexpr SpeedCode speed_codes[] = {
    {50,      B50     },
    {75,      B75     },
    {110,     B110    },
    {134,     B134    },
    {150,     B150    },
    {200,     B200    },
    {300,     B300    },
    {600,     B600    },
    {1200,    B1200   },
    {1800,    B1800   },
    {2400,    B2400   },
    {4800,    B4800   },
    {9600,    B9600   },
    {19200,   B19200  },
    {38400,   B38400  },
    {57600,   B57600  },
    {115200,  B115200 },
    {230400,  B230400 },
    {460800,  B460800 },
    {500000,  B500000 },
    {576000,  B576000 },
    {921600,  B921600 },
    {1000000, B1000000},
    {1152000, B1152000},
    {1500000, B1500000},
    {2000000, B2000000},
    {2500000, B2500000},
    {3000000, B3000000},
    {3500000, B3500000},
    {4000000, B4000000},
};

std::optional<speed_t> speed_code(long speed) {
    for (const auto& s : speed_codes) {
        if (s.speed == speed) return s.code;
    }
    // Not an error: the caller then sets the number itself through termios2.
    return std::nullopt;
}

tcflag_t size_flag(int data_bits) {
    switch (data_bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

// Pseudo-terminals have the majors of the UNIX 98 slaves.
bool is_pseudo_terminal(dev_t node) {
    return ::major(node) >= 136 && ::major(node) <= 143;
}

// The speed the driver reads back, 0 when it took none. A pseudo-terminal keeps a speed that
// has no termios constant only as "other", which every program at its far end reads as 0.
long read_back_speed(int fd) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return 0;
    const speed_t code = ::cfgetospeed(&t);
    for (const auto& s : speed_codes) {
        if (s.code == code) return s.speed;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && is_pseudo_terminal(st.st_rdev)) return 0;
    // A real device at 250000 bit/s gets here, as the table has no constant for it.
    return custom_speed(fd);
}

ErrorCounts read_counts(int fd, bool& known) {
    serial_icounter_struct counts{};
    // A driver without these counters refuses the call, and decode() then adds no counts.
    if (::ioctl(fd, TIOCGICOUNT, &counts) != 0) {
        known = false;
        return {};
    }
    known = true;
    // Characters lost in the hardware and those lost in the kernel's buffer are added up as
    // overruns.
    return ErrorCounts{counts.frame, counts.parity, counts.brk,
                       static_cast<long>(counts.overrun) + counts.buf_overrun};
}

std::optional<DeviceIdentity> identity_of(const std::string& path) {
    struct stat own {};
    struct stat node {};
    // lstat() sees the link itself and stat() what it leads to, so a link to a device that is gone
    // gives nothing, like a missing path.
    if (::lstat(path.c_str(), &own) != 0 || ::stat(path.c_str(), &node) != 0) return std::nullopt;
    // The change time is kept beside the inode because a new link can get the inode number of the
    // one just removed.
    return DeviceIdentity{S_ISLNK(own.st_mode), own.st_ino,
                          own.st_ctim.tv_sec * 1'000'000'000LL + own.st_ctim.tv_nsec, node.st_rdev};
}

// A device back at the path after a loss is taken only when it is new. A pseudo-terminal's
// number is soon reused by an unrelated program: it is new only behind a link made anew, or
// when the link names another number than before.
bool names_new_device(const DeviceIdentity& was, const DeviceIdentity& now) {
    if (!is_pseudo_terminal(now.node)) return true;
    const bool link_made_anew = now.link && (!was.link || now.link_inode != was.link_inode ||
                                             now.link_changed != was.link_changed);
    // If an untouched link still leads to pseudo-terminal 3, the answer is false; if it now leads
    // to 4, it is true.
    return link_made_anew || now.node != was.node;
}

} // namespace

bool DeviceCalls::get_attributes(int fd, termios& attributes) {
    return ::tcgetattr(fd, &attributes) == 0;
}

// TCSANOW does not wait for queued output. Whether the speed was taken is found by reading it
// back.
void DeviceCalls::set_attributes(int fd, const termios& attributes) {
    ::tcsetattr(fd, TCSANOW, &attributes);
}

std::optional<int> DeviceCalls::modem_lines(int fd) {
    int lines = 0;
    if (::ioctl(fd, TIOCMGET, &lines) != 0) return std::nullopt;
    return lines;
}

// TIOCMBIS, like TIOCMBIC below, changes only the lines in the mask, so the others need not be
// read first.
void DeviceCalls::raise_lines(int fd, int lines) {
    ::ioctl(fd, TIOCMBIS, &lines);
}

void DeviceCalls::lower_lines(int fd, int lines) {
    ::ioctl(fd, TIOCMBIC, &lines);
}

void DeviceCalls::set_break(int fd, bool on) {
    ::ioctl(fd, on ? TIOCSBRK : TIOCCBRK, 0);
}

DeviceCalls& system_device_calls() {
    static DeviceCalls calls;
    return calls;
}

// The device is closed before its lock file goes, so a program that sees the file gone does not
// find the device still held here.
DeviceLine::~DeviceLine() {
    close_fd();
    release_uucp_lock();
}

DeviceLine::DeviceLine(std::string name, const DeviceOptions& options, DeviceCalls& calls)
    : name_(std::move(name)), by_identity_(names_by_identity(name_)), options_(options),
      calls_(calls), outputs_(options.modem) {
    // A device named by its identity has no path until a search finds it.
    if (!by_identity_) path_ = name_;
}

// An empty text means success, which includes a device that is still being waited for.
std::string DeviceLine::open() {
    if (by_identity_) {
        const NamedDevice named = find_named_device(options_.root, name_);
        if (named.path.empty()) {
            // Waiting covers only a search that reports none; its other errors are returned even
            // when waiting is on.
            if (named.none && options_.wait) return wait_for_device();
            return name_ + ": " + named.error;
        }
        path_ = named.path;
    } else if (options_.wait && !identity_of(path_)) {
        return wait_for_device();
    }
    const std::string error = open_and_lock();
    if (error.empty()) return {};
    return (by_identity_ ? name_ + " (" + path_ + ")" : path_) + ": " + error;
}

// Not there yet: the terminal starts with the line down, as if it had been unplugged.
std::string DeviceLine::wait_for_device() {
    retry_every_second();
    return {};
}

std::string DeviceLine::open_and_lock() {
    // O_NONBLOCK keeps the open from waiting for carrier, O_NOCTTY keeps the device from becoming
    // the controlling terminal, and O_CLOEXEC keeps it out of programs started later.
    const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    if (::isatty(fd) == 0) {
        ::close(fd);
        return "not a serial device";
    }
    if (is_users_terminal(fd)) {
        ::close(fd);
        return "is the terminal nelmo runs in, not a serial line";
    }
    // Closing fd gives this lock back, so the early returns below need no unlock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const long holder = flock_holder(fd);
        ::close(fd);
        return holder > 0 ? "is in use by " + holder_text(holder)
                          : std::string("is in use by another program");
    }
    // A device that came back may be another node behind the same link: its lock follows.
    const std::string lock = uucp_lock_path(path_);
    // The same lock path keeps the lock already held. Otherwise the old file goes first, and
    // uucp_lock_ names the new one only once it has been taken.
    if (lock != uucp_lock_) {
        release_uucp_lock();
        if (!lock.empty()) {
            const std::string error = take_uucp_lock(lock);
            if (!error.empty()) {
                ::close(fd);
                return error;
            }
            uucp_lock_ = lock;
        }
    }
    fd_ = fd;
    // Done ahead of the longer set-up, so that a line wanted low is high only briefly.
    if (outputs_.lines() != OutputLines{}) apply_output_lines();
    // Kept for reopen(), which compares it with what it finds at the path after a loss.
    identity_ = identity_of(path_);
    stop_retrying();
    marks_.reset();
    // The counters are running totals, so the first decode() must measure from here or it would
    // report errors from before the opening.
    last_counts_ = read_counts(fd_, counts_known_);
    if (!apply_line_parameters()) {
        close_fd();
        return "the driver does not take the speed " + std::to_string(line_speed()) + " bit/s";
    }
    mark_ready();
    return {};
}

// An unknown queue is given as nothing, since 0 would mean that all has been sent.
std::optional<std::size_t> DeviceLine::driver_queue() const {
    int queued = 0;
    if (fd_ < 0 || ::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued < 0) return std::nullopt;
    return static_cast<std::size_t>(queued);
}

// Ten bits (start, eight data, stop) at the line's speed.
Duration DeviceLine::character_time() const {
    // The lower bound keeps the division from a zero speed. At 9600 bit/s the result is about 1.04
    // ms.
    const long speed = std::max(line_speed(), 1L);
    return std::chrono::duration_cast<Duration>(std::chrono::seconds(10)) / speed;
}

// A device named by its identity is looked for again: it may come back under another number.
void DeviceLine::reopen() {
    if (by_identity_) {
        const NamedDevice named = find_named_device(options_.root, name_);
        if (named.path.empty()) return;
        path_ = named.path;
    }
    const auto now = identity_of(path_);
    // Without an earlier identity the device was never opened, so whatever is at the path is
    // tried.
    if (!now || (identity_ && !names_new_device(*identity_, *now))) return;
    open_and_lock();
}

void DeviceLine::release_uucp_lock() {
    if (uucp_lock_.empty()) return;
    // The file is removed only while it holds this process's number; another program may have put
    // its own there.
    if (read_lock_pid(uucp_lock_) == ::getpid()) ::unlink(uucp_lock_.c_str());
    uucp_lock_.clear();
}

bool DeviceLine::apply_line_parameters() {
    // With the line down nothing has been refused; open_and_lock() applies the stored parameters
    // later.
    if (fd_ < 0) return true;
    termios t{};
    if (!calls_.get_attributes(fd_, t)) return true;
    const LineSettings s = pinned_settings(line_parameters_, options_.pins);
    ::cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IGNPAR | IGNBRK | BRKINT | ISTRIP | IXON | IXOFF);
    // With these set and IGNPAR, IGNBRK and BRKINT off, a bad byte 41 arrives as FF 00 41, a break
    // as FF 00 00 and a real FF as FF FF, so errors keep their place among the bytes.
    t.c_iflag |= INPCK | PARMRK;
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // CLOCAL keeps a drop of carrier from hanging up the descriptor; HUPCL lowers the modem lines
    // at the last close.
    t.c_cflag |= size_flag(s.data_bits) | CREAD | CLOCAL | HUPCL;
    if (s.parity != Parity::none) t.c_cflag |= PARENB;
    if (s.parity == Parity::odd || s.parity == Parity::mark) t.c_cflag |= PARODD;
    // CMSPAR fixes the parity bit: at 1 with PARODD (mark), at 0 without it (space).
    if (s.parity == Parity::mark || s.parity == Parity::space) t.c_cflag |= CMSPAR;
    if (s.stop_bits == 2) t.c_cflag |= CSTOPB;
    if (options_.modem.flow == FlowControl::rts_cts) t.c_cflag |= CRTSCTS;
    // An idle line then fails with EAGAIN; with VMIN at 0 the read would return 0, just as after a
    // hang-up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    const long speed = line_speed();
    const auto code = speed_code(speed);
    ::cfsetispeed(&t, code.value_or(B9600));
    ::cfsetospeed(&t, code.value_or(B9600));
    calls_.set_attributes(fd_, t);
    apply_output_lines();
    // Must come after set_attributes(), which has put 9600 in place of a speed without a constant.
    if (!code) set_custom_speed(fd_, speed);
    // tcsetattr() succeeds when any part of the request was taken, so only the speed read back
    // shows a refusal.
    return read_back_speed(fd_) == speed;
}

// The kernel raises DTR and RTS as it opens a device (and as its speed leaves 0): the lines
// the options keep low are lowered again straight after.
void DeviceLine::apply_output_lines() {
    const OutputLines lines = outputs_.lines();
    const int raised = (lines.dtr ? TIOCM_DTR : 0) | (lines.rts ? TIOCM_RTS : 0);
    // With DTR wanted and RTS not, raised is TIOCM_DTR and lowered is TIOCM_RTS.
    const int lowered = (TIOCM_DTR | TIOCM_RTS) & ~raised;
    if (raised != 0) calls_.raise_lines(fd_, raised);
    if (lowered != 0) calls_.lower_lines(fd_, lowered);
}

std::optional<OutputLines> DeviceLine::press_modem_key(ModemKey key, TimePoint now) {
    // The key counts even while the line is down; the new state is applied when the device opens.
    const OutputLines lines = outputs_.press(key, now);
    if (fd_ >= 0) apply_output_lines();
    return lines;
}

void DeviceLine::service(TimePoint now) {
    PosixLine::service(now);
    // outputs_ is asked first so that its timing goes on while the line is down.
    if (outputs_.service(now) && fd_ >= 0) apply_output_lines();
}

std::optional<TimePoint> DeviceLine::next_service() const {
    return outputs_.next_service(PosixLine::next_service());
}

LineReport DeviceLine::report() {
    LineReport r = PosixLine::report();
    const LineSettings settings = pinned_settings(line_parameters_, options_.pins);
    r.settings = settings_text(settings.speed, settings);
    r.outputs = outputs_.lines();
    r.flow = options_.modem.flow;
    if (fd_ >= 0) r.lock = uucp_lock_.empty() ? "flock" : "flock and " + uucp_lock_;
    if (by_identity_) r.node = path_.empty() ? "not there yet" : path_;
    return r;
}

long DeviceLine::line_speed() const {
    return pinned_settings(line_parameters_, options_.pins).speed;
}

void DeviceLine::initialise(std::uint8_t line_parameters) {
    // Stored before reopen(), which sets up a returning device with these parameters.
    line_parameters_ = line_parameters;
    if (fd_ < 0) {
        reopen();
        return;
    }
    apply_line_parameters();
}

std::size_t DeviceLine::decode(std::span<const std::uint8_t> raw, std::span<SerialEvent> events) {
    ErrorCounts added{};
    if (counts_known_) {
        bool known = false;
        const ErrorCounts now = read_counts(fd_, known);
        if (known) {
            // A framing total that goes from 7 to 9 adds 2. After a failed read last_counts_
            // stays, so the next good one covers that time too.
            added =
                ErrorCounts{now.framing - last_counts_.framing, now.parity - last_counts_.parity,
                            now.breaks - last_counts_.breaks, now.overruns - last_counts_.overruns};
            last_counts_ = now;
        }
    }
    return marks_.decode(raw, added, events);
}

// Unplugged: CD drops, nothing is sent, and the device is looked for again now and then. Its
// lock goes with it: the node may come back as another device, for another program.
void DeviceLine::lost() {
    close_fd();
    release_uucp_lock();
    retry_every_second();
}

std::uint8_t DeviceLine::modem_lines() {
    const TimePoint now = steady_now();
    if (now < modem_read_at_ + modem_cache) return cached_modem_;
    // A line that is down keeps 0, so every modem input reads as off.
    std::uint8_t bits = 0;
    if (fd_ >= 0) {
        const auto lines = calls_.modem_lines(fd_);
        if (!lines) {
            bits = modem_connected; // a device without modem lines (a pseudo-terminal)
        } else {
            if ((*lines & TIOCM_CAR) != 0) bits |= modem_cd;
            if ((*lines & TIOCM_RNG) != 0) bits |= modem_ri;
            if ((*lines & TIOCM_DSR) != 0) bits |= modem_dsr;
            if ((*lines & TIOCM_CTS) != 0) bits |= modem_cts;
        }
    }
    cached_modem_ = bits;
    modem_read_at_ = now;
    return bits;
}

void DeviceLine::set_break(bool on) {
    if (fd_ < 0) return;
    calls_.set_break(fd_, on);
}

std::optional<LineOption> device_line(std::string_view path) {
    if (path.empty()) return std::nullopt;
    // The lambda owns a copy of the path, as the text behind the view may be gone when the line is
    // made.
    return LineOption{std::string(path), [path = std::string(path)](const LineOptions& options) {
                          DeviceOptions device{
                              LinePins{options.baud, options.format},
                              options.modem,
                              options.system_root, options.wait_for_device
                          };
                          return std::make_unique<DeviceLine>(path, device);
                      }};
}

} // namespace nelmo::platform::posix
