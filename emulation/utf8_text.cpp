#include "emulation/utf8_text.hpp"

#include "core/terminal.hpp"
#include "emulation/display.hpp"
#include "emulation/unicode_glyphs.hpp"

namespace nelmo::emulation {

namespace {

bool is_c1_control(char32_t code_point) {
    return code_point >= 0x80 && code_point <= 0x9F;
}

} // namespace

bool display_code_point(core::Terminal& t, char32_t code_point) {
    if (is_c1_control(code_point)) return false;
    const auto glyph = unicode_glyph(code_point);
    if (!glyph) return false;
    display_glyph(t, *glyph);
    return true;
}

Resume display_utf8_byte(core::Terminal& t, std::uint8_t byte) {
    using Kind = Utf8Decoder::Step::Kind;
    auto step = t.utf8.take(byte);
    bool drawn = false;
    if (step.kind == Kind::broken_then_again) {
        drawn = display_code_point(t, step.code_point);
        step = t.utf8.take(byte);
    }
    if (step.kind == Kind::character) drawn = display_code_point(t, step.code_point) || drawn;
    return drawn ? Resume::keyboard_step : Resume::top;
}

void end_cut_character(core::Terminal& t) {
    t.utf8.reset();
    display_code_point(t, replacement_character);
}

} // namespace nelmo::emulation
