// A recorded session read back: a session log and, when given, its timing file (the log's
// header line skipped, as scriptreplay skips it); what --replay --at, --play and --hexdump
// share, with the small command lines they take.
#pragma once

#include "platform/posix/records/timing_file.hpp"

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nelmo::app {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct RecordedSession {
    File log; // at the first byte the host sent
    // The pieces of the log and when each arrived; without a timing file, the whole log at
    // once (a piece of unbounded size).
    std::vector<platform::posix::TimedPiece> pieces;
    std::string error; // why the session cannot be read, for the user

    static RecordedSession open(const std::string& log_path,
                                const std::optional<std::string>& timing_path);
};

struct RecordedOptions {
    std::string file;
    std::map<std::string, std::string, std::less<>> values;
    std::optional<std::string> value(std::string_view name) const;
};

// `nelmo COMMAND FILE [NAME VALUE]...` with the NAMEs given; a message and `usage` on standard
// error, and nothing, when the arguments are wrong.
std::optional<RecordedOptions> parse_recorded_options(std::span<char*> args,
                                                      std::string_view command,
                                                      std::span<const std::string_view> names,
                                                      std::string_view usage);

// "SECONDS" or "SECONDS.FRACTION" (not negative), as a duration.
std::optional<platform::Duration> parse_seconds(std::string_view text);

} // namespace nelmo::app
