/*
 * Checks tables built at compile time from lists of keyed rows. Two small lists of single keys and
 * one of key ranges become arrays, which are compared as strings, one character for each entry.
 * The range rows are also searched directly, to show that both ways agree.
 */
#include "core/table_builder.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace nelmo::core {
namespace {

constexpr KeyRow<char> shared_rows[] = {
    {1, 's'}
};
constexpr KeyRow<char> own_rows[] = {
    {3, 'o'},
    {0, 'p'}
};
constexpr KeyRangeRow<char> range_rows[] = {
    {0x41, 0x43, 'a'},
    {0x44, 0x44, 'd'}
};

TEST(TableBuilder, ListedKeysTakeTheirRowsInAnyOrderTheRestTheUnlistedEntry) {
    constexpr auto table = build_table<5, KeyRow<char>>({shared_rows, own_rows}, '-');
    EXPECT_EQ(std::string(table.begin(), table.end()), "ps-o-");
}

TEST(TableBuilder, RangesFillEveryKeyFromTheBase) {
    constexpr auto table = build_full_table<4>(range_rows, 0x41);
    EXPECT_EQ(std::string(table.begin(), table.end()), "aaad");
}

// Rows searched where they are give what the built table gives for every key.
TEST(TableBuilder, SearchedRowsGiveTheEntriesOfTheBuiltTable) {
    constexpr auto table = build_table<6>(range_rows, '-', 0x40);
    static_assert(checked_rows<6>(range_rows, 0x40));
    // Goes one key past both ends of the table's 0x40 to 0x45, where the '-' for unlisted keys is
    // expected.
    for (int key = 0x3F; key <= 0x46; ++key) {
        const char built =
            key >= 0x40 && key < 0x46 ? table[static_cast<std::size_t>(key - 0x40)] : '-';
        EXPECT_EQ(find_entry(range_rows, key, '-'), built) << key;
    }
    EXPECT_EQ(find_entry(own_rows, 0, '-'), 'p');
    EXPECT_EQ(find_entry(own_rows, 1, '-'), '-');
}

} // namespace
} // namespace nelmo::core
