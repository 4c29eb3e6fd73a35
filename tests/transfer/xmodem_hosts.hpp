// Scripted XMODEM hosts on the virtual line, for fault injection: a host that sends a file and
// one that receives it, each behind a noisy link that drops, corrupts, duplicates or delays
// the bytes of either direction, at chosen places or at random with a fixed seed.
#pragma once

#include "tests/support/test_terminal.hpp"
#include "tests/transfer/transfer_fixture.hpp"

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace nelmo::testing {

// `cancel` puts a CAN in place of the byte.
enum class Fault : std::uint8_t { none, drop, corrupt, duplicate, delay, cancel };

// The byte numbered `index` (from 0) that one direction carries meets `fault`.
struct LinkFault {
    std::size_t index;
    Fault fault;
};

// One direction of the line between a host and the terminal.
class NoisyLink {
  public:
    std::vector<LinkFault> faults;
    // Each byte meets a drop, corruption, duplication or delay with this chance, drawn from
    // `seed`.
    double random_rate = 0;
    std::uint32_t seed = 1;
    platform::Duration delay_length = std::chrono::seconds(3);

    struct Passage {
        Bytes bytes; // none when dropped, two when duplicated
        platform::Duration delay{};
    };
    Passage pass(std::uint8_t byte);
    int faults_met = 0;

  private:
    Fault next_fault();
    std::size_t index_ = 0;
    std::mt19937 random_{seed};
    bool seeded_ = false;
};

// What both hosts share: bytes out through one link at a fixed pace, the terminal's bytes in
// through the other, and one time-out at a time.
class ScriptedHost {
  public:
    explicit ScriptedHost(TestTerminal& term);
    virtual ~ScriptedHost();
    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;

    NoisyLink to_terminal;
    NoisyLink from_terminal;
    platform::Duration byte_time = std::chrono::milliseconds(1);

  protected:
    void send(std::span<const std::uint8_t> bytes);
    void send_byte(std::uint8_t byte) { send(std::span(&byte, 1)); }
    // Replaces any time-out set before.
    void set_timeout(platform::Duration after, std::function<void()> action);
    void clear_timeout() { ++timeout_generation_; }
    virtual void handle(std::uint8_t byte) = 0;
    platform::TimePoint now() { return platform_.time.now(); }

    platform::VirtualPlatform& platform_;

  private:
    void arrive(std::uint8_t byte);
    platform::TimePoint line_free_at_{};
    platform::TimePoint inbound_free_at_{};
    std::uint64_t timeout_generation_ = 0;
};

// Sends `file` when the terminal asks with NAK (checksum) or "C" (CRC), the last block filled
// out with `filler`; resends on NAK or after its own time-out; two CANs in a row stop it.
class HostSender final : public ScriptedHost {
  public:
    HostSender(TestTerminal& term, Bytes file, std::uint8_t filler = 0x1A);
    // The file as a receiver keeps it: whole blocks, the last one filled out.
    Bytes padded() const;

    bool crc = false;
    bool finished = false;  // its EOT was acknowledged
    bool cancelled = false; // the terminal sent CAN CAN
    int blocks_sent = 0;

  private:
    void handle(std::uint8_t byte) override;
    void send_current();
    void expect_reply();
    std::size_t block_total() const;

    Bytes file_;
    std::uint8_t filler_;
    bool started_ = false;
    std::size_t current_ = 0; // 0-based block, block_total() for the EOT
    int retries_ = 0;
    std::uint8_t last_ = 0;
};

// Receives a file: asks with "C" (or NAK for checksum) until the first block, then checks
// each block and ACKs it, or NAKs it once the line has been quiet for a second; ACKs the EOT.
class HostReceiver final : public ScriptedHost {
  public:
    HostReceiver(TestTerminal& term, bool crc);
    void start();

    // Like lrzsz's rx: the first EOT gets a NAK, and the input that comes within this time after
    // a NAK is thrown away.
    bool nak_first_eot = false;
    platform::Duration purge_after_nak{};

    Bytes file;
    bool finished = false; // it acknowledged an EOT
    bool cancelled = false;
    int naks_sent = 0;

  private:
    void handle(std::uint8_t byte) override;
    void block_complete();
    void purge();
    void nak_when_quiet();
    void send_nak();
    void ask();
    std::size_t block_size() const { return crc_ ? 133 : 132; }

    bool crc_;
    bool first_seen_ = false;
    bool purging_ = false;
    bool eot_seen_ = false;
    platform::TimePoint purged_until_{};
    Bytes block_;
    std::uint8_t expected_ = 1;
    std::uint8_t last_ = 0;
};

// The screen's 24 rows, one line each.
std::string screen_text(const TestTerminal& term);

} // namespace nelmo::testing
