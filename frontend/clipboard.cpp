/*
 * Encodes text in base64, three bytes to four characters, and wraps it in the escape sequence that
 * sets a terminal's clipboard.
 */
#include "frontend/clipboard.hpp"

#include <algorithm>
#include <cstdint>

namespace nelmo::frontend {

namespace {

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

std::string base64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            const auto byte = k < n ? static_cast<std::uint8_t>(bytes[i + k]) : std::uint8_t{0};
            group = group << 8 | byte;
        }
        // n input bytes give n + 1 digits, then '=' up to four: the single byte 0x4D makes the
        // group 0x4D0000, digits 19 and 16, and so "TQ==".
        for (std::size_t k = 0; k < 4; ++k) {
            out += k <= n ? alphabet[group >> (18 - 6 * k) & 0x3F] : '=';
        }
    }
    return out;
}

std::string clipboard_sequence(std::string_view text) {
    return "\033]52;c;" + base64(text) + "\a";
}

} // namespace nelmo::frontend
