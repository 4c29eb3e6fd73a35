#include "app/options.hpp"

#include "app/command_line.hpp"
#include "app/config_file.hpp"
#include "platform/posix/lines/line_kinds.hpp"
#include "platform/posix/records/playback_line.hpp"

#include <algorithm>

namespace nelmo::app {

namespace {

std::string with_origin(const Setting& setting, const std::string& error) {
    return setting.origin.empty() ? error : setting.origin + ": " + error;
}

// The first bad value of `settings`, with where it was given; empty when all are good.
ParsedOptions first_bad_value(std::span<const Setting> settings) {
    Options checked;
    for (const auto& setting : settings) {
        const std::string error = setting.row->apply(checked, setting.value);
        if (!error.empty()) {
            return {std::nullopt, with_origin(setting, error), !setting.origin.empty()};
        }
    }
    return {};
}

// A bad value anywhere in the file is an error, in a profile not asked for too.
ParsedOptions first_bad_value(const ConfigFile& config) {
    if (!config.error.empty()) return {std::nullopt, config.error, true};
    auto bad = first_bad_value(config.defaults);
    for (const auto& profile : config.profiles) {
        if (!bad.error.empty()) break;
        bad = first_bad_value(profile.settings);
    }
    return bad;
}

// Sets every option. Of an option that does not repeat only the last setting counts, and a
// switch set off is not set.
void apply_settings(Options& options, std::span<const Setting> settings) {
    for (auto at = settings.begin(); at != settings.end(); ++at) {
        const bool overridden =
            !at->row->repeats && std::any_of(at + 1, settings.end(), [&](const Setting& later) {
                return later.row == at->row;
            });
        if (!overridden && at->on) at->row->apply(options, at->value);
    }
}

bool asks_for(const CommandLine& line, std::string_view name) {
    return std::ranges::any_of(line.settings,
                               [&](const Setting& s) { return s.row->name == name; });
}

// The LINE given without an option is COM1's, and --com1 gives it too: not both.
std::string add_operand_line(std::vector<Setting>& settings, const std::string& operand) {
    const auto given = std::find_if(settings.begin(), settings.end(),
                                    [](const Setting& s) { return s.row == &line_option(); });
    if (given != settings.end()) {
        return "two lines for COM1: '" + given->value + "' with --com1 and '" + operand + "'";
    }
    settings.push_back({&line_option(), operand});
    return {};
}

// The format devices and rfc2217: ports are pinned to: the one asked for, else 8N1 for a
// pinned speed (a speed of today's adapters, which run 8N1) or a host that speaks UTF-8 (which
// needs the eighth bit); else none, and SET UP B's format holds.
std::optional<platform::posix::LineFormat> line_format(const Options& options) {
    if (options.format) return options.format;
    if (options.platform.baud > 0 || options.host.utf8) return platform::posix::eight_none_one;
    return std::nullopt;
}

// The log files must be different files, and a timing file times a log.
std::string check_log(const platform::posix::SessionLogOptions& log) {
    if (!log.timing.empty() && log.received.empty()) return "option '--log-timing' needs --log";
    const std::string* names[] = {&log.received, &log.sent, &log.timing, &log.text};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        for (std::size_t j = i + 1; j < std::size(names); ++j) {
            if (!names[i]->empty() && *names[i] == *names[j]) {
                return "the session log files must differ ('" + *names[i] + "' given twice)";
            }
        }
    }
    return {};
}

// --play takes COM1 for the recording, played with no notice key to wait for; --timing and
// --speed go with it.
std::string choose_playback(Options& options, bool line_given) {
    if (options.play.empty()) {
        if (!options.timing.empty()) return "option '--timing' needs --play";
        if (options.speed) return "option '--speed' needs --play";
        return {};
    }
    if (options.timing.empty()) return "option '--play' needs --timing";
    if (line_given) return "option '--play' plays on COM1: no LINE for COM1 with it";
    options.platform.com[0] = platform::posix::playback_line(
        {options.play, options.timing, options.speed.value_or(1.0), {}});
    options.platform.quiet = true;
    return {};
}

} // namespace

ParsedOptions parse_options(std::span<char*> args, const char* shell, const ConfigFile& config) {
    CommandLine line = read_command_line(args);
    if (!line.error.empty()) return {std::nullopt, line.error};
    // A bad file does not keep --help and --version from answering.
    ParsedOptions file_bad = first_bad_value(config);
    const bool file_good = file_bad.error.empty();
    if (!file_good && !asks_for(line, "help") && !asks_for(line, "version")) return file_bad;
    std::vector<Setting> settings;
    if (file_good) settings = config.defaults;
    const Profile* profile = file_good && line.operand ? config.profile(*line.operand) : nullptr;
    if (profile != nullptr) {
        settings.insert(settings.end(), profile->settings.begin(), profile->settings.end());
    } else if (line.operand) {
        if (auto error = add_operand_line(line.settings, *line.operand); !error.empty()) {
            return {std::nullopt, error};
        }
    }
    if (auto bad = first_bad_value(line.settings); !bad.error.empty()) return bad;
    settings.insert(settings.end(), line.settings.begin(), line.settings.end());
    Options options;
    apply_settings(options, settings);
    if (options.platform.printer_text && options.platform.printer.empty()) {
        return {std::nullopt, "option '--printer-text' needs --printer"};
    }
    if (auto error = check_log(options.platform.log); !error.empty()) {
        return {std::nullopt, error};
    }
    if (auto error = choose_playback(options, asks_for(line, "com1")); !error.empty()) {
        return {std::nullopt, error};
    }
    auto& com1 = options.platform.com[0];
    options.host = options.host_choice.resolve(!com1.make);
    options.platform.utf8 = options.host.utf8;
    options.platform.xterm_keys = options.host.xterm_keys;
    options.platform.format = line_format(options);
    if (!com1.make) com1 = platform::posix::shell_line(shell != nullptr ? shell : "");
    return {options, {}};
}

} // namespace nelmo::app
