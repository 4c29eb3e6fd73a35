// Arbitrary bytes from a far end through the telnet layer of a network line, in reads of
// varying size: nothing may crash or leak, each read gives at most one interrupt per byte, and
// what the layer sends back is bounded by what it was sent. Input: one byte choosing the
// session (bit 0) and the read size (the rest), then the stream.
#include "platform/posix/lines/telnet_codec.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace {

using nelmo::platform::SerialEvent;
using nelmo::platform::posix::TelnetCodec;

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "telnet layer out of bounds: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const auto session =
        (data[0] & 1) != 0 ? TelnetCodec::Session::serial_port : TelnetCodec::Session::terminal;
    const std::size_t read_size = std::max<std::size_t>(1, data[0] >> 1);
    std::size_t replies = 0;
    TelnetCodec codec(session,
                      [&](std::span<const std::uint8_t> bytes) { replies += bytes.size(); });
    codec.start();
    const std::size_t first_replies = replies;
    std::array<SerialEvent, 130> events{};
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    for (std::size_t at = 0; at < stream.size(); at += read_size) {
        const auto chunk = stream.subspan(at, std::min(read_size, stream.size() - at));
        require(codec.decode(chunk, events) <= chunk.size(), "more interrupts than bytes");
        codec.send(0xFF);
        codec.send('\r');
    }
    // Each negotiation byte or subnegotiation of the peer is answered with a few bytes at most.
    require(replies - first_replies <= 16 * stream.size() + 16, "replies out of proportion");
    return 0;
}
