#include "setup/user_memory.hpp"

#include "core/terminal.hpp"

namespace nelmo::setup {

LoadResult load_user_memory(core::Terminal&, std::uint8_t) {
    return LoadResult::ok;
}
void store_user_memory(core::Terminal&) {}
void recall_user_memory(core::Terminal&) {}

} // namespace nelmo::setup
