// A terminal with a receive file OUT.DAT created or a send file IN.DAT opened, as the file
// dialog leaves them for XMODEM, and helpers to script a host by the clock.
#pragma once

#include "tests/transfer/xmodem_hosts.hpp"
#include "transfer/xmodem_block.hpp"

#include <initializer_list>
#include <string>

namespace nelmo::testing {

struct XmodemTerminal {
    TestTerminal term;

    void create_receive_file();
    void open_send_file(const Bytes& contents);
    Bytes received_file();
    // Host bytes that arrive `seconds` after virtual time zero.
    void host_sends_at(double seconds, const Bytes& bytes);
    // A key typed once the clock reaches `seconds`.
    void key_at(double seconds, std::uint8_t code);
    bool shows(std::string_view text) const {
        return screen_text(term).find(text) != std::string::npos;
    }
    std::string screen() const { return screen_text(term); }
};

Bytes block_bytes(std::uint8_t number, const transfer::Record& data, bool crc);
transfer::Record filled(std::uint8_t value);
// `size` bytes counting 0, 1, 2, ... modulo 251, so blocks differ from each other.
Bytes sample_file(std::size_t size);
Bytes join(std::initializer_list<Bytes> parts);
// The first `size` bytes: what a transfer that ended early keeps.
Bytes prefix(const Bytes& file, std::size_t size);

} // namespace nelmo::testing
