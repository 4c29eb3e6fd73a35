/*
 * Spreads a session over up to four buffered files, whose fixed order in the array (received,
 * sent, timing, text) ties each to its path and its told flag. Received bytes go to the log first
 * and then, as a delay and a count, to the timing file. Each delay runs from the piece timed
 * before, or from the start given at opening.
 */
#include "platform/posix/records/session_log.hpp"

#include <chrono>

namespace nelmo::platform::posix {

std::string timing_line(Duration since_last, std::size_t bytes) {
    // A clock reading earlier than the last piece counts as no delay.
    const auto micros = std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::microseconds>(since_last).count());
    std::string fraction = std::to_string(micros % 1000000);
    // Pads to six digits: 5000 microseconds give "005000", so the line reads 0.005000 and not
    // 0.5000.
    fraction.insert(0, 6 - fraction.size(), '0');
    return std::to_string(micros / 1000000) + "." + fraction + " " + std::to_string(bytes) + "\n";
}

std::string SessionLog::open(const SessionLogOptions& options, std::string_view header,
                             TimePoint start) {
    const bool timed = !options.timing.empty();
    const std::array<const std::string*, 4> paths{&options.received, &options.sent, &options.timing,
                                                  &options.text};
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (paths[i]->empty()) continue;
        // Only the received log and its timing start empty, since their counts must match from the
        // first byte; the others are appended to.
        const bool afresh = timed && (i == 0 || i == 2);
        if (auto error = files_[i].open(*paths[i], afresh); !error.empty()) {
            return "session log: " + error;
        }
    }
    if (timed) received_file().add(header);
    last_piece_ = start;
    return {};
}

void SessionLog::received(std::span<const std::uint8_t> bytes, TimePoint now) {
    if (!received_file().is_open()) return;
    received_file().add(bytes);
    // Timing that the log no longer follows would play other bytes than the ones it timed.
    if (timing_file().is_open() && !received_file().failed()) {
        timing_file().add(timing_line(now - last_piece_, bytes.size()));
        last_piece_ = now;
    }
}

void SessionLog::sent(std::uint8_t byte, TimePoint) {
    sent_file().add(std::span(&byte, 1));
}

void SessionLog::flush() {
    for (auto& file : files_)
        file.flush();
}

std::optional<std::string> SessionLog::take_failure() {
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (files_[i].failed() && !told_[i]) {
            // One failure is handed out per call, so several need repeated calls.
            told_[i] = true;
            return "session log: " + files_[i].failure() + "; the terminal goes on";
        }
    }
    return std::nullopt;
}

std::string SessionLog::close() {
    std::string words;
    for (auto& file : files_) {
        file.close();
        if (file.failed()) words += "nelmo: session log: " + file.failure() + "\n";
    }
    return words;
}

} // namespace nelmo::platform::posix
