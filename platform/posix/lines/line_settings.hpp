// What the BIOS serial initialisation byte asks of a line, and the decoding of input that
// the serial driver marks with line errors (0xFF 0x00 before a byte received in error,
// 0xFF 0x00 0x00 for a break, 0xFF 0xFF for a real 0xFF).
#pragma once

#include "platform/platform.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nelmo::platform::posix {

enum class Parity : std::uint8_t { none, odd, even, mark, space };

struct LineSettings {
    int speed = 300;
    int data_bits = 7;
    Parity parity = Parity::none;
    int stop_bits = 1;
    friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

// Bits 7-5 speed (110 .. 9600), 4-3 parity (x0 none, 01 odd, 11 even), 2 two stop bits,
// 1-0 word length (10 = 7 bits, 11 = 8 bits; the two shorter lengths as 5 and 6 bits).
LineSettings decode_line_parameters(std::uint8_t line_parameters);

// Data bits, parity and stop bits, as the command line gives them.
struct LineFormat {
    int data_bits = 8;
    Parity parity = Parity::none;
    int stop_bits = 1;
    friend bool operator==(const LineFormat&, const LineFormat&) = default;
};
inline constexpr LineFormat eight_none_one{};

// "8N1", "7E1", "8N2": data bits 7 or 8, parity N, E, O, M or S (either case), stop bits 1
// or 2; nothing for any other text.
std::optional<LineFormat> parse_line_format(std::string_view text);
std::string format_text(const LineFormat& format);

// What the command line pins of a line over SET UP B's line parameters: the speed (0: not
// pinned) and the format (nothing: not pinned).
struct LinePins {
    long speed = 0;
    std::optional<LineFormat> format;
    bool any() const { return speed > 0 || format.has_value(); }
};

// The settings a line runs with: the line parameters with the pins over them.
LineSettings pinned_settings(std::uint8_t line_parameters, const LinePins& pins);
// "115200 8N1", "115200", "7E1": what the pins say; empty when nothing is pinned.
std::string pins_text(const LinePins& pins);

inline constexpr std::uint8_t status_overrun = 0x02;
inline constexpr std::uint8_t status_parity = 0x04;
inline constexpr std::uint8_t status_framing = 0x08;
inline constexpr std::uint8_t status_break = 0x10;

// The driver's error counts, read once per chunk: the difference to the last reading says
// which error each marked byte was.
struct ErrorCounts {
    long framing = 0;
    long parity = 0;
    long breaks = 0;
    long overruns = 0;
};

class MarkedInputDecoder {
  public:
    // Decodes `raw` into events appended to `events`; returns how many were appended. A mark
    // cut off at the end of `raw` is kept for the next chunk.
    std::size_t decode(std::span<const std::uint8_t> raw, const ErrorCounts& new_errors,
                       std::span<SerialEvent> events);
    void reset();

  private:
    std::uint8_t status_for_error(bool is_break);

    std::array<std::uint8_t, 2> carry_{};
    std::size_t carry_count_ = 0;
    ErrorCounts pending_{};
};

} // namespace nelmo::platform::posix
