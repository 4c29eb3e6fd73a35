// Turns the bytes the user's terminal sends into PC keys: ordinary bytes, xterm-style
// sequences with modifiers, Alt as an ESC prefix, UTF-8 text mapped back to CP437, and the
// command prefix (Ctrl-]) that gives the keys a terminal or desktop keeps for itself.
#pragma once

#include "platform/platform.hpp"
#include "platform/posix/keys/key_queue.hpp"
#include "platform/scan_codes.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace nelmo::platform::posix {

using namespace std::chrono_literals;

inline constexpr std::uint8_t command_prefix = 0x1D; // Ctrl-]
// An ESC with nothing after it for this long is the Esc key (unless --escape-time says).
inline constexpr Duration escape_timeout = 50ms;

// Keys of the frontend itself, never PC keys (their codes lie above the PC's 0x84): they open
// and scroll the history view, open the help, drive the modem lines, and never reach the
// terminal.
namespace frontend_scan {
inline constexpr std::uint8_t history_page_back = 0xA0; // Ctrl-] PgUp
inline constexpr std::uint8_t history_line_back = 0xA1; // Ctrl-] Up
inline constexpr std::uint8_t wheel_back = 0xA2;
inline constexpr std::uint8_t wheel_forward = 0xA3;
inline constexpr std::uint8_t help = 0xA4;          // Ctrl-] ? or Ctrl-] h
inline constexpr std::uint8_t toggle_dtr = 0xA5;    // Ctrl-] Ctrl-D
inline constexpr std::uint8_t toggle_rts = 0xA6;    // Ctrl-] Ctrl-G
inline constexpr std::uint8_t pulse_dtr = 0xA7;     // Ctrl-] Ctrl-P
inline constexpr std::uint8_t send_files = 0xA8;    // Ctrl-] Ctrl-S
inline constexpr std::uint8_t receive_files = 0xA9; // Ctrl-] Ctrl-R
inline constexpr std::uint8_t hex_monitor = 0xAA;   // Ctrl-] Ctrl-X
inline constexpr std::uint8_t last = hex_monitor;
} // namespace frontend_scan

inline bool is_frontend_key(Key key) {
    return key.extended() && key.scan >= frontend_scan::history_page_back &&
           key.scan <= frontend_scan::last;
}

// Takes keys before they are queued for the terminal: the frontend's own keys, and every key
// while a view of the frontend is open.
class KeyDiversion {
  public:
    virtual ~KeyDiversion() = default;
    // True when the key was taken.
    virtual bool take(Key key) = 0;
};

// One line of the key mapping that `--help` and the README show.
struct PrefixHelp {
    const char* keys;
    const char* gives;
};
std::span<const PrefixHelp> prefix_help();

class KeyDecoder {
  public:
    // Bytes read from the user's terminal at `now`.
    void feed(std::span<const std::uint8_t> bytes, TimePoint now);
    void feed(std::string_view bytes, TimePoint now);
    // Settles a lone ESC (or a cut-off sequence) once its time-out has passed.
    void expire(TimePoint now);
    // When expire() has something to settle.
    std::optional<TimePoint> deadline() const {
        if (pending_count_ == 0) return std::nullopt;
        return pending_since_ + escape_time_;
    }
    void set_escape_time(Duration time) { escape_time_ = time; }
    // Keys for a host that takes them as xterm sends them: every modifier of the cursor,
    // editing and function keys kept with the key (F11 and F12 too), and Alt as Meta (ESC
    // and the key) instead of the PC's Alt keys, which the command prefix still gives.
    void set_xterm_keys(bool on) { xterm_keys_ = on; }

    std::optional<Key> next_key();
    bool has_key() const { return !keys_.empty(); }
    void flush() { keys_.clear(); }
    // How many bytes may be fed without a key being dropped: each byte gives one key at most.
    std::size_t room() const {
        return keys_.room() > pending_count_ ? keys_.room() - pending_count_ : 0;
    }
    bool take_key(Key key) { return keys_.take(key); }
    // The keys dropped for want of room since the last call.
    std::size_t take_dropped() { return keys_.take_dropped(); }
    void forget_dropped() { keys_.forget_dropped(); }
    // The hold-screen toggle, reported as Scroll Lock.
    bool hold() const { return hold_; }

    // Keys go to `diversion` first; frontend keys that it does not take are dropped.
    void divert_to(KeyDiversion* diversion) { diversion_ = diversion; }
    // Ctrl-] PgUp and Ctrl-] Up become the history keys instead of Ctrl-PgUp and Up.
    void set_history_keys(bool on) { history_keys_ = on; }
    // While the user's terminal reports the mouse: its reports in the old X10 form are read as
    // such (the SGR form is always read); the wheel gives the wheel keys, the rest is dropped.
    void set_mouse_reports(bool on) { mouse_reports_ = on; }

  private:
    enum class Parse : std::uint8_t { done, incomplete };
    void decode(bool settle);
    Parse decode_escape(std::size_t& used, bool settle);
    Parse decode_csi(std::size_t& used, bool settle);
    Parse decode_ss3(std::size_t& used, bool settle);
    Parse decode_utf8(std::size_t& used, bool settle);
    void report_key(int code, int modifier_parameter);
    Key function_key(int index, int modifier_parameter) const;
    Key cursor_key(std::uint8_t code, int modifier_parameter) const;
    std::optional<Key> tilde_key(int code, int modifier_parameter) const;
    // Alt and a key give ESC and the key: a terminal that reports Esc and Alt itself sends
    // ESC only for the Esc key, and a host of today takes Alt as Meta.
    bool alt_as_escape() const { return unambiguous_ || xterm_keys_; }
    void note_reply(std::uint8_t marker, std::uint8_t final_byte, std::span<const int> params);
    void escape_then_next(std::size_t& used);
    Parse decode_sgr_mouse(std::size_t& used, bool settle);
    Parse decode_x10_mouse(std::size_t& used, bool settle);
    void mouse_button(int button);
    std::optional<std::uint8_t> history_key(std::uint8_t scan) const;
    void byte_key(std::uint8_t byte);
    void emit(Key key);
    void deliver(Key key);

    std::array<std::uint8_t, 64> pending_{};
    std::size_t pending_count_ = 0;
    TimePoint pending_since_{};
    Duration escape_time_ = escape_timeout;
    // The terminal reports Esc and Alt unambiguously, so ESC and a letter are two keys.
    bool unambiguous_ = false;
    bool xterm_keys_ = false;
    KeyQueue keys_;
    bool prefix_ = false;
    bool hold_ = false;
    KeyDiversion* diversion_ = nullptr;
    bool history_keys_ = false;
    bool mouse_reports_ = false;
};

} // namespace nelmo::platform::posix
