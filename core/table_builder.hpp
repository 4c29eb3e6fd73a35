// The table builder of every layer (platform/table_builder.hpp), with the adapters that let a
// handler of the terminal's tables ignore the code that selected it or take a fixed one.
#pragma once

#include "platform/table_builder.hpp"

#include <cstdint>

namespace nelmo::core {

struct Terminal;

using platform::build_full_table;
using platform::build_table;
using platform::checked_rows;
using platform::Coverage;
using platform::find_entry;
using platform::KeyRangeRow;
using platform::KeyRow;
using platform::RowGroups;
using platform::table_leaves_a_key_without_a_row;
using platform::table_lists_a_key_twice_or_outside_it;

// Table entries get the code that selected them; these run a function that needs none, or
// one that takes a fixed code.
template <void (*function)(Terminal&)> void ignoring_code(Terminal& t, std::uint8_t) {
    function(t);
}

template <void (*function)(Terminal&, std::uint8_t), std::uint8_t code>
void with_code(Terminal& t, std::uint8_t) {
    function(t, code);
}

} // namespace nelmo::core
