/*
 * Plays the far end of an XMODEM transfer against the terminal under test. Bytes the terminal
 * transmits come through arrive() and one noisy link to handle(), where the sender or receiver
 * state machine answers through send() and the other link. Everything runs on the virtual
 * platform's clock, and a single generation counter decides which time-out is still live. A host
 * must exist before the transfer starts, because its constructor hooks the line.
 */
#include "tests/transfer/xmodem_hosts.hpp"

#include "transfer/xmodem_block.hpp"

#include <algorithm>

namespace nelmo::testing {

namespace {

using namespace std::chrono_literals;
using transfer::ack;
using transfer::can;
using transfer::eot;
using transfer::nak;
using transfer::soh;

constexpr platform::Duration sender_reply_timeout = 10s;
constexpr platform::Duration receiver_byte_timeout = 1s;
constexpr platform::Duration receiver_ask_interval = 3s;
constexpr int sender_retry_limit = 20;

} // namespace

// Each byte takes an index, whether or not it meets a fault. A listed fault wins over a random one
// and uses up no random draw.
Fault NoisyLink::next_fault() {
    const std::size_t index = index_++;
    for (const auto& f : faults) {
        if (f.index == index) return f.fault;
    }
    if (random_rate <= 0) return Fault::none;
    if (!seeded_) {
        // Seeding waits for the first draw so that a test can still set seed after the host is
        // constructed.
        random_.seed(seed);
        seeded_ = true;
    }
    if (std::uniform_real_distribution<double>(0, 1)(random_) >= random_rate) return Fault::none;
    // 1 to 4 are drop to delay in the order of the enum, so cancel comes only from the list;
    // reordering Fault would change this.
    return static_cast<Fault>(std::uniform_int_distribution<int>(1, 4)(random_));
}

NoisyLink::Passage NoisyLink::pass(std::uint8_t byte) {
    const Fault fault = next_fault();
    if (fault != Fault::none) ++faults_met;
    switch (fault) {
    case Fault::none: return {{byte}, {}};
    case Fault::drop: return {{}, {}};
    // The mask is not zero, so the byte is sure to change: 0x01 becomes 0x5B.
    case Fault::corrupt: return {{static_cast<std::uint8_t>(byte ^ 0x5A)}, {}};
    case Fault::duplicate:
        return {
            {byte,          byte},
            {             }
        };
    case Fault::delay: return {{byte}, delay_length};
    case Fault::cancel: return {{can}, {}};
    }
    return {{byte}, {}};
}

ScriptedHost::ScriptedHost(TestTerminal& term) : platform_(term.platform) {
    platform_.com1.on_transmit = [this](std::uint8_t byte) { arrive(byte); };
}

ScriptedHost::~ScriptedHost() {
    platform_.com1.on_transmit = nullptr;
    ++timeout_generation_;
}

void ScriptedHost::send(std::span<const std::uint8_t> bytes) {
    auto& line = platform_.com1;
    for (const std::uint8_t byte : bytes) {
        const auto passage = to_terminal.pass(byte);
        // Pacing continues from the last scheduled byte, or from now if the line is idle. With 1
        // ms a byte, three bytes from time zero land at 1, 2 and 3 ms; a 3 s delay on the second
        // moves it to 3.002 s and the third to 3.003 s.
        line_free_at_ = std::max(line_free_at_, now()) + passage.delay;
        for (const std::uint8_t b : passage.bytes) {
            line_free_at_ += byte_time;
            line.schedule(line_free_at_, b);
        }
    }
}

// The terminal's byte reaches the host after the link has had its way with it, in order.
void ScriptedHost::arrive(std::uint8_t byte) {
    const auto passage = from_terminal.pass(byte);
    inbound_free_at_ = std::max(inbound_free_at_, now()) + passage.delay;
    for (const std::uint8_t b : passage.bytes) {
        // With no delay pending, the host reacts inside the terminal's own transmit call.
        // Otherwise the byte queues behind the delayed one and cannot overtake it.
        if (inbound_free_at_ <= now()) {
            handle(b);
        } else {
            platform_.com1.call_at(inbound_free_at_, [this, b] { handle(b); });
        }
    }
}

void ScriptedHost::set_timeout(platform::Duration after, std::function<void()> action) {
    // An earlier call stays scheduled but finds a newer generation when it fires and does nothing.
    const std::uint64_t generation = ++timeout_generation_;
    platform_.com1.call_at(now() + after, [this, generation, action = std::move(action)] {
        if (generation == timeout_generation_) action();
    });
}

HostSender::HostSender(TestTerminal& term, Bytes file, std::uint8_t filler)
    : ScriptedHost(term), file_(std::move(file)), filler_(filler) {}

std::size_t HostSender::block_total() const {
    // Rounds up: 300 bytes make 3 blocks of 128. An empty file makes none, so its first
    // transmission is the EOT.
    return (file_.size() + transfer::record_length - 1) / transfer::record_length;
}

Bytes HostSender::padded() const {
    Bytes bytes = file_;
    bytes.resize(block_total() * transfer::record_length, filler_);
    return bytes;
}

void HostSender::send_current() {
    if (current_ == block_total()) {
        send_byte(eot);
    } else {
        transfer::Record data;
        data.fill(filler_);
        const auto start = file_.begin() + static_cast<std::ptrdiff_t>(current_ * data.size());
        const auto count = std::min(data.size(), static_cast<std::size_t>(file_.end() - start));
        std::copy_n(start, count, data.begin());
        // The number on the line wraps: block index 254 goes out as 255 and index 255 as 0.
        const auto number = static_cast<std::uint8_t>(current_ + 1);
        send(transfer::make_block(number, data, crc).line_bytes());
        ++blocks_sent;
    }
    expect_reply();
}

void HostSender::expect_reply() {
    set_timeout(sender_reply_timeout, [this] {
        // Twenty time-outs resend; the next one leaves the host silent. Only an ACK resets the
        // count, and resends asked for by NAK do not add to it.
        if (++retries_ <= sender_retry_limit) send_current();
    });
}

void HostSender::handle(std::uint8_t byte) {
    const bool second_can = byte == can && last_ == can;
    // Recorded before any return, so that CAN, another byte, CAN does not count as two in a row.
    last_ = byte;
    if (finished || cancelled) return;
    if (second_can) {
        cancelled = true;
        clear_timeout();
        return;
    }
    if (!started_) {
        if (byte != nak && byte != transfer::crc_request) return;
        started_ = true;
        crc = byte == transfer::crc_request;
        send_current();
        return;
    }
    if (byte == ack) {
        retries_ = 0;
        if (current_ == block_total()) {
            finished = true;
            clear_timeout();
            return;
        }
        ++current_;
        send_current();
    } else if (byte == nak || byte == transfer::crc_request) {
        send_current();
    }
}

HostReceiver::HostReceiver(TestTerminal& term, bool crc) : ScriptedHost(term), crc_(crc) {}

void HostReceiver::start() {
    ask();
}

void HostReceiver::ask() {
    send_byte(crc_ ? transfer::crc_request : nak);
    // An arriving SOH replaces this time-out with the one-second byte time-out, which ends the
    // asking.
    set_timeout(receiver_ask_interval, [this] {
        if (!first_seen_) ask();
    });
}

void HostReceiver::send_nak() {
    send_byte(nak);
    ++naks_sent;
    purged_until_ = now() + purge_after_nak;
}

void HostReceiver::purge() {
    block_.clear();
    purging_ = false;
    send_nak();
}

void HostReceiver::nak_when_quiet() {
    purging_ = true;
    // While purging, handle() calls this again for each byte, so the NAK waits for a full second
    // without input.
    set_timeout(receiver_byte_timeout, [this] { purge(); });
}

void HostReceiver::handle(std::uint8_t byte) {
    const bool second_can = byte == can && last_ == can;
    last_ = byte;
    if (finished || cancelled || now() < purged_until_) return;
    if (purging_) {
        nak_when_quiet();
        return;
    }
    // Inside a block a CAN value is ordinary data, so the pair counts only between blocks.
    if (second_can && block_.empty()) {
        cancelled = true;
        clear_timeout();
        return;
    }
    if (block_.empty()) {
        if (byte == eot && nak_first_eot && !eot_seen_) {
            eot_seen_ = true;
            send_nak();
            return;
        }
        if (byte == eot) {
            send_byte(ack);
            finished = true;
            clear_timeout();
            return;
        }
        if (byte != soh) return;
        first_seen_ = true;
    }
    block_.push_back(byte);
    if (block_.size() == block_size()) {
        block_complete();
        return;
    }
    set_timeout(receiver_byte_timeout, [this] { purge(); });
}

void HostReceiver::block_complete() {
    clear_timeout();
    transfer::Record data;
    std::copy_n(block_.begin() + 3, data.size(), data.begin());
    const std::uint8_t number = block_[1];
    // Rebuilding the block from its number and data, then comparing it whole, checks the SOH,
    // complement and check bytes together. Block 1 needs the complement 0xFE.
    const bool intact = block_[2] == 0xFF - number &&
                        std::equal(block_.begin(), block_.end(),
                                   transfer::make_block(number, data, crc_).line_bytes().begin());
    block_.clear();
    if (intact && number == expected_) {
        file.insert(file.end(), data.begin(), data.end());
        ++expected_;
        send_byte(ack);
    } else if (intact && number == static_cast<std::uint8_t>(expected_ - 1)) {
        send_byte(ack);
    } else {
        nak_when_quiet();
    }
}

std::string screen_text(const TestTerminal& term) {
    std::string text;
    // Row 24, the status line, is left out.
    for (int r = 0; r < 24; ++r)
        text += term.trimmed_row(r) + "\n";
    return text;
}

} // namespace nelmo::testing
