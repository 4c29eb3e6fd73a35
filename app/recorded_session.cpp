/*
 * Opens a recorded session's log with the pieces that time it, and reads the arguments of a
 * command that works on such a recording. A failed open comes back as text in the session's error,
 * to be checked before the log or pieces are used. A bad argument is instead printed to stderr
 * with the usage, and the caller gets nullopt.
 */
#include "app/recorded_session.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace nelmo::app {

namespace {

std::string read_whole(std::FILE* file) {
    std::string text;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0)
        text.append(buffer.data(), n);
    return text;
}

void report(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
}

} // namespace

RecordedSession RecordedSession::open(const std::string& log_path,
                                      const std::optional<std::string>& timing_path) {
    RecordedSession session;
    session.log.reset(std::fopen(log_path.c_str(), "rb"));
    if (!session.log) {
        session.error = "cannot read " + log_path + ": " + std::strerror(errno);
        return session;
    }
    if (!timing_path) {
        // Without a timing file the whole log is one piece, due at time zero and of a size no log
        // reaches.
        session.pieces.push_back({platform::Duration{}, std::numeric_limits<std::size_t>::max()});
        return session;
    }
    const File timing_file(std::fopen(timing_path->c_str(), "rb"));
    if (!timing_file) {
        session.error = "cannot read " + *timing_path + ": " + std::strerror(errno);
        return session;
    }
    auto timing = platform::posix::read_timing(read_whole(timing_file.get()));
    if (!timing.error.empty()) {
        session.error = *timing_path + ": " + timing.error;
        return session;
    }
    session.pieces = std::move(timing.pieces);
    // A timed log starts with a line that the timing does not count, so it is read past here; the
    // log is left just after the first newline, or at its end if there is none.
    int c = 0;
    while ((c = std::fgetc(session.log.get())) != EOF && c != '\n') {
    }
    return session;
}

std::optional<std::string> RecordedOptions::value(std::string_view name) const {
    const auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

std::optional<RecordedOptions> parse_recorded_options(std::span<char*> args,
                                                      std::string_view command,
                                                      std::span<const std::string_view> names,
                                                      std::string_view usage) {
    RecordedOptions options;
    bool have_file = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg(args[i]);
        const bool known =
            arg == command || std::find(names.begin(), names.end(), arg) != names.end();
        if (!known) {
            report("nelmo: unexpected argument '" + std::string(arg) + "'\n" + std::string(usage) +
                   "\n");
            return std::nullopt;
        }
        if (i + 1 == args.size()) {
            report("nelmo: " + std::string(arg) + " needs a value\n" + std::string(usage) + "\n");
            return std::nullopt;
        }
        // The next argument is the value whatever it looks like, even another option's name; a
        // repeated option keeps its last value.
        const std::string value = args[++i];
        if (arg == command) {
            options.file = value;
            have_file = true;
        } else {
            options.values[std::string(arg)] = value;
        }
    }
    if (!have_file) {
        report(std::string(usage) + "\n");
        return std::nullopt;
    }
    return options;
}

// Borrows the timing file's parser: "1.5" becomes the line "1.5 0", and the time of its single
// piece is the result. Text that yields no piece or several is refused.
std::optional<platform::Duration> parse_seconds(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto timing = platform::posix::read_timing(std::string(text) + " 0\n");
    if (!timing.error.empty() || timing.pieces.size() != 1) return std::nullopt;
    return timing.pieces.front().at;
}

} // namespace nelmo::app
