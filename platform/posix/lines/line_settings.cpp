/*
 * Works out the settings a line runs with and turns input marked by the driver into serial events.
 * The settings side is plain functions without state: the parameter byte is decoded first and the
 * pins are laid over it. The decoder keeps state from chunk to chunk, namely up to two bytes of a
 * mark cut short and the error counts not yet matched to a marked byte.
 */
#include "platform/posix/lines/line_settings.hpp"

namespace nelmo::platform::posix {

namespace {

// Indexed by the top three bits of the parameter byte, so the order and the eight entries matter.
constexpr std::array<int, 8> speeds{110, 150, 300, 600, 1200, 2400, 4800, 9600};
constexpr std::uint8_t mark = 0xFF;

} // namespace

// For example 0xDA is 110 11 0 10 in bits: speed index 6, even parity, one stop bit and 5 + 2 data
// bits, thus 4800 7E1.
LineSettings decode_line_parameters(std::uint8_t p) {
    LineSettings s;
    s.speed = speeds[p >> 5];
    switch ((p >> 3) & 0x03) {
    case 1: s.parity = Parity::odd; break;
    case 3: s.parity = Parity::even; break;
    default: s.parity = Parity::none; break;
    }
    s.stop_bits = (p & 0x04) != 0 ? 2 : 1;
    s.data_bits = 5 + (p & 0x03);
    return s;
}

std::optional<LineFormat> parse_line_format(std::string_view text) {
    if (text.size() != 3) return std::nullopt;
    LineFormat format;
    if (text[0] != '7' && text[0] != '8') return std::nullopt;
    format.data_bits = text[0] - '0';
    switch (text[1]) {
    case 'N':
    case 'n': format.parity = Parity::none; break;
    case 'E':
    case 'e': format.parity = Parity::even; break;
    case 'O':
    case 'o': format.parity = Parity::odd; break;
    case 'M':
    case 'm': format.parity = Parity::mark; break;
    case 'S':
    case 's': format.parity = Parity::space; break;
    default: return std::nullopt;
    }
    if (text[2] != '1' && text[2] != '2') return std::nullopt;
    format.stop_bits = text[2] - '0';
    return format;
}

std::string format_text(const LineFormat& format) {
    // In the order of the Parity enumerators, whose value is the index; a change to one needs the
    // same change to the other.
    constexpr std::string_view parity_letters = "NOEMS";
    std::string text;
    text += static_cast<char>('0' + format.data_bits);
    text += parity_letters[static_cast<std::size_t>(format.parity)];
    text += static_cast<char>('0' + format.stop_bits);
    return text;
}

LineSettings pinned_settings(std::uint8_t line_parameters, const LinePins& pins) {
    LineSettings s = decode_line_parameters(line_parameters);
    if (pins.speed > 0) s.speed = static_cast<int>(pins.speed);
    if (pins.format) {
        s.data_bits = pins.format->data_bits;
        s.parity = pins.format->parity;
        s.stop_bits = pins.format->stop_bits;
    }
    return s;
}

std::string pins_text(const LinePins& pins) {
    std::string text;
    if (pins.speed > 0) text = std::to_string(pins.speed);
    if (pins.format) text += (text.empty() ? "" : " ") + format_text(*pins.format);
    return text;
}

// Without this, half a mark or a count left from before would be applied to the first bytes that
// come after.
void MarkedInputDecoder::reset() {
    carry_count_ = 0;
    pending_ = {};
}

// Uses up one pending count for each marked byte. A marked zero may be a break or a real zero
// received in error, so a counted break goes first, then a counted framing error, and with neither
// it is still a break. Another byte without a framing count is reported as a parity error, even
// when no count says so.
std::uint8_t MarkedInputDecoder::status_for_error(bool is_break) {
    if (is_break && pending_.breaks > 0) {
        --pending_.breaks;
        return status_break;
    }
    if (pending_.framing > 0) {
        --pending_.framing;
        return status_framing;
    }
    if (is_break) return status_break;
    if (pending_.parity > 0) --pending_.parity;
    return status_parity;
}

std::size_t MarkedInputDecoder::decode(std::span<const std::uint8_t> raw,
                                       const ErrorCounts& new_errors,
                                       std::span<SerialEvent> events) {
    // Added to what is left over, as a count and the byte it belongs to may come in different
    // chunks.
    pending_.framing += new_errors.framing;
    pending_.parity += new_errors.parity;
    pending_.breaks += new_errors.breaks;
    pending_.overruns += new_errors.overruns;

    const std::size_t carried = carry_count_;
    const std::size_t total = carried + raw.size();
    // Reads the carried bytes and the new ones as one sequence without copying them together.
    const auto at = [&](std::size_t i) { return i < carried ? carry_[i] : raw[i - carried]; };
    std::size_t count = 0;
    const auto emit = [&](std::uint8_t data, std::uint8_t status) {
        // An overrun has no marked byte of its own, so it goes on the next event; several pending
        // ones become a single flag.
        if (pending_.overruns > 0) {
            status |= status_overrun;
            pending_.overruns = 0;
        }
        // An event that finds no room is dropped. Each input byte gives at most one event, so room
        // for raw.size() + 2 is enough, the 2 being the carried bytes.
        if (count == events.size()) return;
        events[count++] = SerialEvent{status != 0 ? SerialEvent::Cause::line_status
                                                  : SerialEvent::Cause::received_data,
                                      data, status};
    };

    std::size_t i = 0;
    std::size_t keep = 0;
    while (i < total) {
        const std::uint8_t b = at(i);
        if (b != mark) {
            emit(b, 0);
            ++i;
            continue;
        }
        // A mark byte at the very end cannot be judged without the next one, so it waits for the
        // next chunk.
        if (i + 1 >= total) {
            keep = 1;
            break;
        }
        const std::uint8_t second = at(i + 1);
        if (second == mark) {
            emit(mark, 0);
            i += 2;
        } else if (second == 0x00) {
            if (i + 2 >= total) {
                keep = 2;
                break;
            }
            const std::uint8_t data = at(i + 2);
            // With one parity error pending, FF 00 41 gives data 0x41 with status_parity.
            emit(data, status_for_error(data == 0x00));
            i += 3;
        } else {
            // No known mark: the 0xFF passes as data and the byte after it is looked at afresh.
            emit(mark, 0);
            ++i;
        }
    }
    // Gathered in a separate array because at() still reads from carry_.
    std::array<std::uint8_t, 2> kept{};
    for (std::size_t k = 0; k < keep; ++k)
        kept[k] = at(i + k);
    carry_ = kept;
    carry_count_ = keep;
    return count;
}

} // namespace nelmo::platform::posix
