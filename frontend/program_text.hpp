// What a protocol program writes on its standard error, kept as the last lines a terminal
// would show: CR goes back to the start of the line (lrzsz redraws its progress so), LF
// starts a new one, BS steps back, other control bytes and escape sequences are dropped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace nelmo::frontend {

class ProgramText {
  public:
    static constexpr std::size_t kept_lines = 6;
    static constexpr std::size_t line_width = 74;

    void feed(std::span<const std::uint8_t> bytes);
    void clear();
    // Line `n` of the kept ones, the oldest first; the last is the one being written.
    std::string_view line(std::size_t n) const;
    // The last line with something on it, for a result.
    std::string_view last_words() const;

  private:
    void new_line();
    void put(char c);

    std::array<std::string, kept_lines> lines_{};
    std::size_t column_ = 0;
    bool in_escape_ = false;
};

} // namespace nelmo::frontend
