// USER MEMORY: PARAMS.DAT, loaded at start-up, stored and recalled from SET UP A.
#pragma once

#include "transfer/record_file.hpp"

#include <cstdint>
#include <string_view>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::setup {

enum class LoadResult : std::uint8_t { ok, failed };

inline constexpr transfer::FileTexts user_memory_texts{"New USER MEMORY File Created",
                                                       "Disk Full While Writing USER MEMORY File",
                                                       "SET UP Data Not Stored: "};
inline constexpr std::string_view params_name_block = "params  dat";
inline constexpr std::string_view old_version_text = "Found old version of PARAMS.DAT file.";
inline constexpr std::string_view delete_and_restart_text = "Delete it and restart NELMO";

LoadResult load_user_memory(core::Terminal& t, std::uint8_t display_adapter);
transfer::WriteOutcome store_user_memory(core::Terminal& t);
void recall_user_memory(core::Terminal& t);

// The SET UP page for the display: page 0 on a monochrome one, else page 1.
void note_display_adapter(core::Terminal& t, std::uint8_t display_adapter);
// After the record was read or created: the SET UP B port digit, the UK sets, the stop-bit flag.
void apply_startup_adjustments(core::Terminal& t);

} // namespace nelmo::setup
