#include "app/options.hpp"

#include "frontend/history_view.hpp"
#include "platform/posix/keys/key_decoder.hpp"
#include "platform/posix/lines/custom_speed.hpp"
#include "platform/posix/lines/line_kinds.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <string>

namespace nelmo::app {

namespace {

using platform::posix::LineOption;

// The kinds of LINE, by the prefix that names them; the last row, without one, is a device.
struct LineKind {
    std::string_view prefix;
    std::optional<LineOption> (*make)(std::string_view rest);
};

constexpr std::array<LineKind, 5> line_kinds{
    {
     {"exec:", platform::posix::program_line},
     {"tcp:", platform::posix::tcp_line},
     {"telnet:", platform::posix::telnet_line},
     {"rfc2217:", platform::posix::rfc2217_line},
     {"", platform::posix::device_line},
     }
};

enum class Name : std::uint8_t {
    com1,
    com2,
    baud,
    printer,
    printer_text,
    mono,
    drive,
    settings,
    term,
    escape_time,
    scrollback,
    host,
    charset,
    colour,
    no_colour,
    help,
    version
};

struct OptionRow {
    std::string_view name;
    Name id;
    bool takes_value;
};

constexpr OptionRow option_rows[] = {
    {"com1",         Name::com1,         true },
    {"com2",         Name::com2,         true },
    {"baud",         Name::baud,         true },
    {"printer",      Name::printer,      true },
    {"printer-text", Name::printer_text, false},
    {"mono",         Name::mono,         false},
    {"drive",        Name::drive,        true },
    {"settings",     Name::settings,     true },
    {"term",         Name::term,         true },
    {"escape-time",  Name::escape_time,  true },
    {"scrollback",   Name::scrollback,   true },
    {"host",         Name::host,         true },
    {"charset",      Name::charset,      true },
    {"colour",       Name::colour,       false},
    {"color",        Name::colour,       false},
    {"no-colour",    Name::no_colour,    false},
    {"no-color",     Name::no_colour,    false},
    {"help",         Name::help,         false},
    {"version",      Name::version,      false},
};

// The row a long option names, exactly or by an unambiguous prefix.
const OptionRow* find_option(std::string_view name, bool& ambiguous) {
    const OptionRow* found = nullptr;
    ambiguous = false;
    for (const auto& row : option_rows) {
        if (row.name == name) return &row;
        if (row.name.starts_with(name)) {
            if (found != nullptr) ambiguous = true;
            found = &row;
        }
    }
    return ambiguous ? nullptr : found;
}

std::optional<LineOption> parse_line(std::string_view value) {
    for (const auto& kind : line_kinds) {
        if (value.starts_with(kind.prefix)) return kind.make(value.substr(kind.prefix.size()));
    }
    return std::nullopt;
}

// A whole decimal number from `low` to `high`, read as a `Number`: an unsigned `Number`
// refuses any minus sign, "-0" too.
template <typename Number>
std::optional<Number> parse_number(std::string_view value, Number low, Number high) {
    Number number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc{} || end != value.data() + value.size() || number < low ||
        number > high) {
        return std::nullopt;
    }
    return number;
}

constexpr long longest_escape_time = 10000; // ms

// Applies one option; an error text, empty when it was good.
std::string apply(Options& options, Name id, std::string_view value, std::string_view shown) {
    auto& p = options.platform;
    switch (id) {
    case Name::com1:
    case Name::com2: {
        const auto line = parse_line(value);
        if (!line) return "invalid line '" + std::string(value) + "' for " + std::string(shown);
        p.com[id == Name::com1 ? 0 : 1] = *line;
        return {};
    }
    case Name::baud: {
        const auto speed = parse_number<long>(value, 1, platform::posix::highest_line_speed);
        if (!speed) {
            return "invalid speed '" + std::string(value) + "' for --baud (1 to " +
                   std::to_string(platform::posix::highest_line_speed) + " bit/s)";
        }
        p.baud = *speed;
        return {};
    }
    case Name::printer:
        if (value.empty() || value == "|") return "invalid printer '' for --printer";
        p.printer = std::string(value);
        return {};
    case Name::printer_text: p.printer_text = true; return {};
    case Name::mono: p.monochrome = true; return {};
    case Name::drive: {
        const bool good = value.size() >= 3 && value[1] == '=' &&
                          std::isalpha(static_cast<unsigned char>(value[0])) != 0;
        if (!good) return "invalid drive '" + std::string(value) + "' for --drive (use X=DIR)";
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
        if (letter == 'C') return "drive C: is always / and cannot be mapped";
        p.drives.emplace_back(letter, std::string(value.substr(2)));
        return {};
    }
    case Name::settings:
        if (value.empty()) return "invalid directory '' for --settings";
        p.settings_directory = std::string(value);
        return {};
    case Name::term:
        if (value.empty() || value.find_first_of("/= \t") != std::string_view::npos) {
            return "invalid terminal name '" + std::string(value) + "' for --term";
        }
        p.term = std::string(value);
        return {};
    case Name::escape_time: {
        const auto ms = parse_number<long>(value, 0, longest_escape_time);
        if (!ms) {
            return "invalid time '" + std::string(value) + "' for --escape-time (0-" +
                   std::to_string(longest_escape_time) + ")";
        }
        p.escape_time = std::chrono::milliseconds(*ms);
        return {};
    }
    case Name::scrollback: {
        const auto lines = parse_number<std::size_t>(value, 0, platform::posix::most_scrollback);
        if (!lines) {
            return "invalid number of lines '" + std::string(value) + "' for --scrollback (0 to " +
                   std::to_string(platform::posix::most_scrollback) + ")";
        }
        p.scrollback = *lines;
        return {};
    }
    case Name::host: return choose_host(options.host_choice, value);
    case Name::charset: return choose_charset(options.host_choice, value);
    case Name::colour: options.host_choice.colour = true; return {};
    case Name::no_colour: options.host_choice.colour = false; return {};
    case Name::help: options.help = true; return {};
    case Name::version: options.version = true; return {};
    }
    return {};
}

// A list of keys, the keys in a column of their own.
std::string help_lines(std::span<const platform::posix::PrefixHelp> lines) {
    std::string text;
    for (const auto& line : lines) {
        std::string keys = "  " + std::string(line.keys);
        keys.resize(std::max<std::size_t>(keys.size() + 2, 26), ' ');
        text += keys + line.gives + "\n";
    }
    return text;
}

} // namespace

ParsedOptions parse_options(std::span<char*> args, const char* shell) {
    Options options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg(args[i]);
        if (!arg.starts_with("--") || arg == "--") {
            return {std::nullopt, "unexpected argument '" + std::string(arg) + "'"};
        }
        const std::string_view body = arg.substr(2);
        const auto equals = body.find('=');
        const std::string_view name = body.substr(0, equals);
        bool ambiguous = false;
        const OptionRow* row = find_option(name, ambiguous);
        if (row == nullptr) {
            return {std::nullopt, std::string(ambiguous ? "ambiguous" : "unrecognized") +
                                      " option '" + std::string(arg) + "'"};
        }
        const std::string shown = "--" + std::string(row->name);
        std::string_view value;
        if (equals != std::string_view::npos) {
            if (!row->takes_value) {
                return {std::nullopt, "option '" + shown + "' doesn't allow an argument"};
            }
            value = body.substr(equals + 1);
        } else if (row->takes_value) {
            if (i + 1 >= args.size()) {
                return {std::nullopt, "option '" + shown + "' requires an argument"};
            }
            value = args[++i];
        }
        if (auto error = apply(options, row->id, value, shown); !error.empty()) {
            return {std::nullopt, error};
        }
    }
    if (options.platform.printer_text && options.platform.printer.empty()) {
        return {std::nullopt, "option '--printer-text' needs --printer"};
    }
    auto& com1 = options.platform.com[0];
    options.host = options.host_choice.resolve(!com1.make);
    options.platform.utf8 = options.host.utf8;
    options.platform.xterm_keys = options.host.xterm_keys;
    if (!com1.make) com1 = platform::posix::shell_line(shell != nullptr ? shell : "");
    return {options, {}};
}

std::string usage_text() {
    std::string text =
        "Usage: nelmo [OPTION]...\n"
        "       nelmo --replay FILE [--attributes] [--sent OUT]\n"
        "A VT102 terminal (with VT52 mode) in your terminal, for a serial line or a program.\n"
        "\n"
        "  --com1 LINE         the line of COM1 (default: exec:$SHELL, else exec:/bin/sh)\n"
        "  --com2 LINE         the line of COM2 (default: none)\n"
        "                      LINE is a serial device (/dev/ttyUSB0); exec:COMMAND, a\n"
        "                      command run on a pseudo-terminal of 80x24 with TERM=nelmo;\n"
        "                      tcp:HOST:PORT, a raw TCP connection; rfc2217:HOST:PORT, a\n"
        "                      serial port behind a port server (ser2net) that SET UP B\n"
        "                      programs; telnet:HOST:PORT, a host by telnet. HOST is a\n"
        "                      name, an IPv4 address or [IPv6]\n"
        "  --baud N            run serial devices and rfc2217: ports at N bit/s (115200,\n"
        "                      921600, ...) whatever SET UP B says\n"
        "  --printer PATH      print by appending to a file or device\n"
        "  --printer '|CMD'    print through a command (for example '|lpr')\n"
        "  --printer-text      print UTF-8 text with LF line ends and no form feeds,\n"
        "                      for a file or a pipe (default: the PC printer's bytes)\n"
        "  --mono              a monochrome display (underline, no colours)\n"
        "  --drive X=DIR       drive X: is the directory DIR (C: is always /)\n"
        "  --settings DIR      keep PARAMS.DAT and DIALER.DAT in DIR, created when missing\n"
        "                      (default: the current directory)\n"
        "  --term NAME         TERM of the programs on exec: lines (default: nelmo, or\n"
        "                      vt102 where its description is missing)\n"
        "  --escape-time MS    a lone Esc is the Esc key after MS milliseconds (default\n"
        "                      50); sooner, Esc and a key are Alt and the key, unless your\n"
        "                      terminal reports keys unambiguously (kitty, modifyOtherKeys)\n"
        "  --scrollback N      keep N lines that scrolled off the screen (default: 10000;\n"
        "                      0: none)\n"
        "  --host linux        a host of today: UTF-8 text from the host (and the strings\n"
        "                      an xterm takes swallowed), a UTF-8 locale for exec:\n"
        "                      programs, colours; the default for the built-in shell line\n"
        "  --host vt102        a VT102 host on a 7-bit line, exactly as a VT102; the\n"
        "                      default for every line you name\n"
        "  --charset utf-8     only the UTF-8 part of --host linux (--charset vt102: not)\n"
        "  --colour            only the colours of --host linux: SGR 30-49, 90-107 and\n"
        "                      38/48 on the colour display (--no-colour: none)\n"
        "  --help              show this text and exit\n"
        "  --version           show the version and exit\n"
        "\n"
        "Keys: the terminal's keys reach the PC keys they name (F1-F10, with Shift, Ctrl\n"
        "and Alt; cursor and editing keys, also with Ctrl; Alt or Esc and a letter or digit\n"
        "for Alt-letter and Alt-digit; Shift-Tab; Ctrl-Space for Ctrl-2; Backspace).\n"
        "For the keys your terminal or desktop keeps, press Ctrl-] and then:\n";
    text += help_lines(platform::posix::prefix_help());
    text += "\n"
            "The history view (Ctrl-] PgUp or Ctrl-] Up) shows the lines that scrolled off;\n"
            "the host's output goes on behind it and shows when you leave. In the view:\n";
    text += help_lines(frontend::history_view_help());
    text += "With --scrollback 0, Ctrl-] PgUp and Ctrl-] Up give Ctrl-PgUp and Up.\n"
            "\n"
            "Ctrl-F1 SET UP, Ctrl-F8 quit (also Ctrl-] F8 or Ctrl-] *), Ctrl-F10 restart.\n"
            "\n"
            "Exit status: 0 when you quit, 1 when the start is refused (the reason is\n"
            "printed), 2 for bad options, 128 + N when signal N ended it.\n";
    return text;
}

} // namespace nelmo::app
