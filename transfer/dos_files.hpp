// The DOS file services as the program uses them. The settings files are always reached
// through FCBs: a block names a file of the current drive by its 11 name bytes, name and
// extension blank-padded. A transfer file takes the services of the generation start-up found:
// FCBs and the name parse under DOS 1, paths and handles from DOS 2 on.
#pragma once

#include "core/transfer_state.hpp"
#include "platform/platform.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::transfer {

// `name_block` is the 8 name and 3 extension characters, e.g. "params  dat".
platform::FileControlBlock file_control_block(std::string_view name_block);

// After a successful open or create: the record size the file is read in, from record 0.
void set_record(platform::FileControlBlock& fcb, std::uint16_t record_size);

// DOS 1 without paths, FCBs and the name parse.
bool dos1(const core::Terminal& t);

// Names the file as typed: DOS 1 parses it into the FCB (what it omits keeps the FCB's
// contents), later generations take it as the path. False when DOS 1 refuses the format.
bool name_transfer_file(core::Terminal& t, TransferFile& file, std::string_view name);
bool find_transfer_file(core::Terminal& t, const TransferFile& file);
bool create_transfer_file(core::Terminal& t, TransferFile& file);
// Opens for reading, from the first record.
bool open_transfer_file(core::Terminal& t, TransferFile& file);
// DOS 1 reports nothing of a delete, so it counts as done there.
bool delete_transfer_file(core::Terminal& t, TransferFile& file);
// The next record, filled out with 0x00: how many of its bytes the file holds, 0 at the end
// of the file or after a failed read.
std::size_t read_transfer_record(core::Terminal& t, TransferFile& file, Record& record);
// False on a full disk; the record may still be on its way to the disk when it returns.
bool write_transfer_record(core::Terminal& t, TransferFile& file, const Record& record);
// Puts the records still on their way on the disk: false when any of them met a full disk.
bool commit_transfer_file(core::Terminal& t, TransferFile& file);
bool close_transfer_file(core::Terminal& t, TransferFile& file);
bool transfer_file_open(const TransferFile& file);

// The next record of the send file into the send buffer, as read_transfer_record counts it.
std::size_t read_send_record(core::Terminal& t);

} // namespace nelmo::transfer
