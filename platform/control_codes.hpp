// The control characters by name, for every layer: the emulator, the line, the local screens,
// the key decoder and the frontend.
#pragma once

#include <cstdint>

namespace nelmo::control {

inline constexpr std::uint8_t nul = 0x00;
inline constexpr std::uint8_t ctrl_c = 0x03; // ETX
inline constexpr std::uint8_t eot = 0x04;
inline constexpr std::uint8_t bell = 0x07;
inline constexpr std::uint8_t backspace = 0x08;
inline constexpr std::uint8_t horizontal_tab = 0x09;
inline constexpr std::uint8_t line_feed = 0x0A;
inline constexpr std::uint8_t form_feed = 0x0C;
inline constexpr std::uint8_t carriage_return = 0x0D;
inline constexpr std::uint8_t xon = 0x11;  // DC1
inline constexpr std::uint8_t xoff = 0x13; // DC3
inline constexpr std::uint8_t can = 0x18;
inline constexpr std::uint8_t sub = 0x1A;
inline constexpr std::uint8_t escape = 0x1B;
inline constexpr std::uint8_t del = 0x7F;

// The printable ASCII codes, space to tilde.
constexpr bool printable(std::uint8_t code) {
    return code >= 0x20 && code <= 0x7E;
}

} // namespace nelmo::control
