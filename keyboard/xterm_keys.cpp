/*
 * Turns a PC key and its modifiers into the escape sequence xterm sends, or into nothing when the
 * key is to be handled elsewhere. A table built at compile time gives each scan code the shape of
 * its sequence and the letter or number that goes into it. The lookup merges the modifiers implied
 * by the scan code with those reported beside it, picks the shape and assembles the bytes in a
 * small fixed buffer returned by value. No state is kept between calls; the caller passes in the
 * cursor key mode.
 */
#include "keyboard/xterm_keys.hpp"

#include "core/table_builder.hpp"
#include "platform/scan_codes.hpp"

namespace nelmo::keyboard {

namespace {

namespace scan = platform::scan;
using platform::key_alt;
using platform::key_ctrl;
using platform::key_shift;

// How xterm finishes a key's sequence.
enum class Form : std::uint8_t {
    // The form of every scan code without a row; the lookup answers it with no string.
    none,
    cursor,   // ESC [ final, ESC O final in cursor key mode, ESC [ 1 ; m final
    function, // ESC O final, ESC [ 1 ; m final
    tilde,    // ESC [ number ~, ESC [ number ; m ~
    back_tab, // ESC [ Z
};

// The form decides which field counts: final_byte for cursor and function keys, number for tilde
// keys. The defaults make an empty entry mean no xterm string.
struct XtermKey {
    Form form = Form::none;
    char final_byte = 0;
    std::uint8_t number = 0;
    std::uint8_t modifiers = 0; // what the PC scan code itself says
};

using XtermRow = core::KeyRow<XtermKey>;

// These three helpers zero the field their form does not use, so a row states only what matters
// for its key.
constexpr XtermKey cursor(char f, std::uint8_t m = 0) {
    return {Form::cursor, f, 0, m};
}
constexpr XtermKey function(char f, std::uint8_t m = 0) {
    return {Form::function, f, 0, m};
}
constexpr XtermKey tilde(std::uint8_t n, std::uint8_t m = 0) {
    return {Form::tilde, 0, n, m};
}

// Function keys F1-F10 in their plain, Shift, Ctrl and Alt scan codes.
constexpr XtermKey function_key(int index, std::uint8_t m) {
    // Indexed from 0 for F1 to 3 for F4, the keys that end in a letter.
    constexpr char finals[] = "PQRS";
    // The four zeros only pad the array so that index works unshifted; they are never read. Index
    // 4 gives 15 for F5, and index 5 gives 17 because xterm's numbering skips 16.
    constexpr std::uint8_t numbers[] = {0, 0, 0, 0, 15, 17, 18, 19, 20, 21};
    return index < 4 ? function(finals[index], m) : tilde(numbers[index], m);
}

// The PC gives Shift, Ctrl and Alt function keys scan codes of their own, so those rows carry the
// modifier. Rows without one rely on the modifiers reported with the key.
constexpr XtermRow xterm_rows[] = {
    {scan::shift_tab, {Form::back_tab, 'Z', 0, 0}},
    {scan::f1,        function_key(0,              0)},
    {scan::f2,               function_key(1,                                   0)},
    {scan::f3,             function_key(2,      0)},
    {scan::f4,function_key(3,         0)},
    {scan::f5,        function_key(4,                                 0)},
    {scan::f6,               function_key(5,                                   0)},
    {scan::f7,             function_key(6,        0)},
    {scan::f8,function_key(7,0)},
    {scan::f9,        function_key(8,         0)},
    {scan::f10,               function_key(9,                                   0)},
    {scan::home,             cursor('H')                                                              },
    {scan::up,cursor('A')          },
    {scan::page_up,       tilde(5)     },
    {scan::left,               cursor('D')                                },
    {scan::right,               cursor('C')},
    {scan::end,               cursor('F')                   },
    {scan::down,               cursor('B')                           },
    {scan::page_down,               tilde(6)},
    {scan::insert,               tilde(2)                                                             },
    {scan::del,               tilde(3)             },
    {scan::shift_f1,               function_key(0, key_shift)},
    {scan::shift_f2,               function_key(1,                                key_shift)},
    {scan::shift_f3,               function_key(2,key_shift)},
    {scan::shift_f4,               function_key(3,                key_shift)},
    {scan::shift_f5,     function_key(4,                                key_shift)},
    {scan::shift_f6,function_key(5,key_shift)},
    {scan::shift_f7,  function_key(6, key_shift)},
    {scan::shift_f8,               function_key(7,                             key_shift)},
    {scan::shift_f9,     function_key(8,                 key_shift)},
    {scan::shift_f10,function_key(9,key_shift)},
    {scan::ctrl_f1,  function_key(0,                             key_ctrl)},
    {scan::ctrl_f2,               function_key(1,                             key_ctrl)},
    {scan::ctrl_f3,     function_key(2,                                key_ctrl)},
    {scan::ctrl_f4,function_key(3,key_ctrl)},
    {scan::ctrl_f5,  function_key(4,           key_ctrl)},
    {scan::ctrl_f6,               function_key(5,                            key_ctrl)},
    {scan::ctrl_f7,     function_key(6,                                                  key_ctrl)},
    {scan::ctrl_f8,function_key(7,key_ctrl)},
    {scan::ctrl_f9,   function_key(8,  key_ctrl)},
    {scan::ctrl_f10,               function_key(9,                              key_ctrl)},
    {scan::alt_f1,      function_key(0,  key_alt)},
    {scan::alt_f2,               function_key(1,                                                          key_alt)},
    {scan::alt_f3,   function_key(2,               key_alt)},
    {scan::alt_f4,               function_key(3,                              key_alt)},
    {scan::alt_f5,      function_key(4,      key_alt)},
    {scan::alt_f6,function_key(5,key_alt)},
    {scan::alt_f7,   function_key(6,                 key_alt)},
    {scan::alt_f8,               function_key(7,                              key_alt)},
    {scan::alt_f9,      function_key(8,                                key_alt)},
    {scan::alt_f10,function_key(9,key_alt)},
    {scan::ctrl_left,    cursor('D',            key_ctrl)},
    {scan::ctrl_right,               cursor('C',                               key_ctrl)},
    {scan::ctrl_end,       cursor('F',key_ctrl)},
    {scan::ctrl_page_down,tilde(6,    key_ctrl)},
    {scan::ctrl_home,    cursor('H',   key_ctrl)},
    {scan::ctrl_page_up,               tilde(5,                               key_ctrl)},
    {scan::f11,       tilde(23)                            },
    {scan::f12,     tilde(24)                                                          },
};

// 256 entries cover every value of a one-byte scan code, so the lookup needs no range check.
constexpr auto xterm_table = core::build_table<256>(xterm_rows, XtermKey{});

// The range test relies on the ten Ctrl function keys having consecutive scan codes.
bool is_ctrl_function_key(std::uint8_t scan_code) {
    return scan_code >= scan::ctrl_f1 && scan_code <= scan::ctrl_f10;
}

// Collects a sequence through chained calls; done hands out a copy.
class Builder {
  public:
    // Characters beyond the capacity of KeyString are dropped without notice. The longest shape,
    // ESC [ 2 4 ; n ~ with a one-digit n, takes 7 of the 12 bytes; check this when adding longer
    // ones.
    Builder& add(char c) {
        if (s_.length < s_.bytes.size()) s_.bytes[s_.length++] = c;
        return *this;
    }
    Builder& add(std::string_view text) {
        for (const char c : text)
            add(c);
        return *this;
    }
    // Recursion writes the leading digits first: 24 calls number(2), which adds '2', then adds
    // '4'. The value must not be negative.
    Builder& number(int n) {
        if (n >= 10) number(n / 10);
        return add(static_cast<char>('0' + n % 10));
    }
    KeyString done() const { return s_; }

  private:
    KeyString s_;
};

} // namespace

std::optional<KeyString> xterm_key_string(platform::Key key, bool cursor_key_mode) {
    const XtermKey& x = xterm_table[key.scan];
    if (x.form == Form::none) return std::nullopt;
    // Tests the reported modifiers alone, because the table entry already holds Ctrl and the
    // merged value would not be zero. Ctrl-F1 stays local; with Shift reported as well it goes on
    // to a string.
    if (is_ctrl_function_key(key.scan) && key.modifiers == 0) return std::nullopt;
    // A bitwise OR counts a modifier once even if both the scan code and the key report it.
    const int modifiers = x.modifiers | key.modifiers;
    // xterm's parameter is 1 plus the modifier bits, Shift 1, Alt 2 and Ctrl 4, so Shift with Ctrl
    // gives 1 + 5 = 6. The platform's key constants have to follow these bits.
    const int parameter = 1 + modifiers;
    Builder b;
    switch (x.form) {
    case Form::cursor:
        // Cursor key mode matters only without modifiers.
        if (modifiers == 0)
            return b.add(cursor_key_mode ? "\033O" : "\033[").add(x.final_byte).done();
        // The leading 1 fills the first parameter so that the modifier can stand second: Ctrl-Left
        // becomes ESC [ 1 ; 5 D.
        return b.add("\033[1;").number(parameter).add(x.final_byte).done();
    case Form::function:
        // Plain F1 to F4 use ESC O whatever the cursor key mode.
        if (modifiers == 0) return b.add("\033O").add(x.final_byte).done();
        return b.add("\033[1;").number(parameter).add(x.final_byte).done();
    case Form::tilde:
        b.add("\033[").number(x.number);
        // The number is already the first parameter here, so only the modifier is appended: Shift
        // with Page Up gives ESC [ 5 ; 2 ~.
        if (modifiers != 0) b.add(';').number(parameter);
        return b.add('~').done();
    // The letter Z already stands for Shift-Tab, so further modifiers do not change the sequence.
    case Form::back_tab: return b.add("\033[Z").done();
    // Already answered before the switch; listed so that the switch names every form.
    case Form::none: break;
    }
    return std::nullopt;
}

} // namespace nelmo::keyboard
