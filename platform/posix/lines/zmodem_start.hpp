// Finds the start of a ZMODEM session in what a host sends: the hex header that sz sends
// first (ZRQINIT: the host offers files, so they are received) or the one rz sends (ZRINIT:
// the host waits for files, so the send prompt opens). A header counts only when its CRC is
// right, so no text a host shows starts a transfer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace nelmo::platform::posix {

enum class ZmodemStart : std::uint8_t { receive, send };

struct ZmodemHeader {
    ZmodemStart start;
    // Where the header begins in the bytes scanned: 0 when it began in earlier ones.
    std::size_t begins;
    // One past its last hex digit.
    std::size_t ends;
};

class ZmodemStartDetector {
  public:
    // The first header in `bytes`, which continue those of the last call.
    std::optional<ZmodemHeader> scan(std::span<const std::uint8_t> bytes);
    void reset();

  private:
    static constexpr std::size_t header_digits = 14; // type, four flags, CRC-16
    // Looks for the next ZDLE after pads from `from`; false when there is none.
    bool find_start(std::span<const std::uint8_t> bytes, std::size_t& at);
    std::optional<ZmodemStart> finished() const;

    std::size_t matched_ = 0; // 0: looking for ZDLE; 1: ZDLE seen; 2 + n: 'B' and n digits
    std::size_t begins_ = 0;
    std::array<std::uint8_t, header_digits> digits_{};
    std::array<std::uint8_t, 2> tail_{}; // the last two bytes of the earlier scan
};

} // namespace nelmo::platform::posix
