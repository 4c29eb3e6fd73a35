// File control blocks for the settings files, which are always reached through FCBs: a block
// names a file of the current drive by its 11 name bytes, name and extension blank-padded.
#pragma once

#include "platform/platform.hpp"

#include <cstdint>
#include <string_view>

namespace nelmo::transfer {

// `name_block` is the 8 name and 3 extension characters, e.g. "params  dat".
platform::FileControlBlock file_control_block(std::string_view name_block);

// After a successful open or create: the record size the file is read in, from record 0.
void set_record(platform::FileControlBlock& fcb, std::uint16_t record_size);

} // namespace nelmo::transfer
