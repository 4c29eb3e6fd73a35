// A UTF-8 decoder that takes one byte at a time and keeps a character cut between two reads
// for the next: well-formed characters come out as code points; every malformed or cut
// sequence (a stray continuation byte, a lead byte that cannot start a character, an overlong
// form, a surrogate, a code point above U+10FFFF, a character broken off by another byte)
// comes out as one replacement character per maximal broken piece.
#pragma once

#include <cstdint>

namespace nelmo::emulation {

inline constexpr char32_t replacement_character = U'\uFFFD';

class Utf8Decoder {
  public:
    // What one byte gave: nothing yet, one code point, or a broken piece before the byte and
    // the byte still to be taken again.
    struct Step {
        enum class Kind : std::uint8_t { pending, character, broken_then_again };
        Kind kind = Kind::pending;
        char32_t code_point = 0;
    };

    // A byte 0x80-0xFF.
    constexpr Step take(std::uint8_t byte) {
        if (needed_ == 0) return start(byte);
        if (byte < low_ || byte > high_) {
            reset();
            return {Step::Kind::broken_then_again, replacement_character};
        }
        code_point_ = (code_point_ << 6) | (byte & 0x3Fu);
        low_ = 0x80;
        high_ = 0xBF;
        if (--needed_ > 0) return {};
        return {Step::Kind::character, code_point_};
    }

    // A character is cut off: part of it was taken and the next byte is not its continuation.
    constexpr bool pending() const { return needed_ != 0; }
    // Ends a cut character; the caller shows the replacement for it.
    constexpr void reset() {
        needed_ = 0;
        code_point_ = 0;
    }

  private:
    // The lead byte: how many continuation bytes follow and the range the first one must lie
    // in, which excludes the overlong forms, the surrogates and what lies beyond U+10FFFF.
    constexpr Step start(std::uint8_t byte) {
        low_ = 0x80;
        high_ = 0xBF;
        if (byte >= 0xC2 && byte <= 0xDF) {
            begin(byte & 0x1Fu, 1);
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            begin(byte & 0x0Fu, 2);
            if (byte == 0xE0) low_ = 0xA0;
            if (byte == 0xED) high_ = 0x9F;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            begin(byte & 0x07u, 3);
            if (byte == 0xF0) low_ = 0x90;
            if (byte == 0xF4) high_ = 0x8F;
        } else {
            return {Step::Kind::character, replacement_character};
        }
        return {};
    }
    constexpr void begin(char32_t bits, std::uint8_t continuation) {
        code_point_ = bits;
        needed_ = continuation;
    }

    char32_t code_point_ = 0;
    std::uint8_t needed_ = 0;
    std::uint8_t low_ = 0x80;
    std::uint8_t high_ = 0xBF;
};

} // namespace nelmo::emulation
