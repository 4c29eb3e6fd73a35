/*
 * Reads a configuration text into default settings and profiles. load_config fetches the file and
 * passes its text to read_config, which cuts it into lines for a Reader; that counts them, tells
 * sections from settings and looks the keys up in the option table. A setting goes to the profile
 * opened last, or to the defaults before the first one, so the order of lines matters. Values of
 * options are kept as text, unchecked. The first error stops the reading and leaves what came
 * before it in place, so `error` has to be tested first.
 */
#include "app/config_file.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace nelmo::app {

namespace {

// The '\r' takes care of files with CR LF line ends, as read_config cuts at '\n' alone.
constexpr std::string_view blanks = " \t\r";

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool good_profile_name(std::string_view name) {
    return !name.empty() && std::ranges::all_of(name, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '.';
    });
}

// The row a key names: an option's long name exactly, or `line` for COM1's line.
const OptionRow* key_row(std::string_view key) {
    if (key == "line") return &line_option();
    // Prefixes don't count here, unlike in find_long_option: `bau` is unknown, so a new option
    // can't make a key in an existing file ambiguous.
    for (const auto& row : option_rows()) {
        if (row.name == key || (!row.also.empty() && row.also == key)) return &row;
    }
    return nullptr;
}

constexpr std::array<std::string_view, 4> yes_words{"yes", "true", "on", "1"};
constexpr std::array<std::string_view, 4> no_words{"no", "false", "off", "0"};

// A value in double quotes keeps the blanks inside them.
std::string_view unquoted(std::string_view value) {
    // The size test keeps a lone quote from being both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

class Reader {
  public:
    Reader(ConfigFile& file, std::string_view file_name) : file_(file), file_name_(file_name) {}

    // One line of the file; false once it has set the file's error.
    bool read_line(std::string_view text) {
        ++number_;
        const std::string_view line = trimmed(text);
        if (line.empty() || line.starts_with('#') || line.starts_with(';')) return true;
        if (line.starts_with('[')) return read_section(line);
        return read_setting(line);
    }

  private:
    bool fail(const std::string& what) {
        file_.error = origin() + ": " + what;
        return false;
    }
    std::string origin() const { return std::string(file_name_) + ":" + std::to_string(number_); }

    bool read_section(std::string_view line) {
        if (!line.ends_with(']')) return fail("a profile is named as [NAME]");
        // Both brackets are there by now, so the size is at least 2; `[ board ]` names `board`,
        // and `[]` gives an empty name, which is refused below.
        const std::string_view name = trimmed(line.substr(1, line.size() - 2));
        if (!good_profile_name(name)) {
            return fail("invalid profile name '" + std::string(name) +
                        "' (letters, digits, '-', '_' and '.')");
        }
        if (const Profile* earlier = file_.profile(name)) {
            return fail("profile '" + std::string(name) + "' again (first at line " +
                        std::to_string(earlier->line) + ")");
        }
        file_.profiles.push_back({std::string(name), number_, {}});
        return true;
    }

    bool read_setting(std::string_view line) {
        // The first '=' splits the line, so `drive = D=/data` has the key `drive` and the value
        // `D=/data`.
        const auto equals = line.find('=');
        const std::string_view key = trimmed(line.substr(0, equals));
        const bool has_value = equals != std::string_view::npos;
        const std::string_view value = has_value ? unquoted(trimmed(line.substr(equals + 1))) : "";
        if (key.empty()) return fail("expected NAME = VALUE, [PROFILE] or a # comment");
        const OptionRow* row = key_row(key);
        if (row == nullptr) return fail("unknown option '" + std::string(key) + "'");
        if (row->command_line_only) {
            return fail("'" + std::string(key) + "' is for the command line only");
        }
        Setting setting{row, {}, true, origin()};
        if (row->takes_value()) {
            if (!has_value) {
                return fail("'" + std::string(key) + "' needs a value: " + std::string(key) +
                            " = " + std::string(row->value_name));
            }
            setting.value = std::string(value);
        } else if (has_value) {
            // The words are matched exactly, so `Yes` is refused, and so is the empty value of
            // `quiet =`.
            const bool yes = std::ranges::find(yes_words, value) != yes_words.end();
            const bool no = std::ranges::find(no_words, value) != no_words.end();
            if (!yes && !no) return fail("'" + std::string(key) + "' is yes or no");
            setting.on = yes;
        }
        auto& settings = file_.profiles.empty() ? file_.defaults : file_.profiles.back().settings;
        settings.push_back(std::move(setting));
        return true;
    }

    ConfigFile& file_;
    std::string_view file_name_;
    int number_ = 0;
};

} // namespace

// The pointer goes into `profiles` and is good only until that vector changes.
const Profile* ConfigFile::profile(std::string_view name) const {
    const auto found = std::ranges::find(profiles, name, &Profile::name);
    return found != profiles.end() ? &*found : nullptr;
}

ConfigFile load_config(const std::string& path, const std::string& shown) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) return {};
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // An empty file sets the fail bit of `text`, not of `in`, so it is read as an empty
    // configuration and not as an error.
    if (in) text << in.rdbuf();
    if (!in || std::filesystem::is_directory(status)) {
        ConfigFile file;
        file.error = shown + ": cannot be read";
        return file;
    }
    return read_config(text.str(), shown);
}

ConfigFile read_config(std::string_view text, std::string_view file_name) {
    ConfigFile file;
    Reader reader(file, file_name);
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        if (!reader.read_line(text.substr(0, end))) break;
        // The last line may lack its '\n'; then `end` is the size of the text, and min keeps the
        // step from going past it, which remove_prefix doesn't allow.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return file;
}

} // namespace nelmo::app
