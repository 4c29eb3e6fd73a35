/*
 * Gives the transfers one set of file operations over two DOS interfaces: file control blocks on
 * DOS 1 and paths with handles from DOS 2 on. Each operation that takes the terminal asks dos1 and
 * then uses only the matching part of the TransferFile. A file is named first, then created or
 * opened, which sets up its record position or handle, then read or written in 128-byte records
 * and closed.
 */
#include "transfer/dos_files.hpp"

#include "core/terminal.hpp"

#include <algorithm>

namespace nelmo::transfer {

namespace {

platform::Files& files(core::Terminal& t) {
    return t.platform.files();
}

// Only the name counts; an FCB with just an extension is blank too.
bool blank(const platform::FileControlBlock& fcb) {
    return std::all_of(fcb.name.begin(), fcb.name.end(), [](char c) { return c == ' '; });
}

// How many bytes of the file the FCB's record just read holds.
std::size_t fcb_record_length(std::uint8_t result, const platform::FileControlBlock& fcb) {
    if (result == platform::record_read) return record_length;
    if (result != platform::record_partial) return 0;
    // The read has already moved current_record on, hence the - 1. For a 300-byte file the partial
    // record leaves it at 3, so start is 256 and 44 bytes are left.
    const std::uint64_t start = std::uint64_t{fcb.current_record - 1} * record_length;
    const std::uint64_t left = fcb.file_size > start ? fcb.file_size - start : 0;
    // A partial record holds at least 1 byte, as 0 would read as the end of the file, and fewer
    // than a full 128.
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(left, 1, record_length - 1));
}

} // namespace

platform::FileControlBlock file_control_block(std::string_view name_block) {
    platform::FileControlBlock fcb;
    fcb.drive = 0;
    const auto name = name_block.substr(0, fcb.name.size());
    std::copy(name.begin(), name.end(), fcb.name.begin());
    // The extension starts right after the full width of the name, so a short name must come
    // padded. Without this test substr would throw for a shorter block.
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

// DOS 1 has no version call of its own and is reported as major version 0.
bool dos1(const core::Terminal& t) {
    return t.startup.os_major_version == 0;
}

// A parse that leaves the FCB without a name would create a file without one.
bool name_transfer_file(core::Terminal& t, TransferFile& file, std::string_view name) {
    if (!dos1(t)) {
        file.path = name;
        return true;
    }
    // Parsed into a copy, so a refused name leaves the FCB as it was.
    auto parsed = file.fcb;
    if (files(t).parse_file_name(name, parsed) != 0 || blank(parsed)) return false;
    file.fcb = parsed;
    return true;
}

bool find_transfer_file(core::Terminal& t, const TransferFile& file) {
    return dos1(t) ? files(t).find_file(file.fcb) : files(t).find_file(file.path);
}

bool create_transfer_file(core::Terminal& t, TransferFile& file) {
    if (dos1(t)) {
        if (!files(t).create_file(file.fcb)) return false;
        set_record(file.fcb, record_length);
        return true;
    }
    const auto handle = files(t).create_file(file.path);
    if (handle) file.handle = *handle;
    return handle.has_value();
}

bool open_transfer_file(core::Terminal& t, TransferFile& file) {
    if (dos1(t)) {
        if (!files(t).open_file(file.fcb)) return false;
        set_record(file.fcb, record_length);
        return true;
    }
    const auto handle = files(t).open_file(file.path);
    if (handle) file.handle = *handle;
    return handle.has_value();
}

// On DOS 1 the outcome of the delete is not passed on.
bool delete_transfer_file(core::Terminal& t, TransferFile& file) {
    if (!dos1(t)) return files(t).delete_file(file.path);
    files(t).delete_file(file.fcb);
    return true;
}

std::size_t read_transfer_record(core::Terminal& t, TransferFile& file, Record& record) {
    if (dos1(t)) {
        const std::uint8_t result = files(t).read_record(file.fcb, record);
        if (result == platform::record_end_of_file) record.fill(0);
        return fcb_record_length(result, file.fcb);
    }
    const auto got = files(t).read_record(file.handle, record);
    if (!got) record.fill(0);
    // A failed read gives 0, the same as the end of the file; callers cannot tell them apart.
    return got.value_or(0);
}

bool write_transfer_record(core::Terminal& t, TransferFile& file, const Record& record) {
    if (dos1(t)) return files(t).write_record(file.fcb, record) == platform::record_written;
    return files(t).write_record(file.handle, record);
}

// FCB writes are done when they return.
bool commit_transfer_file(core::Terminal& t, TransferFile& file) {
    return dos1(t) || files(t).commit_records(file.handle);
}

bool close_transfer_file(core::Terminal& t, TransferFile& file) {
    return dos1(t) ? files(t).close_file(file.fcb) : files(t).close_file(file.handle);
}

// Looks at both parts, so it needs no terminal to know which interface is in use.
bool transfer_file_open(const TransferFile& file) {
    return file.fcb.handle >= 0 || file.handle.is_open();
}

std::size_t read_send_record(core::Terminal& t) {
    return read_transfer_record(t, t.transfer.send_file, t.transfer.send_buffer);
}

} // namespace nelmo::transfer
