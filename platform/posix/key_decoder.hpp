// Turns the bytes the user's terminal sends into PC keys: ordinary bytes, xterm-style
// sequences with modifiers, Alt as an ESC prefix, UTF-8 text mapped back to CP437, and the
// command prefix (Ctrl-]) that gives the keys a terminal or desktop keeps for itself.
#pragma once

#include "platform/platform.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string_view>

namespace nelmo::platform::posix {

using namespace std::chrono_literals;

inline constexpr std::uint8_t command_prefix = 0x1D; // Ctrl-]
// An ESC with nothing after it for this long is the Esc key.
inline constexpr Duration escape_timeout = 50ms;

namespace scan {
inline constexpr std::uint8_t ctrl_2 = 0x03;
inline constexpr std::uint8_t shift_tab = 0x0F;
inline constexpr std::uint8_t f1 = 0x3B;
inline constexpr std::uint8_t home = 0x47;
inline constexpr std::uint8_t up = 0x48;
inline constexpr std::uint8_t page_up = 0x49;
inline constexpr std::uint8_t left = 0x4B;
inline constexpr std::uint8_t right = 0x4D;
inline constexpr std::uint8_t end = 0x4F;
inline constexpr std::uint8_t down = 0x50;
inline constexpr std::uint8_t page_down = 0x51;
inline constexpr std::uint8_t insert = 0x52;
inline constexpr std::uint8_t del = 0x53;
inline constexpr std::uint8_t shift_f1 = 0x54;
inline constexpr std::uint8_t ctrl_f1 = 0x5E;
inline constexpr std::uint8_t alt_f1 = 0x68;
inline constexpr std::uint8_t ctrl_left = 0x73;
inline constexpr std::uint8_t ctrl_right = 0x74;
inline constexpr std::uint8_t ctrl_end = 0x75;
inline constexpr std::uint8_t ctrl_page_down = 0x76;
inline constexpr std::uint8_t ctrl_home = 0x77;
inline constexpr std::uint8_t alt_1 = 0x78;
inline constexpr std::uint8_t ctrl_page_up = 0x84;
} // namespace scan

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
        return pending_since_ + escape_timeout;
    }

    std::optional<Key> next_key();
    bool has_key() const { return !keys_.empty(); }
    void flush() { keys_.clear(); }
    // The hold-screen toggle, reported as Scroll Lock.
    bool hold() const { return hold_; }

  private:
    enum class Parse : std::uint8_t { done, incomplete };
    void decode(bool settle);
    Parse decode_escape(std::size_t& used, bool settle);
    Parse decode_csi(std::size_t& used, bool settle);
    Parse decode_ss3(std::size_t& used, bool settle);
    Parse decode_utf8(std::size_t& used, bool settle);
    void byte_key(std::uint8_t byte);
    void emit(Key key);

    std::array<std::uint8_t, 64> pending_{};
    std::size_t pending_count_ = 0;
    TimePoint pending_since_{};
    std::deque<Key> keys_;
    bool prefix_ = false;
    bool hold_ = false;
};

} // namespace nelmo::platform::posix
