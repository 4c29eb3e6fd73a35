// Tables of functions indexed by a parameter value (modes, renditions, media copy, status
// reports), written as rows of value -> function and expanded at compile time; every value
// without a row gets the `unlisted` function.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace nelmo::emulation {

template <typename Function> struct ValueRow {
    std::uint8_t value;
    Function function;
};

template <std::size_t Size, typename Function, std::size_t N>
constexpr std::array<Function, Size> expand_values(const ValueRow<Function> (&rows)[N],
                                                   Function unlisted) {
    std::array<Function, Size> table{};
    table.fill(unlisted);
    for (const auto& row : rows)
        table[row.value] = row.function;
    return table;
}

} // namespace nelmo::emulation
