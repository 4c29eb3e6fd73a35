#include "transfer/dos_files.hpp"

#include <algorithm>

namespace nelmo::transfer {

platform::FileControlBlock file_control_block(std::string_view name_block) {
    platform::FileControlBlock fcb;
    fcb.drive = 0;
    const auto name = name_block.substr(0, fcb.name.size());
    std::copy(name.begin(), name.end(), fcb.name.begin());
    if (name_block.size() > fcb.name.size()) {
        const auto extension = name_block.substr(fcb.name.size(), fcb.extension.size());
        std::copy(extension.begin(), extension.end(), fcb.extension.begin());
    }
    return fcb;
}

void set_record(platform::FileControlBlock& fcb, std::uint16_t record_size) {
    fcb.record_size = record_size;
    fcb.current_record = 0;
}

} // namespace nelmo::transfer
