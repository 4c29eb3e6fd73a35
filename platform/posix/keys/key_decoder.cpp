/*
 * Turns raw terminal bytes into keys in stages. feed() sends plain ASCII straight to byte_key()
 * and collects whatever starts with ESC or a byte from 0x80 up in pending_, where decode() tries
 * after each added byte to complete a sequence. Decoded keys pass through emit(), which applies
 * the command prefix, and then deliver(), which offers them to diversion_ or queues them for
 * next_key(). Wheel turns skip emit(). The caller must also run expire(), because a lone ESC looks
 * like the start of a sequence until its time is up.
 */
#include "platform/posix/keys/key_decoder.hpp"

#include "platform/control_codes.hpp"
#include "platform/cp437.hpp"
#include "platform/table_builder.hpp"

#include <algorithm>
#include <string_view>

namespace nelmo::platform::posix {

namespace {

using control::backspace;
using control::del;
using control::escape;
using control::horizontal_tab;

// Shifted digits on the US layout, '!' for 1 up to ')' for 0.
constexpr std::string_view shifted_digits = "!@#$%^&*()";

// These lines are only the help text. The mapping itself is in emit() and the functions it calls,
// so a change to one needs the same change in the other.
constexpr PrefixHelp prefix_lines[] = {
    {"F1 .. F10",           "Ctrl-F1 .. Ctrl-F10"                             },
    {"! @ # $ % ^ & * ( )", "Ctrl-F1 .. Ctrl-F10 (Shift and the digit 1 .. 0)"},
    {"a .. z",              "Alt-A .. Alt-Z"                                  },
    {"1 .. 9, 0, -, =",     "Alt-1 .. Alt-0, Alt-minus, Alt-equals"           },
    {"Left, Right",         "Ctrl-Left, Ctrl-Right"                           },
    {"Home, End, PgDn",     "Ctrl-Home, Ctrl-End, Ctrl-PgDn"                  },
    {"PgUp, Up",            "the history view, a page or a line back"         },
    {"Tab",                 "Shift-Tab"                                       },
    {"? or h",              "this help, the line's state and the status row"  },
    {"Ctrl-D, Ctrl-G",      "DTR, RTS on or off"                              },
    {"Ctrl-P",              "a pulse of DTR (a board's reset, --dtr-pulse)"   },
    {"Space",               "hold screen on or off (Scroll Lock)"             },
    {"Ctrl-S",              "send files (ZMODEM by sz, or the --send-command)"},
    {"Ctrl-R",              "receive files (rz, or the --receive-command)"    },
    {"Ctrl-X",              "the hex monitor of the line, both ways"          },
    {"Ctrl-]",              "the byte Ctrl-] itself"                          },
};

// The keys after the prefix that the frontend keeps for itself.
std::optional<std::uint8_t> frontend_key_after_prefix(std::uint8_t c) {
    // emit() asks here before it tries the Alt letters, so h after the prefix gives the help key
    // and not Alt-H.
    switch (c) {
    case '?':
    case 'h': return frontend_scan::help;
    case 0x04: return frontend_scan::toggle_dtr;    // Ctrl-D
    case 0x07: return frontend_scan::toggle_rts;    // Ctrl-G
    case 0x10: return frontend_scan::pulse_dtr;     // Ctrl-P
    case 0x13: return frontend_scan::send_files;    // Ctrl-S
    case 0x12: return frontend_scan::receive_files; // Ctrl-R
    case 0x18: return frontend_scan::hex_monitor;   // Ctrl-X
    default: return std::nullopt;
    }
}

// Gives the scan code of Alt with a letter, digit, minus or equals. Both cases of a letter give
// the same code. The digits 1 to 9 count up from alt_1, while 0 has its own constant because it
// follows 9 on the keyboard.
std::optional<std::uint8_t> alt_scan(std::uint8_t c) {
    if (c >= 'a' && c <= 'z') return scan::alt_letters[c - 'a'];
    if (c >= 'A' && c <= 'Z') return scan::alt_letters[c - 'A'];
    if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(scan::alt_1 + (c - '1'));
    if (c == '0') return scan::alt_0;
    if (c == '-') return scan::alt_minus;
    if (c == '=') return scan::alt_equals;
    return std::nullopt;
}

struct Modifiers {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

Modifiers modifiers(int parameter) {
    // The parameter is one more than the modifier bits, so 5 gives bits 4, which is Ctrl, and 6
    // gives bits 5, Shift and Ctrl. A missing or zero parameter means no modifier.
    const int bits = parameter > 1 ? parameter - 1 : 0;
    return Modifiers{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

// The modifier bits of a key's modifier parameter (1 + Shift 1, Alt 2, Ctrl 4).
std::uint8_t modifier_bits(int parameter) {
    // The mask drops bits above Ctrl, which some terminals use for further modifiers and lock
    // keys: 129 gives 128, and 128 & 7 is 0.
    return static_cast<std::uint8_t>(parameter > 1 ? (parameter - 1) & 0x07 : 0);
}

// The Ctrl form of a cursor or editing key, where the PC has one.
std::uint8_t ctrl_form(std::uint8_t code) {
    switch (code) {
    case scan::left: return scan::ctrl_left;
    case scan::right: return scan::ctrl_right;
    case scan::end: return scan::ctrl_end;
    case scan::page_down: return scan::ctrl_page_down;
    case scan::home: return scan::ctrl_home;
    case scan::page_up: return scan::ctrl_page_up;
    // Up, Down, Insert and Delete have no row here and come back unchanged, so Ctrl with them
    // gives the plain key.
    default: return code;
    }
}

// The byte Ctrl and a key give, where there is one.
std::optional<std::uint8_t> control_byte(std::uint8_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 1);
    // This range covers the capitals and the signs around them: ']' is 0x5D, less 0x40 gives 0x1D,
    // the command prefix. A reported Ctrl-] therefore works just like the raw byte.
    if (c >= '@' && c <= '_') return static_cast<std::uint8_t>(c - '@');
    // Ctrl-Space and Ctrl-2 both give NUL, which byte_key() turns into the Ctrl-2 scan code.
    if (c == ' ' || c == '2') return std::uint8_t{0x00};
    return std::nullopt;
}

std::optional<std::uint8_t> cp437_code(char32_t code_point) {
    // The search starts at 0x80 because callers handle ASCII themselves. A character found only in
    // the lower half of the table, or nowhere in it, gives no code.
    for (std::size_t code = 0x80; code < cp437_unicode.size(); ++code) {
        if (cp437_unicode[code] == code_point) return static_cast<std::uint8_t>(code);
    }
    return std::nullopt;
}

// What the final byte of a key's CSI or SS3 sequence from the user's terminal means. Rows by
// final byte, as xterm, the Linux console and the kitty keyboard protocol send them; a final
// without a row is no key.
enum class FinalKind : std::uint8_t { none, cursor, function, back_tab, key_report, tilde, keypad };

// A default entry has the kind none, which is also what the tables hold for a final byte without a
// row.
struct FinalEntry {
    FinalKind kind = FinalKind::none;
    std::uint8_t value = 0; // the scan code, the function key's index or the keypad's byte
};

using FinalRow = KeyRow<FinalEntry>;
// Tables are indexed by the final byte less this value, so '~' (0x7E) lands at 62, the last of the
// 63 places.
constexpr int first_final = 0x40;
constexpr std::size_t final_count = 0x3F; // 0x40-0x7E

constexpr FinalRow cursor_rows[] = {
    {'A', {FinalKind::cursor, scan::up}   },
    {'B', {FinalKind::cursor, scan::down} },
    {'C', {FinalKind::cursor, scan::right}},
    {'D', {FinalKind::cursor, scan::left} },
    {'F', {FinalKind::cursor, scan::end}  },
    {'H', {FinalKind::cursor, scan::home} },
};

constexpr FinalRow function_rows[] = {
    {'P', {FinalKind::function, 0}}, // F1
    {'Q', {FinalKind::function, 1}}, // F2
    {'R', {FinalKind::function, 2}}, // F3
    {'S', {FinalKind::function, 3}}, // F4
};

// These finals are kept out of the SS3 table because the same letter can mean something else
// there: u ends a key report after ESC [ but is the keypad's 5 after ESC O.
constexpr FinalRow csi_only_rows[] = {
    {'Z', {FinalKind::back_tab}  }, // Shift-Tab
    {'u', {FinalKind::key_report}}, // a key report: code ; modifiers u
    {'~', {FinalKind::tilde}     }, // Home Ins Del End PgUp PgDn F5-F12: number ; modifiers ~
};

// Application keypad keys as the bytes their keys show.
constexpr FinalRow keypad_rows[] = {
    {'p', {FinalKind::keypad, '0'} },
    {'q', {FinalKind::keypad, '1'} },
    {'r', {FinalKind::keypad, '2'} },
    {'s', {FinalKind::keypad, '3'} },
    {'t', {FinalKind::keypad, '4'} },
    {'u', {FinalKind::keypad, '5'} },
    {'v', {FinalKind::keypad, '6'} },
    {'w', {FinalKind::keypad, '7'} },
    {'x', {FinalKind::keypad, '8'} },
    {'y', {FinalKind::keypad, '9'} },
    {'M', {FinalKind::keypad, 0x0D}}, // Enter
    {'j', {FinalKind::keypad, '*'} },
    {'k', {FinalKind::keypad, '+'} },
    {'l', {FinalKind::keypad, ','} },
    {'m', {FinalKind::keypad, '-'} },
    {'n', {FinalKind::keypad, '.'} },
    {'o', {FinalKind::keypad, '/'} },
    {'X', {FinalKind::keypad, '='} },
};

constexpr auto csi_finals = build_table<final_count, FinalRow>(
    {std::span(cursor_rows), std::span(function_rows), std::span(csi_only_rows)}, FinalEntry{},
    first_final);
constexpr auto ss3_finals = build_table<final_count, FinalRow>(
    {std::span(cursor_rows), std::span(function_rows), std::span(keypad_rows)}, FinalEntry{},
    first_final);

FinalEntry final_entry(const std::array<FinalEntry, final_count>& table, std::uint8_t final_byte) {
    // The index is a signed int so that a byte below 0x40 becomes negative and fails the range
    // test instead of wrapping to a large number. 0x7F gives 63 and fails the upper bound.
    const int index = final_byte - first_final;
    return index >= 0 && index < static_cast<int>(final_count) ? table[index] : FinalEntry{};
}

} // namespace

std::span<const PrefixHelp> prefix_help() {
    // The span points into a constant with static storage, so it stays valid for the whole run.
    return prefix_lines;
}

void KeyDecoder::feed(std::string_view bytes, TimePoint now) {
    // The bytes are viewed as unsigned, since the decoder compares them with 0x80 and a plain char
    // may be negative there.
    feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), now);
}

void KeyDecoder::feed(std::span<const std::uint8_t> bytes, TimePoint now) {
    for (const std::uint8_t byte : bytes) {
        if (pending_count_ == 0) {
            if (byte != escape && byte < 0x80) {
                byte_key(byte);
                continue;
            }
            // The clock starts at the first pending byte, and bytes that join the same sequence do
            // not restart it.
            pending_since_ = now;
        }
        // A full buffer is settled first. With settle set no decoder answers incomplete, so
        // decode() empties the buffer and there is room for the new byte.
        if (pending_count_ == pending_.size()) decode(true);
        pending_[pending_count_++] = byte;
        decode(false);
    }
}

void KeyDecoder::expire(TimePoint now) {
    // Does nothing while a sequence is younger than escape_time_. After that the decoders must
    // decide with what they have, so a lone ESC becomes the Esc key.
    if (pending_count_ > 0 && now - pending_since_ >= escape_time_) decode(true);
}

std::optional<Key> KeyDecoder::next_key() {
    return keys_.pop();
}

// Decodes what is pending; with `settle`, nothing more is coming for an unfinished sequence.
void KeyDecoder::decode(bool settle) {
    while (pending_count_ > 0) {
        // A decoder that leaves used alone consumes just the first byte, and the rest is read
        // again in the next round. Since used is never below 1, the loop always moves forward.
        std::size_t used = 1;
        Parse parse = Parse::done;
        const std::uint8_t first = pending_[0];
        if (first == escape) {
            parse = decode_escape(used, settle);
        } else if (first >= 0x80) {
            parse = decode_utf8(used, settle);
        } else {
            byte_key(first);
        }
        // The bytes stay in place, and the next feed() or expire() parses them again from the
        // start. A decoder must therefore not emit a key before it answers incomplete, or the key
        // would come twice.
        if (parse == Parse::incomplete) return;
        // Moves the unread bytes to the front, so a sequence is always parsed from index 0.
        std::copy(pending_.begin() + static_cast<std::ptrdiff_t>(used),
                  pending_.begin() + static_cast<std::ptrdiff_t>(pending_count_), pending_.begin());
        pending_count_ -= used;
    }
}

KeyDecoder::Parse KeyDecoder::decode_escape(std::size_t& used, bool settle) {
    if (pending_count_ == 1) {
        if (!settle) return Parse::incomplete;
        byte_key(escape);
        return Parse::done;
    }
    const std::uint8_t second = pending_[1];
    // '[' and 'O' are tested before the Alt keys because they open longer sequences. Alt-O is
    // therefore recognised in decode_ss3(), once the following bytes show no key or the time is
    // up.
    if (second == '[') return decode_csi(used, settle);
    if (second == 'O') return decode_ss3(used, settle);
    if (const auto alt = alt_scan(second)) {
        // When alt_as_escape() holds, ESC and a letter are two separate keys, so only the ESC is
        // consumed here and the letter is decoded in the next round.
        if (alt_as_escape()) {
            escape_then_next(used);
            return Parse::done;
        }
        emit(Key{0, *alt});
        used = 2;
        return Parse::done;
    }
    byte_key(escape); // the Esc key, then the next byte on its own
    return Parse::done;
}

KeyDecoder::Parse KeyDecoder::decode_csi(std::size_t& used, bool settle) {
    // Mouse reports are taken out first because their finals are no keys. The '<' form is
    // recognised by its marker alone, but ESC [ M counts as a report only while mouse_reports_ is
    // set, as the three bytes after it would be swallowed.
    if (pending_count_ >= 3 && pending_[2] == '<') return decode_sgr_mouse(used, settle);
    if (mouse_reports_ && pending_count_ >= 3 && pending_[2] == 'M') {
        return decode_x10_mouse(used, settle);
    }
    // The Linux console's F1-F5: ESC [ [ A .. E.
    if (pending_count_ >= 3 && pending_[2] == '[') {
        // The second '[' lies in the range of final bytes, so the general loop would end the
        // sequence there and leave the letter behind as typed text.
        if (pending_count_ == 3) {
            if (!settle) return Parse::incomplete;
            byte_key(escape);
            return Parse::done;
        }
        const std::uint8_t final_byte = pending_[3];
        // A to E give the indexes 0 to 4, F1 to F5. Another letter is consumed with the sequence
        // and gives no key.
        if (final_byte >= 'A' && final_byte <= 'E') emit(function_key(final_byte - 'A', 1));
        used = 4;
        return Parse::done;
    }
    std::array<int, 4> params{};
    std::size_t count = 0;
    bool digits = false;
    bool sub_parameter = false; // after ':' up to the next ';'
    // A reply can end in the same letter as a key, as ESC [ ? 1 u does. The marker is noted here
    // so that such a reply goes to note_reply() and is not typed.
    const std::uint8_t marker = pending_count_ > 2 && pending_[2] >= '<' && pending_[2] <= '?'
                                    ? pending_[2]
                                    : std::uint8_t{0};
    for (std::size_t i = 2; i < pending_count_; ++i) {
        const std::uint8_t b = pending_[i];
        if (b >= '0' && b <= '9') {
            // Only the first four parameters are stored, though later ones are still counted.
            // Digits after a colon are skipped: 97:65;5 gives 97 and 5.
            if (count < params.size() && !sub_parameter) {
                params[count] = params[count] * 10 + (b - '0');
            }
            digits = true;
        } else if (b == ';') {
            ++count;
            sub_parameter = false;
        } else if (b == ':') {
            sub_parameter = true;
        } else if (b >= 0x20 && b <= 0x3F) {
            // private markers and intermediates: nothing of a key
        } else if (b >= 0x40 && b <= 0x7E) {
            used = i + 1;
            // Counts the parameters, including empty ones beside a semicolon. ESC [ C has none, so
            // its modifier is 1; ESC [ 1 ; 5 C has two, so its modifier is 5, Ctrl.
            const std::size_t given = count + (digits || count > 0 ? 1 : 0);
            const int modifier = given >= 2 ? params[1] : 1;
            if (marker != 0) {
                note_reply(marker, b, std::span(params.data(), std::min(given, params.size())));
                return Parse::done;
            }
            const auto entry = final_entry(csi_finals, b);
            switch (entry.kind) {
            case FinalKind::key_report: report_key(params[0], modifier); break;
            case FinalKind::tilde:
                // In this form the key comes third and the modifier second: 27;5;105 is Ctrl with
                // 'i', which gives the byte 9. The test comes before tilde_key(), which has no key
                // for 27.
                if (params[0] == 27 && given >= 3) {
                    report_key(params[2], params[1]); // xterm's modifyOtherKeys form
                } else if (const auto key = tilde_key(params[0], modifier)) {
                    emit(*key);
                }
                break;
            case FinalKind::cursor: emit(cursor_key(entry.value, modifier)); break;
            case FinalKind::function: emit(function_key(entry.value, modifier)); break;
            case FinalKind::back_tab: emit(Key{0, scan::shift_tab}); break;
            case FinalKind::keypad:
            case FinalKind::none: break;
            }
            return Parse::done;
        } else {
            // A control byte or one above 0x7E cannot belong to the sequence. Only the ESC is
            // consumed, so '[' and what follows are decoded again as separate keys.
            byte_key(escape); // not a sequence after all
            return Parse::done;
        }
    }
    if (!settle) return Parse::incomplete;
    // The sequence was cut off: Esc comes out now, and the bytes after it follow as ordinary keys.
    byte_key(escape);
    return Parse::done;
}

KeyDecoder::Parse KeyDecoder::decode_ss3(std::size_t& used, bool settle) {
    int modifier = 1;
    for (std::size_t i = 2; i < pending_count_; ++i) {
        const std::uint8_t b = pending_[i];
        if (b >= '0' && b <= '9') {
            // The last digit before the final byte wins, so both ESC O 5 P and ESC O 1 ; 5 P give
            // the modifier 5, which is Ctrl-F1.
            modifier = b - '0';
            continue;
        }
        if (b == ';') continue;
        used = i + 1;
        const auto entry = final_entry(ss3_finals, b);
        if (entry.kind == FinalKind::function) {
            emit(function_key(entry.value, modifier));
        } else if (entry.kind == FinalKind::cursor) {
            emit(cursor_key(entry.value, modifier));
        } else if (entry.kind == FinalKind::keypad) {
            // Keypad keys go through byte_key() like typed characters, so they also work after the
            // command prefix. Their modifier is ignored.
            byte_key(entry.value);
        } else if (alt_as_escape()) {
            escape_then_next(used);
        } else {
            // ESC O and a byte that is no key: Alt-O, then the byte.
            emit(Key{0, *alt_scan('o')});
            used = 2;
        }
        return Parse::done;
    }
    if (!settle) return Parse::incomplete;
    if (alt_as_escape()) {
        escape_then_next(used);
        return Parse::done;
    }
    // Nothing came after ESC O in time, so it was Alt-O. The lookup always finds a code because
    // 'o' is a letter.
    emit(Key{0, *alt_scan('o')});
    used = 2;
    return Parse::done;
}

KeyDecoder::Parse KeyDecoder::decode_utf8(std::size_t& used, bool settle) {
    const std::uint8_t lead = pending_[0];
    std::size_t length = 0;
    char32_t code_point = 0;
    // 0xC0 and 0xC1 could only start overlong forms, and bytes from 0xF5 up would pass the end of
    // Unicode, so they count as no lead byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
    } else {
        return Parse::done; // not a lead byte: dropped
    }
    for (std::size_t i = 1; i < length; ++i) {
        // When the time is up, the lead byte alone is dropped. The continuation bytes left behind
        // are then dropped one by one, as none of them is a lead byte.
        if (i >= pending_count_) return settle ? Parse::done : Parse::incomplete;
        const std::uint8_t b = pending_[i];
        // A byte that does not continue the character stays in the buffer and is decoded on its
        // own, so an ASCII key after a broken character is not lost.
        if ((b & 0xC0) != 0x80) return Parse::done;
        code_point = (code_point << 6) | (b & 0x3F);
    }
    used = length;
    // For C3 A9 the bits are 3 and 0x29, together U+00E9, which is 0x82 in code page 437. A
    // character outside that page is consumed without giving a key.
    if (const auto code = cp437_code(code_point)) byte_key(*code);
    return Parse::done;
}

// A terminal that reports Esc and Alt itself sends ESC and a byte only for the Esc key and
// then that byte.
void KeyDecoder::escape_then_next(std::size_t& used) {
    byte_key(escape);
    used = 1;
}

Key KeyDecoder::function_key(int index, int modifier_parameter) const {
    const auto n = static_cast<std::uint8_t>(index);
    if (xterm_keys_) {
        const std::uint8_t bits = modifier_bits(modifier_parameter);
        // Ctrl-F1 .. Ctrl-F10 stay the local commands.
        if (bits == key_ctrl && index < scan::function_keys) {
            return Key{0, static_cast<std::uint8_t>(scan::ctrl_f1 + n)};
        }
        if (index >= scan::function_keys) {
            return Key{0, index == scan::function_keys ? scan::f11 : scan::f12, bits};
        }
        return Key{0, static_cast<std::uint8_t>(scan::f1 + n), bits};
    }
    const Modifiers m = modifiers(modifier_parameter);
    // There is one scan code per key, so only one modifier can count: Ctrl goes before Alt, and
    // Alt before Shift.
    if (m.ctrl) return Key{0, static_cast<std::uint8_t>(scan::ctrl_f1 + n)};
    if (m.alt) return Key{0, static_cast<std::uint8_t>(scan::alt_f1 + n)};
    if (m.shift) return Key{0, static_cast<std::uint8_t>(scan::shift_f1 + n)};
    return Key{0, static_cast<std::uint8_t>(scan::f1 + n)};
}

Key KeyDecoder::cursor_key(std::uint8_t code, int modifier_parameter) const {
    if (xterm_keys_) return Key{0, code, modifier_bits(modifier_parameter)};
    // Without xterm_keys_, Shift and Alt are dropped and Ctrl picks another scan code where one
    // exists.
    return Key{0, modifiers(modifier_parameter).ctrl ? ctrl_form(code) : code};
}

// ESC [ n ~ keys.
std::optional<Key> KeyDecoder::tilde_key(int code, int modifier_parameter) const {
    switch (code) {
    case 1:
    case 7: return cursor_key(scan::home, modifier_parameter);
    case 2: return cursor_key(scan::insert, modifier_parameter);
    case 3: return cursor_key(scan::del, modifier_parameter);
    case 4:
    case 8: return cursor_key(scan::end, modifier_parameter);
    case 5: return cursor_key(scan::page_up, modifier_parameter);
    case 6: return cursor_key(scan::page_down, modifier_parameter);
    default: break;
    }
    // The numbers have a gap at 16 and 22, so each group subtracts a different amount: 15 gives
    // index 4 (F5), 17 gives 5 (F6), and 23 gives 10 (F11).
    if (code >= 11 && code <= 15) return function_key(code - 11, modifier_parameter);
    if (code >= 17 && code <= 21) return function_key(code - 12, modifier_parameter);
    if (xterm_keys_ && (code == 23 || code == 24))
        return function_key(code - 13, modifier_parameter);
    return std::nullopt;
}

// A key reported as its code and modifiers (kitty's CSI u, xterm's and tmux's CSI 27 ~).
void KeyDecoder::report_key(int code, int modifier_parameter) {
    Modifiers m = modifiers(modifier_parameter);
    if (m.alt) unambiguous_ = true; // this terminal sends Alt as a report, never as ESC
    if (m.alt && xterm_keys_) {
        // The ESC byte goes out first and the key follows without its Alt, as a terminal sends
        // Meta. Clearing alt keeps the code below from also making an Alt scan code of it.
        byte_key(escape); // Meta
        m.alt = false;
    }
    // Shift-Tab must be caught before the control codes, where the Shift would be lost and a plain
    // tab sent.
    if (code == horizontal_tab && m.shift) {
        emit(Key{0, scan::shift_tab});
        return;
    }
    if (code < 0x20 || code == del) {
        byte_key(static_cast<std::uint8_t>(code));
        return;
    }
    if (code < 0x80) {
        const auto c = static_cast<std::uint8_t>(code);
        // Alt is tried before Ctrl, so Ctrl-Alt-A gives Alt-A. An Alt combination without a scan
        // code falls through to the tests below.
        if (m.alt) {
            if (const auto alt = alt_scan(c)) {
                emit(Key{0, *alt});
                return;
            }
        }
        if (m.ctrl) {
            if (const auto control = control_byte(c)) {
                byte_key(*control);
                return;
            }
        }
        // A report may name the unshifted letter, so Shift turns a to z into capitals here. Other
        // characters are sent as reported, since their shifted signs depend on the keyboard
        // layout.
        byte_key(m.shift && c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c);
        return;
    }
    if (const auto cp437 = cp437_code(static_cast<char32_t>(code))) byte_key(*cp437);
}

// What the terminal answered to the queries of key_reports_on; other replies (device
// attributes and the like) are no keys either.
void KeyDecoder::note_reply(std::uint8_t marker, std::uint8_t final_byte,
                            std::span<const int> params) {
    // Parameters that were not given count as 0, so a short reply matches neither test.
    const int first = params.empty() ? 0 : params[0];
    const int second = params.size() < 2 ? 0 : params[1];
    const bool kitty_disambiguates = marker == '?' && final_byte == 'u' && (first & 1) != 0;
    const bool modifies_other_keys =
        marker == '>' && final_byte == 'm' && first == 4 && second >= 2;
    // The flag is only ever set here. A reply that matches neither form leaves an earlier finding
    // as it was.
    if (kitty_disambiguates || modifies_other_keys) unambiguous_ = true;
}

// ESC [ < button ; column ; row M (pressed) or m (released).
KeyDecoder::Parse KeyDecoder::decode_sgr_mouse(std::size_t& used, bool settle) {
    int button = 0;
    bool first = true;
    for (std::size_t i = 3; i < pending_count_; ++i) {
        const std::uint8_t b = pending_[i];
        if (b >= '0' && b <= '9') {
            // Only the first number matters, as column and row are not used. The cap keeps a long
            // run of digits from overflowing, and 1000 itself matches no wheel button.
            if (first) button = std::min(button * 10 + (b - '0'), 1000);
        } else if (b == ';') {
            first = false;
        } else if (b == 'M' || b == 'm') {
            used = i + 1;
            // A release is consumed without a key, so one press and release does not count twice.
            if (b == 'M') mouse_button(button);
            return Parse::done;
        } else {
            used = i; // a broken report: dropped, the byte after it read again
            return Parse::done;
        }
    }
    if (!settle) return Parse::incomplete;
    used = pending_count_;
    return Parse::done;
}

// ESC [ M and three bytes: button + 32, column + 32, row + 32.
KeyDecoder::Parse KeyDecoder::decode_x10_mouse(std::size_t& used, bool settle) {
    // The three bytes can have any value, so the report is recognised by its length of six and not
    // by a final byte.
    if (pending_count_ < 6) {
        if (!settle) return Parse::incomplete;
        used = pending_count_;
        return Parse::done;
    }
    used = 6;
    mouse_button(pending_[3] - 32);
    return Parse::done;
}

// Buttons 64 and 65, with any modifier bits, are the wheel turned back and forward.
void KeyDecoder::mouse_button(int button) {
    // The mask 0xC3 removes the modifier bits: Ctrl adds 16, so 80 & 0xC3 is 64, still the wheel
    // turned back. The key goes to deliver() directly, so a turn of the wheel does not use up a
    // waiting command prefix.
    if ((button & 0xC3) == 0x40) deliver(Key{0, frontend_scan::wheel_back});
    if ((button & 0xC3) == 0x41) deliver(Key{0, frontend_scan::wheel_forward});
}

std::optional<std::uint8_t> KeyDecoder::history_key(std::uint8_t scan) const {
    if (!history_keys_) return std::nullopt;
    if (scan == scan::page_up) return frontend_scan::history_page_back;
    if (scan == scan::up) return frontend_scan::history_line_back;
    return std::nullopt;
}

void KeyDecoder::byte_key(std::uint8_t byte) {
    // Terminals differ in which of the two bytes their Backspace key sends, so both give the same
    // key.
    if (byte == del || byte == backspace) {
        emit(Key{backspace, 0});
    } else if (byte == 0x00) {
        // A key with code 0 is told by its scan code, so a NUL byte has to be sent as the scan
        // code of Ctrl-2.
        emit(Key{0, scan::ctrl_2});
    } else {
        emit(Key{byte, 0});
    }
}

// Applies the command prefix: the key after it stands for another one.
void KeyDecoder::emit(Key key) {
    if (!prefix_) {
        if (!key.extended() && key.code == command_prefix) {
            prefix_ = true;
            return;
        }
        deliver(key);
        return;
    }
    // Cleared before the key is looked at, so the prefix covers exactly one key, even one that has
    // no meaning after it.
    prefix_ = false;
    if (key.extended()) {
        // History keys are asked for first. With history_keys_ off, Page Up gets its Ctrl form
        // from the last branch, and Up stays Up.
        if (const auto history = history_key(key.scan)) {
            deliver(Key{0, *history});
        } else if (key.scan >= scan::f1 && key.scan < scan::f1 + scan::function_keys) {
            deliver(Key{0, static_cast<std::uint8_t>(key.scan - scan::f1 + scan::ctrl_f1)});
        } else {
            deliver(Key{0, ctrl_form(key.scan)});
        }
        return;
    }
    const std::uint8_t c = key.code;
    // The prefix typed twice sends the byte itself once.
    if (c == command_prefix) {
        deliver(key);
    } else if (const auto own = frontend_key_after_prefix(c)) {
        deliver(Key{0, *own});
    } else if (const auto digit = shifted_digits.find(static_cast<char>(c));
               digit != std::string_view::npos) {
        // The position in shifted_digits is the function key's index: '!' is 0 and gives Ctrl-F1,
        // ')' is 9 and gives Ctrl-F10.
        deliver(Key{0, static_cast<std::uint8_t>(scan::ctrl_f1 + digit)});
    } else if (const auto alt = alt_scan(c)) {
        deliver(Key{0, *alt});
    } else if (c == horizontal_tab) {
        deliver(Key{0, scan::shift_tab});
    } else if (c == ' ') {
        // Space only flips the state that hold() reports, and no key is delivered. A character
        // that matches no branch is dropped together with the prefix.
        hold_ = !hold_;
    }
}

void KeyDecoder::deliver(Key key) {
    // A diversion that takes the key ends its way here, so the key never reaches the queue.
    if (diversion_ != nullptr && diversion_->take(key)) return;
    // Frontend keys mean something only to the diversion. One that was not taken is dropped, so
    // next_key() does not hand it out.
    if (!is_frontend_key(key)) keys_.push(key);
}

} // namespace nelmo::platform::posix
