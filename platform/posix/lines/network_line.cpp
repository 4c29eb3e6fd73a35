/*
 * Keeps a TCP connection to a host and port. At the start open() resolves the name and waits for
 * an address to answer; after a loss, reopen() begins again on the same addresses without waiting,
 * and mark_ready() and service() carry the attempt on. connecting_ holds the socket of an attempt
 * and fd_ the one in use, and take_connection() moves it from one to the other.
 */
#include "platform/posix/lines/network_line.hpp"

#include "platform/posix/clock/steady_time.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nelmo::platform::posix {

namespace {

using namespace std::chrono_literals;

// Counted for each address on its own, from the start of its attempt.
constexpr Duration connect_timeout = 5s;
// A link that dies without a word (a cable pulled) is noticed within about 25 s.
constexpr int keepalive_idle_seconds = 10;
constexpr int keepalive_interval_seconds = 5;
// The first probe goes after 10 idle seconds and three unanswered ones 5 s apart end the link: 10
// + 3 * 5 = 25.
constexpr int keepalive_probes = 3;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A service name, or a port number from 1 to 65535: the resolver would take a larger number
// modulo 65536 and connect somewhere else.
bool is_port(std::string_view port) {
    if (port.empty() || port.size() > 32) return false;
    for (const char c : port) {
        const bool fits =
            is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
        if (!fits) return false;
    }
    // Anything with a letter or hyphen is taken as a service name and left to the resolver.
    if (!std::all_of(port.begin(), port.end(), is_digit)) return true;
    unsigned number = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    // A number too large for unsigned comes back as an error, so it is refused like 65536 and 0.
    return error == std::errc{} && end == port.data() + port.size() && number >= 1 &&
           number <= 65535;
}

void set_option(int fd, int level, int name, int value) {
    ::setsockopt(fd, level, name, &value, sizeof value);
}

// Keys go out at once, and a dead link is found out.
void tune_connection(int fd) {
    set_option(fd, IPPROTO_TCP, TCP_NODELAY, 1);
    set_option(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
    set_option(fd, IPPROTO_TCP, TCP_KEEPIDLE, keepalive_idle_seconds);
    set_option(fd, IPPROTO_TCP, TCP_KEEPINTVL, keepalive_interval_seconds);
    set_option(fd, IPPROTO_TCP, TCP_KEEPCNT, keepalive_probes);
}

} // namespace

// A copy of one resolver result, which outlives the list that freeaddrinfo releases.
struct NetworkLine::Resolved {
    sockaddr_storage address{};
    socklen_t length = 0;
    int family = AF_UNSPEC;
};

// "[::1]:2323" gives host "::1" and port "2323"; the brackets are not kept. Without brackets the
// text is split at its last colon.
std::optional<NetworkAddress> parse_network_address(std::string_view text) {
    NetworkAddress address;
    std::string_view rest;
    if (text.starts_with('[')) {
        const auto close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        address.host = std::string(text.substr(1, close - 1));
        rest = text.substr(close + 1);
        if (!rest.starts_with(':')) return std::nullopt;
        rest.remove_prefix(1);
    } else {
        const auto colon = text.rfind(':');
        if (colon == std::string_view::npos) return std::nullopt;
        address.host = std::string(text.substr(0, colon));
        // "::1:23" would split into "::1" and "23", but could also be an address alone, so it is
        // refused.
        if (address.host.find(':') != std::string::npos) return std::nullopt; // IPv6 needs []
        rest = text.substr(colon + 1);
    }
    if (address.host.empty() || !is_port(rest)) return std::nullopt;
    address.port = std::string(rest);
    return address;
}

NetworkLine::NetworkLine(std::string name, NetworkAddress address)
    : name_(std::move(name)), address_(std::move(address)) {}

NetworkLine::~NetworkLine() {
    // An attempt under way has its own descriptor, apart from fd_.
    abandon_connecting();
    close_fd();
}

// At start the connection is waited for, up to the time-out: the user's terminal is not yet
// taken, so Ctrl-C still ends the program.
std::string NetworkLine::open() {
    addrinfo hints{};
    // Both IPv4 and IPv6 addresses are asked for, and they are tried in the resolver's order.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(address_.host.c_str(), address_.port.c_str(), &hints, &found);
    if (rc != 0) return name_ + ": " + ::gai_strerror(rc);
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        Resolved r;
        std::memcpy(&r.address, a->ai_addr, a->ai_addrlen);
        r.length = a->ai_addrlen;
        r.family = a->ai_family;
        resolved_.push_back(r);
    }
    ::freeaddrinfo(found);

    // The answer when no attempt could even be started; otherwise the error of the last address
    // tried is reported.
    int error = ECONNREFUSED;
    next_address_ = 0;
    while (start_connecting()) {
        pollfd p{connecting_, POLLOUT, 0};
        int ready = -1;
        while (ready < 0) {
            // The time left is worked out anew after each signal, so interruptions do not stretch
            // the time-out.
            ready = ::poll(&p, 1, milliseconds_until(connect_deadline_));
            if (ready < 0 && errno != EINTR) break;
        }
        if (ready == 0) {
            abandon_connecting();
            return name_ + ": no answer within " +
                   std::to_string(
                       std::chrono::duration_cast<std::chrono::seconds>(connect_timeout).count()) +
                   " s";
        }
        error = finish_connecting();
        if (error == 0) {
            take_connection();
            return {};
        }
        abandon_connecting();
    }
    return name_ + ": " + std::strerror(error);
}

// Starts on the next address that does not fail at once and returns false when none is left. The
// index moves on before the try, so a later call continues with the following address.
bool NetworkLine::start_connecting() {
    while (next_address_ < resolved_.size()) {
        const Resolved& r = resolved_[next_address_++];
        const int fd = ::socket(r.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        // A non-blocking connect normally reports EINPROGRESS. One that succeeds at once takes the
        // same path, as its socket is simply writable straight away.
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&r.address), r.length) == 0 ||
            errno == EINPROGRESS) {
            connecting_ = fd;
            connect_deadline_ = steady_now() + connect_timeout;
            return true;
        }
        ::close(fd);
    }
    return false;
}

// The result of a non-blocking connect is kept in SO_ERROR, 0 when it was made. It means something
// only once the socket is ready or has failed; before that it is 0 as well.
int NetworkLine::finish_connecting() {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(connecting_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

void NetworkLine::take_connection() {
    // Ownership passes to fd_, and connecting_ is cleared so that abandon_connecting() cannot
    // close the live connection.
    fd_ = connecting_;
    connecting_ = -1;
    tune_connection(fd_);
    stop_retrying();
    connected();
    // The base class's version is named because this class's own is the one that handles attempts.
    PosixLine::mark_ready();
}

void NetworkLine::abandon_connecting() {
    if (connecting_ >= 0) ::close(connecting_);
    connecting_ = -1;
}

// A connection in progress has an answer: made, or on to the next address.
void NetworkLine::mark_ready() {
    // With no attempt under way, the readiness concerns the connection in use.
    if (connecting_ < 0) {
        PosixLine::mark_ready();
        return;
    }
    if (finish_connecting() == 0) {
        take_connection();
        return;
    }
    abandon_connecting();
    // When no address is left, connecting_ stays -1 until reopen() starts again from the first.
    start_connecting();
}

void NetworkLine::service(TimePoint now) {
    // An address that stays silent is given up here, as no readiness would ever report it.
    if (connecting_ >= 0 && now >= connect_deadline_) {
        abandon_connecting();
        start_connecting();
    }
    PosixLine::service(now);
}

std::optional<TimePoint> NetworkLine::next_service() const {
    const auto retry = PosixLine::next_service();
    if (connecting_ < 0) return retry;
    // The sooner of the two, so that neither a retry nor the time-out is slept through.
    return retry ? std::min(*retry, connect_deadline_) : connect_deadline_;
}

// The link dropped: CD goes, and it is connected again, every second, until it is back.
void NetworkLine::lost() {
    close_fd();
    disconnected();
    retry_every_second();
}

void NetworkLine::reopen() {
    // Retries come every second but an attempt may take five, so a running one is left alone;
    // starting another would overwrite connecting_ and lose its descriptor.
    if (connecting_ >= 0) return;
    next_address_ = 0;
    start_connecting();
}

} // namespace nelmo::platform::posix
