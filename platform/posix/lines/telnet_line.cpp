// telnet:HOST:PORT: a host or BBS by telnet.
#include "platform/posix/lines/telnet_line.hpp"

#include "platform/posix/lines/line_kinds.hpp"
#include "platform/posix/lines/telnet_library.hpp"

namespace nelmo::platform::posix {

TelnetLine::TelnetLine(std::string name, NetworkAddress address, TelnetCodec::Session session)
    : NetworkLine(std::move(name), std::move(address)), session_(session) {}

TelnetLine::~TelnetLine() = default;

// The telnet library is loaded before the first connection: without it the line is refused at
// start, saying why, instead of failing once connected.
std::string TelnetLine::open() {
    if (const auto& error = telnet_library_error(); !error.empty()) return name() + ": " + error;
    return NetworkLine::open();
}

std::size_t TelnetLine::decode(std::span<const std::uint8_t> raw, std::span<SerialEvent> events) {
    return codec_ ? codec_->decode(raw, events) : 0;
}

void TelnetLine::encode(std::uint8_t byte) {
    if (fd_ < 0 || !codec_) {
        held_.push_back(byte);
        return;
    }
    in_flight_.push_back(byte);
    codec_->send(byte);
}

void TelnetLine::connected() {
    codec_ = std::make_unique<TelnetCodec>(
        session_, [this](std::span<const std::uint8_t> bytes) { queue_output(bytes); });
    codec_->start();
    const std::vector<std::uint8_t> typed = std::move(held_);
    held_.clear();
    for (const std::uint8_t byte : typed)
        encode(byte);
}

// What the old connection did not take of the typed bytes goes out on the next one; its
// protocol bytes are dropped with it.
void TelnetLine::disconnected() {
    if (output_pending()) held_.insert(held_.begin(), in_flight_.begin(), in_flight_.end());
    in_flight_.clear();
    discard_output();
}

std::optional<LineOption> telnet_line(std::string_view address) {
    const auto parsed = parse_network_address(address);
    if (!parsed) return std::nullopt;
    std::string name = "telnet:" + std::string(address);
    return LineOption{name, [name, a = *parsed](const LineOptions&) {
                          return std::make_unique<TelnetLine>(name, a,
                                                              TelnetCodec::Session::terminal);
                      }};
}

} // namespace nelmo::platform::posix
