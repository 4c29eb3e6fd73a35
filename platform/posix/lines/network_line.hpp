// What the network kinds of line share: HOST:PORT (a name, an IPv4 address or a bracketed IPv6
// address), resolved once at start; a connection made at start within a time-out, or the start
// refused; a link that drops lowers CD and is connected again, without blocking, every second.
#pragma once

#include "platform/posix/lines/posix_line.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nelmo::platform::posix {

struct NetworkAddress {
    std::string host;
    std::string port;
    friend bool operator==(const NetworkAddress&, const NetworkAddress&) = default;
};

// HOST:PORT, or nothing when the text is not one.
std::optional<NetworkAddress> parse_network_address(std::string_view text);

class NetworkLine : public PosixLine {
  public:
    // `name` is the LINE as given, for messages.
    NetworkLine(std::string name, NetworkAddress address);
    ~NetworkLine() override;

    std::string open() override;

    int poll_fd() const override { return connecting_ >= 0 ? connecting_ : fd_; }
    bool wants_output() const override { return connecting_ >= 0 || PosixLine::wants_output(); }
    void mark_ready() override;
    void service(TimePoint now) override;
    std::optional<TimePoint> next_service() const override;

  protected:
    const std::string& name() const { return name_; }
    std::uint8_t modem_lines() override { return fd_ >= 0 ? modem_connected : 0; }
    void lost() override;
    void reopen() override;
    // A connection was made: a protocol starts it here.
    virtual void connected() {}
    // The connection is gone: a protocol forgets its state here.
    virtual void disconnected() {}

  private:
    struct Resolved;
    // Starts a connection to the next address; false when none could be started.
    bool start_connecting();
    // The connection in progress finished: 0 when it is made, else the error.
    int finish_connecting();
    void take_connection();
    void abandon_connecting();

    std::string name_;
    NetworkAddress address_;
    std::vector<Resolved> resolved_;
    std::size_t next_address_ = 0;
    int connecting_ = -1;
    TimePoint connect_deadline_{};
};

} // namespace nelmo::platform::posix
