// The telnet layer of a line, on libtelnet (option negotiation by the Q method, IAC escaping,
// bounded subnegotiation buffers): data bytes in and out, binary mode both ways,
// suppress-go-ahead, CR NUL where a direction is not binary, every option it does not know
// refused. A terminal session adds the server's echo, terminal type VT102 and window size
// 80x24; a serial port session adds the COM-PORT-OPTION, whose notifications give the far
// port's modem lines and line errors.
#pragma once

#include "platform/platform.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

struct telnet_t;
union telnet_event_t;

namespace nelmo::platform::posix {

class TelnetCodec {
  public:
    enum class Session : std::uint8_t { terminal, serial_port };
    using Output = std::function<void(std::span<const std::uint8_t>)>;

    TelnetCodec(Session session, Output output);
    ~TelnetCodec();
    TelnetCodec(const TelnetCodec&) = delete;
    TelnetCodec& operator=(const TelnetCodec&) = delete;

    // Offers the options this session wants; the first thing on a new connection.
    void start();
    // Turns what the peer sent into interrupts; returns how many were written to `events`
    // (never more than raw.size() + 1).
    std::size_t decode(std::span<const std::uint8_t> raw, std::span<SerialEvent> events);
    // One data byte to the peer.
    void send(std::uint8_t byte);
    // A COM-PORT-OPTION command with its value, once the peer has agreed to the option.
    void send_com_port(std::uint8_t command, std::span<const std::uint8_t> value);

    // Called when the peer agrees to the COM-PORT-OPTION (the port settings go out then).
    void on_com_port(std::function<void()> callback) { on_com_port_ = std::move(callback); }
    // The far port's modem lines from its last NOTIFY-MODEMSTATE, none before the first.
    std::optional<std::uint8_t> modem_state() const { return modem_state_; }

  private:
    static void handle_event(telnet_t* telnet, telnet_event_t* event, void* self);
    void handle(const telnet_event_t& event);
    void receive_data(std::span<const std::uint8_t> data);
    void receive_raw(std::span<const std::uint8_t> raw);
    void feed(std::span<const std::uint8_t> raw);
    void option_changed(unsigned char option, bool ours, bool on);
    void com_port_notification(std::span<const std::uint8_t> data);
    void emit(SerialEvent event);

    Session session_;
    Output output_;
    telnet_t* telnet_ = nullptr;
    std::span<SerialEvent> events_;
    std::size_t event_count_ = 0;
    bool binary_in_ = false;
    bool binary_out_ = false;
    bool after_cr_ = false;
    bool com_port_ = false;
    bool skipping_subnegotiation_ = false;
    // Where the raw stream stands for a subnegotiation's option byte.
    enum class Scan : std::uint8_t { data, command, option };
    Scan scan_ = Scan::data;
    std::uint8_t pending_status_ = 0; // errors the next data byte carries
    std::optional<std::uint8_t> modem_state_;
    std::function<void()> on_com_port_;
};

} // namespace nelmo::platform::posix
