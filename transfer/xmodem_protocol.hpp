// The steps both XMODEM directions share: the state of a transfer, the byte wait with its
// time-out unit, sending, the key check, the quiet spell, the cancel sequence and the block
// count shown on each block line.
#pragma once

#include "core/durations.hpp"
#include "core/transfer_state.hpp"
#include "platform/platform.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::transfer {

// Time-outs, in units.
inline constexpr int block_start_wait = 10;
inline constexpr int reply_wait = 10;
inline constexpr int byte_wait = 1;
inline constexpr int check_byte_wait = 2;
// Failures of one block (or of the EOT) that end a transfer.
inline constexpr int error_limit = 10;

// The quiet spells: how long the line must stay quiet.
inline constexpr platform::Duration error_quiet_spell = 1 * core::xmodem_unit;
inline constexpr platform::Duration cancel_quiet_spell = 5 * core::xmodem_unit;
// The longest a quiet spell lasts while the host goes on sending: longer than a block takes at
// 110 bit/s, short enough that Ctrl-X at the next key check is seen.
inline constexpr platform::Duration quiet_spell_limit = 20 * core::xmodem_unit;

enum class KeyCheck : std::uint8_t { go_on, cancel };
enum class Outcome : std::uint8_t { done, failed };

// The next received byte within `units`, added to `block_sum` and pushed into `crc_register`.
std::optional<std::uint8_t> xmodem_wait_byte(core::Terminal& t, int units);
// Sent whatever the flow-control state: every byte value must go out.
void xmodem_send_byte(core::Terminal& t, std::uint8_t byte);
// Acts on a waiting key: Ctrl-X sends CAN and cancels, Ctrl-C ends the program.
KeyCheck xmodem_key_check(core::Terminal& t);
// Takes bytes until the line has been quiet for `quiet`, or for at most `quiet_spell_limit`
// when the host never stops.
void wait_for_quiet(core::Terminal& t, platform::Duration quiet);
void xmodem_cancel(core::Terminal& t);
void show_block_count(core::Terminal& t);
// A message of the transfer; XMODEM's line breaks are CR LF.
void show_xmodem_text(core::Terminal& t, std::string_view text);
// "XMODEM Terminated" and the beep that end every transfer.
void show_xmodem_end(core::Terminal& t);

} // namespace nelmo::transfer
