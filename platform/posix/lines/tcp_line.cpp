// tcp:HOST:PORT: the bytes of a raw TCP connection, such as a terminal server's raw port.
#include "platform/posix/lines/line_kinds.hpp"
#include "platform/posix/lines/network_line.hpp"

namespace nelmo::platform::posix {

std::optional<LineOption> tcp_line(std::string_view address) {
    const auto parsed = parse_network_address(address);
    if (!parsed) return std::nullopt;
    std::string name = "tcp:" + std::string(address);
    return LineOption{name, [name, a = *parsed](const LineOptions&) {
                          return std::make_unique<NetworkLine>(name, a);
                      }};
}

} // namespace nelmo::platform::posix
