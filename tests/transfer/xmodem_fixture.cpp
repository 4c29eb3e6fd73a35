/*
 * Prepares the terminal's transfer state on a virtual disk and schedules host bytes and key
 * presses on the virtual clock, so that a test lays out an exchange before the transfer runs. The
 * remaining helpers build the blocks and file contents that tests send and compare.
 */
#include "tests/transfer/xmodem_fixture.hpp"

#include "transfer/dos_files.hpp"

#include <algorithm>

namespace nelmo::testing {

namespace {

platform::TimePoint at_seconds(double seconds) {
    return platform::TimePoint{
        std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds))};
}

// The disk is keyed by full path while the transfer state gets the bare name, so these must stay
// in step with the names set below.
constexpr const char* receive_path = R"(C:\OUT.DAT)";
constexpr const char* send_path = R"(C:\IN.DAT)";

} // namespace

void XmodemTerminal::create_receive_file() {
    auto& file = term.t.transfer.receive_file;
    file.path = "OUT.DAT";
    transfer::create_transfer_file(term.t, file);
}

void XmodemTerminal::open_send_file(const Bytes& contents) {
    // The contents must be on the disk before open_transfer_file() looks for them.
    term.platform.disk.files[send_path] = contents;
    auto& file = term.t.transfer.send_file;
    file.path = "IN.DAT";
    transfer::open_transfer_file(term.t, file);
}

Bytes XmodemTerminal::received_file() {
    return term.platform.disk.files[receive_path];
}

void XmodemTerminal::host_sends_at(double seconds, const Bytes& bytes) {
    // The whole group is scheduled for one instant, without the pacing that ScriptedHost::send()
    // applies.
    for (const std::uint8_t byte : bytes)
        term.platform.com1.schedule(at_seconds(seconds), byte);
}

void XmodemTerminal::key_at(double seconds, std::uint8_t code) {
    term.platform.com1.call_at(at_seconds(seconds), [this, code] {
        term.platform.keys.keys.push_back({code, 0});
    });
}

Bytes block_bytes(std::uint8_t number, const transfer::Record& data, bool crc) {
    const auto block = transfer::make_block(number, data, crc);
    return Bytes(block.line_bytes().begin(), block.line_bytes().end());
}

transfer::Record filled(std::uint8_t value) {
    transfer::Record data;
    data.fill(value);
    return data;
}

Bytes sample_file(std::size_t size) {
    Bytes bytes(size);
    // Successive 128-byte blocks start at 0, 128, 5, 133 and so on.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 251);
    return bytes;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes bytes;
    for (const auto& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

Bytes prefix(const Bytes& file, std::size_t size) {
    // A size beyond the end gives the whole file.
    return Bytes(file.begin(),
                 file.begin() + static_cast<std::ptrdiff_t>(std::min(size, file.size())));
}

} // namespace nelmo::testing
