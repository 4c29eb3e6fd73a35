// Tables written as rows in the order of their definition and expanded at compile time into
// the dense arrays the code indexes. A row names one key (`key`) or a range of keys (`first`,
// `last`) and its `entry`. One check serves every table: a key listed twice or outside the
// table, or in a full table a key without a row, stops the build.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <utility>

namespace nelmo::platform {

template <typename Entry> struct KeyRow {
    std::uint8_t key;
    Entry entry;
};

template <typename Entry> struct KeyRangeRow {
    std::uint8_t first;
    std::uint8_t last;
    Entry entry;
};

template <typename Row> using EntryOf = std::remove_cvref_t<decltype(std::declval<Row>().entry)>;
template <typename Row> using RowGroups = std::initializer_list<std::span<const Row>>;

template <typename Row> constexpr int first_key(const Row& row) {
    if constexpr (requires { row.first; }) {
        return row.first;
    } else {
        return row.key;
    }
}

template <typename Row> constexpr int last_key(const Row& row) {
    if constexpr (requires { row.last; }) {
        return row.last;
    } else {
        return row.key;
    }
}

// Not constexpr: reaching one while a table is built at compile time stops the build there.
inline void table_lists_a_key_twice_or_outside_it() {}
inline void table_leaves_a_key_without_a_row() {}

enum class Coverage : std::uint8_t { listed_keys, every_key };

template <std::size_t Size, typename Row>
constexpr void check_rows(RowGroups<Row> groups, int base, Coverage coverage) {
    std::array<bool, Size> listed{};
    for (const auto rows : groups) {
        for (const auto& row : rows) {
            for (int key = first_key(row); key <= last_key(row); ++key) {
                const auto index = static_cast<std::size_t>(key - base);
                if (key < base || index >= Size || listed[index]) {
                    table_lists_a_key_twice_or_outside_it();
                    return;
                }
                listed[index] = true;
            }
        }
    }
    for (const bool has_row : listed) {
        if (coverage == Coverage::every_key && !has_row) table_leaves_a_key_without_a_row();
    }
}

// The table of keys base to base + Size - 1: each row's entry for its keys, `unlisted` for the
// keys without a row.
template <std::size_t Size, typename Row>
constexpr std::array<EntryOf<Row>, Size> build_table(RowGroups<Row> groups, EntryOf<Row> unlisted,
                                                     int base = 0,
                                                     Coverage coverage = Coverage::listed_keys) {
    check_rows<Size>(groups, base, coverage);
    std::array<EntryOf<Row>, Size> table{};
    table.fill(unlisted);
    for (const auto rows : groups) {
        for (const auto& row : rows) {
            for (int key = first_key(row); key <= last_key(row); ++key) {
                table[static_cast<std::size_t>(key - base)] = row.entry;
            }
        }
    }
    return table;
}

template <std::size_t Size, typename Row, std::size_t N>
constexpr std::array<EntryOf<Row>, Size> build_table(const Row (&rows)[N], EntryOf<Row> unlisted,
                                                     int base = 0) {
    return build_table<Size, Row>({std::span<const Row>(rows)}, unlisted, base);
}

// A table whose rows give every key its entry, each key once.
template <std::size_t Size, typename Row, std::size_t N>
constexpr std::array<EntryOf<Row>, Size> build_full_table(const Row (&rows)[N], int base = 0) {
    return build_table<Size, Row>({std::span<const Row>(rows)}, EntryOf<Row>{}, base,
                                  Coverage::every_key);
}

// A table kept as its rows and searched, for a few rows looked up at the pace of keys: the
// dense array of a table of pointers is a page the loader relocates in every process.
// `checked_rows` stops the build on rows that a table of Size keys from base would refuse.
template <std::size_t Size, typename Row, std::size_t N>
constexpr bool checked_rows(const Row (&rows)[N], int base = 0) {
    check_rows<Size, Row>({std::span<const Row>(rows)}, base, Coverage::listed_keys);
    return true;
}

// The entry of the row that lists `key`, `unlisted` when none does.
template <typename Row, std::size_t N>
constexpr EntryOf<Row> find_entry(const Row (&rows)[N], int key, EntryOf<Row> unlisted) {
    for (const auto& row : rows) {
        if (key >= first_key(row) && key <= last_key(row)) return row.entry;
    }
    return unlisted;
}

} // namespace nelmo::platform
