// USER MEMORY: PARAMS.DAT, loaded at start-up, stored and recalled from SET UP A.
#pragma once

#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::setup {

enum class LoadResult : std::uint8_t { ok, failed };

LoadResult load_user_memory(core::Terminal& t, std::uint8_t display_adapter);
void store_user_memory(core::Terminal& t);
void recall_user_memory(core::Terminal& t);

} // namespace nelmo::setup
