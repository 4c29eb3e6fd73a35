// Tables whose rows are wrong must not build: compiled once per FAULT, the build stops at the
// builder's check. Without FAULT every table is right and the file builds.
#include "core/table_builder.hpp"

namespace nelmo::core {

#if defined(FAULT_TWICE)
constexpr KeyRow<int> rows[] = {
    {1, 5},
    {2, 6},
    {1, 7}
};
constexpr auto table = build_table<4>(rows, 0);
#elif defined(FAULT_OUTSIDE)
constexpr KeyRangeRow<int> rows[] = {
    {0x30, 0x34, 5}
};
constexpr auto table = build_table<4>(rows, 0, 0x30);
#elif defined(FAULT_GAP)
constexpr KeyRangeRow<int> rows[] = {
    {0, 1, 5},
    {3, 3, 6}
};
constexpr auto table = build_full_table<4>(rows);
#else
constexpr KeyRangeRow<int> rows[] = {
    {0x30, 0x31, 5},
    {0x32, 0x33, 6}
};
constexpr auto table = build_full_table<4>(rows, 0x30);
static_assert(table[0] == 5 && table[3] == 6);
#endif

} // namespace nelmo::core
