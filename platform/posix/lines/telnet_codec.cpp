#include "platform/posix/lines/telnet_codec.hpp"

#include "platform/control_codes.hpp"
#include "platform/posix/lines/line_settings.hpp"
#include "platform/posix/lines/rfc2217.hpp"
#include "platform/posix/lines/telnet_library.hpp"

#include <array>
#include <cstddef>
#include <cstring>
#include <new>
#include <stdexcept>

namespace nelmo::platform::posix {

namespace {

using control::carriage_return;
constexpr const char* terminal_type = "VT102";
constexpr std::array<unsigned char, 4> window_size{0, 80, 0, 24};

// What each side may enable; libtelnet refuses every option not listed.
constexpr std::array<telnet_telopt_t, 6> terminal_options{
    {
     {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
     {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
     {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
     {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
     {TELNET_TELOPT_NAWS, TELNET_WILL, TELNET_DONT},
     {-1, 0, 0},
     }
};
constexpr std::array<telnet_telopt_t, 4> serial_port_options{
    {
     {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
     {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
     {rfc2217::com_port_option, TELNET_WILL, TELNET_DONT},
     {-1, 0, 0},
     }
};

// By the message alone: libtelnet leaves the error code of its warnings unset.
bool is_overflow(const telnet_event_t::error_t& error) {
    return error.msg != nullptr && std::strstr(error.msg, "buffer size limit") != nullptr;
}

std::uint8_t server_command(rfc2217::Command command) {
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(command) + rfc2217::server_offset);
}

} // namespace

TelnetCodec::TelnetCodec(Session session, Output output)
    : session_(session), output_(std::move(output)) {
    const telnet_telopt_t* options =
        session == Session::terminal ? terminal_options.data() : serial_port_options.data();
    if (const auto& error = telnet_library_error(); !error.empty()) throw std::runtime_error(error);
    telnet_ = telnet_library().init(options, handle_event, 0, this);
    if (telnet_ == nullptr) throw std::bad_alloc();
}

TelnetCodec::~TelnetCodec() {
    telnet_library().free(telnet_);
}

void TelnetCodec::start() {
    telnet_library().negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_library().negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
    telnet_library().negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_library().negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
    if (session_ == Session::serial_port) {
        telnet_library().negotiate(telnet_, TELNET_WILL, rfc2217::com_port_option);
    }
}

std::size_t TelnetCodec::decode(std::span<const std::uint8_t> raw, std::span<SerialEvent> events) {
    events_ = events;
    event_count_ = 0;
    receive_raw(raw);
    events_ = {};
    return event_count_;
}

// A peer may start MCCP compression (IAC SB COMPRESS2) unasked, and libtelnet would then
// inflate what follows: a few bytes could become more events than the line has room for, and
// the host's bytes would be lost. The option byte of such a subnegotiation goes on as one that
// nothing takes, so the stream is read as it was sent.
void TelnetCodec::receive_raw(std::span<const std::uint8_t> raw) {
    static constexpr std::uint8_t no_option = 0x00; // a subnegotiation of BINARY: nothing
    std::size_t from = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const std::uint8_t byte = raw[i];
        switch (scan_) {
        case Scan::data:
            if (byte == TELNET_IAC) scan_ = Scan::command;
            break;
        case Scan::command: scan_ = byte == TELNET_SB ? Scan::option : Scan::data; break;
        case Scan::option:
            scan_ = Scan::data;
            if (byte == TELNET_TELOPT_COMPRESS2) {
                feed(raw.subspan(from, i - from));
                feed(std::span(&no_option, 1));
                from = i + 1;
            }
            break;
        }
    }
    feed(raw.subspan(from));
}

void TelnetCodec::feed(std::span<const std::uint8_t> raw) {
    if (!raw.empty())
        telnet_library().recv(telnet_, reinterpret_cast<const char*>(raw.data()), raw.size());
}

// Outside binary mode a CR is followed by NUL, so the peer does not take it for a line end.
void TelnetCodec::send(std::uint8_t byte) {
    const char c = static_cast<char>(byte);
    telnet_library().send(telnet_, &c, 1);
    if (byte == carriage_return && !binary_out_) telnet_library().send(telnet_, "", 1);
}

void TelnetCodec::send_com_port(std::uint8_t command, std::span<const std::uint8_t> value) {
    if (!com_port_) return;
    std::array<char, 8> buffer{};
    if (value.size() + 1 > buffer.size()) return;
    buffer[0] = static_cast<char>(command);
    for (std::size_t i = 0; i < value.size(); ++i)
        buffer[i + 1] = static_cast<char>(value[i]);
    telnet_library().subnegotiation(telnet_, rfc2217::com_port_option, buffer.data(),
                                    value.size() + 1);
}

void TelnetCodec::handle_event(telnet_t*, telnet_event_t* event, void* self) {
    static_cast<TelnetCodec*>(self)->handle(*event);
}

void TelnetCodec::handle(const telnet_event_t& event) {
    const auto bytes = [](const char* buffer, std::size_t size) {
        return std::span(reinterpret_cast<const std::uint8_t*>(buffer), size);
    };
    switch (event.type) {
    case TELNET_EV_DATA:
        if (!skipping_subnegotiation_) receive_data(bytes(event.data.buffer, event.data.size));
        break;
    case TELNET_EV_SEND: output_(bytes(event.data.buffer, event.data.size)); break;
    case TELNET_EV_WILL: option_changed(event.neg.telopt, false, true); break;
    case TELNET_EV_WONT: option_changed(event.neg.telopt, false, false); break;
    case TELNET_EV_DO: option_changed(event.neg.telopt, true, true); break;
    case TELNET_EV_DONT: option_changed(event.neg.telopt, true, false); break;
    case TELNET_EV_TTYPE:
        if (session_ == Session::terminal && event.ttype.cmd == TELNET_TTYPE_SEND) {
            telnet_library().ttype_is(telnet_, terminal_type);
        }
        break;
    case TELNET_EV_SUBNEGOTIATION:
        if (event.sub.telopt == rfc2217::com_port_option && com_port_) {
            com_port_notification(bytes(event.sub.buffer, event.sub.size));
        }
        break;
    // libtelnet gives up a subnegotiation longer than its buffer and takes the rest of it for
    // data: that rest is skipped up to its IAC SE.
    case TELNET_EV_WARNING:
    case TELNET_EV_ERROR:
        if (is_overflow(event.error)) skipping_subnegotiation_ = true;
        break;
    case TELNET_EV_IAC:
        if (event.iac.cmd == TELNET_SE) skipping_subnegotiation_ = false;
        break;
    default: break; // other commands: the stream goes on
    }
}

// Outside binary mode the peer sends CR as CR NUL: the NUL is not data.
void TelnetCodec::receive_data(std::span<const std::uint8_t> data) {
    for (const std::uint8_t byte : data) {
        if (after_cr_ && byte == 0x00) {
            after_cr_ = false;
            continue;
        }
        after_cr_ = byte == carriage_return && !binary_in_;
        const std::uint8_t status = pending_status_;
        pending_status_ = 0;
        emit(SerialEvent{status != 0 ? SerialEvent::Cause::line_status
                                     : SerialEvent::Cause::received_data,
                         byte, status});
    }
}

void TelnetCodec::option_changed(unsigned char option, bool ours, bool on) {
    if (option == TELNET_TELOPT_BINARY) {
        (ours ? binary_out_ : binary_in_) = on;
    } else if (option == TELNET_TELOPT_NAWS && ours && on) {
        telnet_library().subnegotiation(telnet_, TELNET_TELOPT_NAWS,
                                        reinterpret_cast<const char*>(window_size.data()),
                                        window_size.size());
    } else if (option == rfc2217::com_port_option && ours) {
        com_port_ = on;
        if (on && on_com_port_) on_com_port_();
    }
}

// The far port's modem lines, and its line errors as the receive path knows them from a
// local device: a break arrives as a NUL received with the break bit, an overrun, parity or
// framing error marks the next byte.
void TelnetCodec::com_port_notification(std::span<const std::uint8_t> data) {
    if (data.size() < 2) return;
    if (data[0] == server_command(rfc2217::Command::notify_modemstate)) {
        modem_state_ = data[1];
    } else if (data[0] == server_command(rfc2217::Command::notify_linestate)) {
        const std::uint8_t errors = data[1] & rfc2217::linestate_errors;
        if ((errors & status_break) != 0) {
            emit(SerialEvent{SerialEvent::Cause::line_status, 0x00,
                             static_cast<std::uint8_t>(errors | pending_status_)});
            pending_status_ = 0;
        } else {
            pending_status_ |= errors;
        }
    }
}

void TelnetCodec::emit(SerialEvent event) {
    if (event_count_ < events_.size()) events_[event_count_++] = event;
}

} // namespace nelmo::platform::posix
