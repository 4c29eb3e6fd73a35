// Finds ZMODEM hex headers of chosen frame types in a stream, a header counting only when its
// CRC is right: the start of a session in what a host sends (ZRQINIT, which sz sends first:
// the host offers files, so they are received; ZRINIT, which rz sends: the host waits for
// files, so the send prompt opens), so no text a host shows starts a transfer; and the end of
// one in what a receiving program sends (ZFIN).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace nelmo::platform::posix {

enum class ZmodemStart : std::uint8_t { receive, send };

inline constexpr std::uint8_t zrqinit = 0;
inline constexpr std::uint8_t zrinit = 1;
inline constexpr std::uint8_t zfin = 8;

// The start a host's header makes, if it is one.
std::optional<ZmodemStart> start_of(std::uint8_t frame_type);

struct ZmodemHeader {
    std::uint8_t type;
    // Where the header begins in the bytes scanned: 0 when it began in earlier ones.
    std::size_t begins;
    // One past its last hex digit.
    std::size_t ends;
};

class ZmodemStartDetector {
  public:
    // Finds headers of the types in `types`; by default the two that start a session.
    explicit ZmodemStartDetector(std::uint32_t types = 1u << zrqinit | 1u << zrinit)
        : types_(types) {}
    // The first header in `bytes`, which continue those of the last call.
    std::optional<ZmodemHeader> scan(std::span<const std::uint8_t> bytes);
    void reset();

  private:
    static constexpr std::size_t header_digits = 14; // type, four flags, CRC-16
    // Looks for the next ZDLE after pads from `from`; false when there is none.
    bool find_start(std::span<const std::uint8_t> bytes, std::size_t& at);
    // The type of the header whose digits are complete, when it counts.
    std::optional<std::uint8_t> finished() const;

    std::uint32_t types_;
    std::size_t matched_ = 0; // 0: looking for ZDLE; 1: ZDLE seen; 2 + n: 'B' and n digits
    std::size_t begins_ = 0;
    std::array<std::uint8_t, header_digits> digits_{};
    std::array<std::uint8_t, 2> tail_{}; // the last two bytes of the earlier scan
};

} // namespace nelmo::platform::posix
