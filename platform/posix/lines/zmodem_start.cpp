/*
 * Recognises a hex header byte by byte across calls: one or two pads, ZDLE, 'B', then fourteen hex
 * digits. scan drives the steps, with matched_ holding how far the current header has come, so a
 * header split between two reads is still found. find_start skips quickly to a ZDLE with pads
 * before it, and finished accepts the digits by CRC and wanted type. The bytes of successive calls
 * must follow one another in the stream; after a gap, reset drops what was matched.
 */
#include "platform/posix/lines/zmodem_start.hpp"

#include <algorithm>
#include <cstring>

namespace nelmo::platform::posix {

namespace {

constexpr std::uint8_t zpad = '*';
constexpr std::uint8_t zdle = 0x18;
constexpr std::uint8_t hex_header = 'B';

std::optional<std::uint8_t> hex_value(std::uint8_t c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

// CRC-16 with polynomial 0x1021 from 0, as ZMODEM's hex headers carry it: over the header
// and its CRC it comes to 0.
std::uint16_t crc16(std::uint16_t crc, std::uint8_t byte) {
    crc = static_cast<std::uint16_t>(crc ^ (byte << 8));
    for (int bit = 0; bit < 8; ++bit) {
        // The cast drops the bit shifted out of the top. From 0, the byte 0x01 becomes 0x0100,
        // reaches 0x8000 after seven shifts, and the eighth leaves 0x1021.
        crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

} // namespace

void ZmodemStartDetector::reset() {
    matched_ = 0;
    tail_ = {};
}

// A ZDLE counts as a start after one or two pads, which may lie in the earlier bytes.
bool ZmodemStartDetector::find_start(std::span<const std::uint8_t> bytes, std::size_t& at) {
    while (at < bytes.size()) {
        const void* found = std::memchr(bytes.data() + at, zdle, bytes.size() - at);
        if (found == nullptr) return false;
        const auto index =
            static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes.data());
        const auto before = [&](std::size_t back) {
            // Before the start of these bytes the search looks into the tail: at index 0, one back
            // is tail_[1] and two back is tail_[0].
            return back <= index ? bytes[index - back] : tail_[2 + index - back];
        };
        std::size_t pads = 0;
        while (pads < 2 && before(pads + 1) == zpad)
            ++pads;
        // Moves past this ZDLE whether it counts or not, so the search goes forward and scan
        // resumes at the byte after it.
        at = index + 1;
        if (pads > 0) {
            begins_ = index >= pads ? index - pads : 0;
            return true;
        }
    }
    return false;
}

std::optional<ZmodemStart> start_of(std::uint8_t frame_type) {
    if (frame_type == zrqinit) return ZmodemStart::receive;
    if (frame_type == zrinit) return ZmodemStart::send;
    return std::nullopt;
}

std::optional<std::uint8_t> ZmodemStartDetector::finished() const {
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < header_digits; i += 2) {
        crc = crc16(crc, static_cast<std::uint8_t>(digits_[i] << 4 | digits_[i + 1]));
    }
    if (crc != 0) return std::nullopt;
    const auto type = static_cast<std::uint8_t>(digits_[0] << 4 | digits_[1]);
    // The bound comes first because shifting a 32-bit value by 32 or more is undefined. With the
    // default mask of 3, types 0 and 1 pass and 8 does not.
    if (type >= 32 || (types_ & 1u << type) == 0) return std::nullopt;
    return type;
}

std::optional<ZmodemHeader> ZmodemStartDetector::scan(std::span<const std::uint8_t> bytes) {
    std::optional<ZmodemHeader> header;
    std::size_t at = 0;
    // A header under way from an earlier call has its beginning outside these bytes.
    if (matched_ > 0) begins_ = 0;
    while (!header && at < bytes.size()) {
        if (matched_ == 0) {
            if (!find_start(bytes, at)) break;
            matched_ = 1;
            continue;
        }
        const std::uint8_t byte = bytes[at];
        if (matched_ == 1) {
            matched_ = byte == hex_header ? 2 : 0;
            if (matched_ == 2) ++at;
            continue;
        }
        const auto value = hex_value(byte);
        if (!value) {
            matched_ = 0;
            continue;
        }
        digits_[matched_ - 2] = *value;
        ++at;
        // Sixteen means 'B' and all fourteen digits. A header that fails the check is dropped and
        // the search goes on after it.
        if (++matched_ == 2 + header_digits) {
            matched_ = 0;
            if (const auto type = finished()) header = ZmodemHeader{*type, begins_, at};
        }
    }
    // The last two bytes seen, for pads before a ZDLE at the start of the next bytes.
    const std::size_t seen = header ? header->ends : bytes.size();
    // After a header only the bytes up to its end count as seen, so a caller can pass the rest to
    // the next call. A single byte shifts the tail by one, and no bytes leave it alone.
    if (seen >= 2) {
        tail_ = {bytes[seen - 2], bytes[seen - 1]};
    } else if (seen == 1) {
        tail_ = {tail_[1], bytes[0]};
    }
    return header;
}

} // namespace nelmo::platform::posix
