// Two decimal digits, tens first: the fields of the status clock and of a cursor position
// report. A value outside 0-99 keeps its last two digits; a negative one shows as 00.
#pragma once

namespace nelmo::core {

constexpr void put_two_digits(char* at, int value) {
    const int bounded = value < 0 ? 0 : value % 100;
    at[0] = static_cast<char>('0' + bounded / 10);
    at[1] = static_cast<char>('0' + bounded % 10);
}

} // namespace nelmo::core
