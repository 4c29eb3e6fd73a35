/*
 * Holds the table of options and the functions that check a value and store it in Options. A row
 * joins an option's names, help and completion words with the setter in `apply`; the setter gets
 * the value as text and returns an error line, or an empty string once the result is stored. The
 * readers of the command line and of the configuration file find rows through the functions at the
 * end and keep pointers to them. Compile-time checks guard the names, the letters and the place of
 * the first row.
 */
#include "app/option_table.hpp"

#include "platform/posix/lines/custom_speed.hpp"
#include "platform/posix/lines/line_kinds.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <locale>
#include <sstream>

namespace nelmo::app {

namespace {

namespace posix = platform::posix;

// Tried from the top by parse_line. The empty prefix fits any text, so the device row has to stay
// last: above the others it would take `tcp:host:23` for the name of a device.
constexpr std::array<LineForm, 5> line_form_rows{
    {
     {"exec:", posix::program_line},
     {"tcp:", posix::tcp_line},
     {"telnet:", posix::telnet_line},
     {"rfc2217:", posix::rfc2217_line},
     {"", posix::device_line},
     }
};

// Cuts off the prefix of the first form that fits and leaves the rest to that form's `make`:
// `tcp:host:23` becomes `host:23` for tcp_line, and `/dev/ttyS0` goes whole to device_line.
// Prefixes are compared exactly, so `TCP:host` goes to device_line too.
std::optional<posix::LineOption> parse_line(std::string_view value) {
    for (const auto& form : line_form_rows) {
        if (value.starts_with(form.prefix)) return form.make(value.substr(form.prefix.size()));
    }
    return std::nullopt;
}

// A whole decimal number from `low` to `high`, read as a `Number`: an unsigned `Number`
// refuses any minus sign, "-0" too.
template <typename Number>
std::optional<Number> parse_number(std::string_view value, Number low, Number high) {
    // from_chars skips no blanks, takes no plus sign and stops at the first character that doesn't
    // fit. So `9600x` leaves `end` short of the end of the text and is refused, while an empty
    // text or a number too large for `Number` comes back as an error. On such an error `number`
    // keeps its 0, which may lie in the range, so `error` has to be tested as well.
    Number number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc{} || end != value.data() + value.size() || number < low ||
        number > high) {
        return std::nullopt;
    }
    return number;
}

// Upper bound of --escape-time, used both for the check and for the range in the error text.
constexpr long longest_escape_time = 10000; // ms

std::string quoted(std::string_view value) {
    return "'" + std::string(value) + "'";
}

// `port` counts from 0, as `com` does, and the message from 1: a bad line for port 1 is reported
// for --com2. A refused value leaves the port's earlier line in place.
std::string set_port_line(Options& options, std::size_t port, std::string_view value) {
    const auto line = parse_line(value);
    if (!line) return "invalid line " + quoted(value) + " for --com" + std::to_string(port + 1);
    options.platform.com[port] = *line;
    return {};
}

// Stands in the first row of the table, so it also serves the key `line` of the configuration
// file, which key_row turns into that row.
std::string set_com1(Options& options, std::string_view value) {
    return set_port_line(options, 0, value);
}

std::string set_com2(Options& options, std::string_view value) {
    return set_port_line(options, 1, value);
}

std::string set_baud(Options& options, std::string_view value) {
    // 0 is refused, as the range starts at 1. Any whole number up to highest_line_speed passes,
    // not just the speeds in the row's `choices`, which are words for the completions.
    const auto speed = parse_number<long>(value, 1, posix::highest_line_speed);
    if (!speed) {
        return "invalid speed " + quoted(value) + " for --baud (1 to " +
               std::to_string(posix::highest_line_speed) + " bit/s)";
    }
    options.platform.baud = *speed;
    return {};
}

std::string set_printer(Options& options, std::string_view value) {
    // A lone `|` is refused because no command follows it. `|lpr` is stored whole, with the `|`
    // that marks it as a command.
    if (value.empty() || value == "|") return "invalid printer '' for --printer";
    options.platform.printer = std::string(value);
    return {};
}

// A switch has no value to check, so the parameter is unnamed and the error text is empty; the
// setters of the other switches do the same.
std::string set_printer_text(Options& options, std::string_view) {
    options.platform.printer_text = true;
    return {};
}

std::string set_mono(Options& options, std::string_view) {
    options.platform.monochrome = true;
    return {};
}

std::string set_drive(Options& options, std::string_view value) {
    // The length is tested first, so that value[0] and value[1] exist, and it asks for at least
    // one character after the '=': `d=/data` passes, `d=` doesn't. The cast is needed because
    // isalpha is undefined for negative values other than EOF, and a byte above 0x7F is negative
    // where char is signed.
    const bool good = value.size() >= 3 && value[1] == '=' &&
                      std::isalpha(static_cast<unsigned char>(value[0])) != 0;
    if (!good) return "invalid drive " + quoted(value) + " for --drive (use X=DIR)";
    // Made upper case before the test for C, so that `c=/x` is refused as `C=/x` is. `d=/data` is
    // stored as 'D' and `/data`.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
    if (letter == 'C') return "drive C: is always / and cannot be mapped";
    // Appended, not replaced: the row is marked `repeats`, and the drives gather here in the order
    // they are applied.
    options.platform.drives.emplace_back(letter, std::string(value.substr(2)));
    return {};
}

std::string set_settings(Options& options, std::string_view value) {
    // Just the empty name is refused; whether the directory exists isn't looked at here.
    if (value.empty()) return "invalid directory '' for --settings";
    options.platform.settings_directory = std::string(value);
    return {};
}

std::string set_term(Options& options, std::string_view value) {
    // A slash, an equals sign, a blank or a tab anywhere refuses the name: `my/term` fails,
    // `vt102` passes. The name isn't looked up here, so one without a terminal description passes
    // too.
    if (value.empty() || value.find_first_of("/= \t") != std::string_view::npos) {
        return "invalid terminal name " + quoted(value) + " for --term";
    }
    options.platform.term = std::string(value);
    return {};
}

std::string set_escape_time(Options& options, std::string_view value) {
    // The type is spelled out because the literal 0 is an int and longest_escape_time a long, from
    // which `Number` could not be deduced. 0 is a good value here, unlike for --dtr-pulse; `50ms`
    // is refused because of its letters.
    const auto ms = parse_number<long>(value, 0, longest_escape_time);
    if (!ms) {
        return "invalid time " + quoted(value) + " for --escape-time (0-" +
               std::to_string(longest_escape_time) + ")";
    }
    options.platform.escape_time = std::chrono::milliseconds(*ms);
    return {};
}

std::string set_scrollback(Options& options, std::string_view value) {
    // Read as size_t, so `-5` is refused by the parsing itself: the lower bound of 0 could not
    // catch it in an unsigned type.
    const auto lines = parse_number<std::size_t>(value, 0, posix::most_scrollback);
    if (!lines) {
        return "invalid number of lines " + quoted(value) + " for --scrollback (0 to " +
               std::to_string(posix::most_scrollback) + ")";
    }
    options.platform.scrollback = *lines;
    return {};
}

// Shared by the options that hold a single file name: the four logs, --play and --timing. `file`
// is the field to fill, and `option` is the name for the message, without its dashes. The file is
// neither opened nor created here, so a name that can't be opened still passes.
std::string set_log_file(std::string& file, std::string_view value, std::string_view option) {
    if (value.empty()) return "invalid file name '' for --" + std::string(option);
    file = std::string(value);
    return {};
}

// `apply` holds functions of one signature, so small setters like this one add what set_log_file
// needs besides the value: the field and the option's name.
std::string set_log(Options& options, std::string_view value) {
    return set_log_file(options.platform.log.received, value, "log");
}

std::string set_log_sent(Options& options, std::string_view value) {
    return set_log_file(options.platform.log.sent, value, "log-sent");
}

std::string set_log_timing(Options& options, std::string_view value) {
    return set_log_file(options.platform.log.timing, value, "log-timing");
}

std::string set_log_text(Options& options, std::string_view value) {
    return set_log_file(options.platform.log.text, value, "log-text");
}

std::string set_timestamp(Options& options, std::string_view value) {
    // timestamp_format gives no value for a word it doesn't take; the stamps chosen before then
    // stay as they were.
    const auto format = platform::timestamp_format(value);
    if (!format) return "invalid format " + quoted(value) + " for --timestamp (iso, time, delta)";
    options.platform.log.stamps = *format;
    return {};
}

// The recording to play is held in Options itself and not in its `platform` part like the logs.
// Whether --timing was given too can't be checked here, as a setter is called with one value and
// may come before the other.
std::string set_play(Options& options, std::string_view value) {
    return set_log_file(options.play, value, "play");
}

std::string set_timing(Options& options, std::string_view value) {
    return set_log_file(options.timing, value, "timing");
}

// The bounds of --speed, both included. The error text of set_speed spells the two numbers out, so
// they have to be changed together with it.
constexpr double slowest_speed = 0.01;
constexpr double fastest_speed = 1e6;

// A decimal number written out in full ("2", "0.5", ".25", "3."): digits with at most one
// point, no sign, exponent or name of a special value. Read in the classic locale, so the
// user's decimal separator does not change its value. Not std::from_chars: its floating-point
// half would bring the maths library into every process for this one option.
std::optional<double> parse_decimal(std::string_view value) {
    // The text is good when its digits and points add up to its length. `0.5` has 2 digits and 1
    // point in 3 characters; `1e3` has 2 digits and no point in 3, so the `e` gives it away; `.`
    // fails because it has no digit.
    const auto digits = std::ranges::count_if(value, [](char c) { return c >= '0' && c <= '9'; });
    const auto points = std::ranges::count(value, '.');
    if (digits == 0 || points > 1 || digits + points != std::ssize(value)) return std::nullopt;
    std::istringstream in{std::string(value)};
    // Set before the extraction, since a new stream starts out with the global locale.
    in.imbue(std::locale::classic());
    // The form is known to be good by now, so the stream isn't tested afterwards. A number too
    // large for a double leaves the largest double here, which set_speed refuses as above its
    // upper bound.
    double number = 0;
    in >> number;
    return number;
}

std::string set_speed(Options& options, std::string_view value) {
    // A malformed text becomes 0, which lies below slowest_speed, so one test refuses it together
    // with numbers out of range: `fast` and `0.001` end in the same message. The comparisons are
    // negated so that a value for which both are false would be refused as well.
    const auto speed = parse_decimal(value).value_or(0);
    if (!(speed >= slowest_speed) || !(speed <= fastest_speed)) {
        return "invalid speed " + quoted(value) + " for --speed (0.01 to 1000000)";
    }
    options.speed = speed;
    return {};
}

// Sets the preset and leaves the parts alone. HostChoice::resolve lays the parts over it later, so
// `--charset vt102 --host linux` means the same as the other order.
std::string set_host(Options& options, std::string_view value) {
    return choose_host(options.host_choice, value);
}

// `vt102` stores false, which is not the same as leaving the field unset: it turns UTF-8 off even
// under --host linux.
std::string set_charset(Options& options, std::string_view value) {
    return choose_charset(options.host_choice, value);
}

// Fills the same field as set_no_colour, so of --colour and --no-colour the one applied last
// holds. With neither, the field stays empty and the preset decides.
std::string set_colour(Options& options, std::string_view) {
    options.host_choice.colour = true;
    return {};
}

std::string set_no_colour(Options& options, std::string_view) {
    options.host_choice.colour = false;
    return {};
}

std::string set_format(Options& options, std::string_view value) {
    // The row's `choices` play no part in this check: they are words for the completions, not the
    // list of what is accepted.
    const auto format = posix::parse_line_format(value);
    if (!format) {
        return "invalid format " + quoted(value) +
               " for --format (data bits 7 or 8, parity N E O M S, stop bits 1 or 2: 8N1)";
    }
    options.format = *format;
    return {};
}

std::string set_keys(Options& options, std::string_view value) {
    return choose_keys(options.host_choice, value);
}

// The words of a command, split at blanks (the command runs without a shell).
std::vector<std::string> command_words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    // Finds the start of the next word and then its end. Runs of blanks give no empty words, and
    // the loop ends when nothing but blanks is left: `sx  -vv -k` becomes `sx`, `-vv` and `-k`.
    // Quotes have no meaning here, so `'a b'` is split into two words that keep their quotes.
    while ((at = text.find_first_not_of(" \t", at)) != std::string_view::npos) {
        // The last word may have no blank behind it; find_first_of then gives npos, which min
        // turns into the end of the text.
        const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
        words.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// One protocol with its two commands. They are kept as plain text, which a constexpr table can
// hold, and set_protocol splits them into words.
struct ProtocolRow {
    std::string_view name;
    std::string_view send;
    std::string_view receive;
};

// The protocols of lrzsz, by the commands that send and receive with them.
constexpr ProtocolRow protocol_rows[] = {
    {"zmodem",    "sz -vv",    "rz -vv"},
    {"ymodem",    "sb -vv",    "rb -vv"},
    {"xmodem-1k", "sx -vv -k", "rx -vv"},
    {"xmodem",    "sx -vv",    "rx -vv"},
};

std::string set_download_dir(Options& options, std::string_view value) {
    // An empty text can come from `--download-dir=` or from `download-dir =` in the configuration
    // file; it is refused rather than taken for the current directory.
    if (value.empty()) return "invalid directory '' for --download-dir";
    options.platform.transfers.download_directory = std::string(value);
    return {};
}

std::string set_protocol(Options& options, std::string_view value) {
    // The whole name has to match: `zm` is refused, although the option's own name may be
    // shortened on the command line.
    const auto row = std::ranges::find(protocol_rows, value, &ProtocolRow::name);
    if (row == std::end(protocol_rows)) {
        return "invalid protocol " + quoted(value) +
               " for --protocol (zmodem, ymodem, xmodem-1k or xmodem)";
    }
    // Both commands are replaced together, so a --send-command or --receive-command applied
    // earlier is lost, while one applied later replaces its half. `xmodem-1k` gives `sx`, `-vv`,
    // `-k` for sending and `rx`, `-vv` for receiving.
    options.platform.transfers.send_command = command_words(row->send);
    options.platform.transfers.receive_command = command_words(row->receive);
    return {};
}

std::string set_command(std::vector<std::string>& command, std::string_view option,
                        std::string_view value) {
    auto words = command_words(value);
    // A text of blanks alone gives no words and is refused like an empty one, so a command stored
    // here has at least the name of its program. The old command stays until the new one is known
    // to be good.
    if (words.empty()) return "invalid command '' for --" + std::string(option);
    command = std::move(words);
    return {};
}

// Replaces the sending command alone; to combine it with --protocol it has to be applied after it.
std::string set_send_command(Options& options, std::string_view value) {
    return set_command(options.platform.transfers.send_command, "send-command", value);
}

std::string set_receive_command(Options& options, std::string_view value) {
    return set_command(options.platform.transfers.receive_command, "receive-command", value);
}

std::string set_zmodem_auto(Options& options, std::string_view value) {
    // Just `on` and `off` are taken. The other words of the configuration file, such as yes and
    // true, are for switches, and this option takes a value, so `zmodem-auto = yes` is refused
    // here.
    if (value != "on" && value != "off") {
        return "invalid value " + quoted(value) + " for --zmodem-auto (on or off)";
    }
    options.platform.transfers.auto_start = value == "on";
    return {};
}

// Upper bound of --dtr-pulse, used for the check and for the message like longest_escape_time.
constexpr long longest_dtr_pulse = 10000; // ms

// Has three outcomes: true, false, or no value for any other text, `On` and the empty one among
// them.
std::optional<bool> parse_on_off(std::string_view value) {
    if (value == "on") return true;
    if (value == "off") return false;
    return std::nullopt;
}

std::string set_line_state(bool& line, std::string_view value, std::string_view option) {
    // `!on` asks whether the word was recognised, not whether it was `off`: for `off` the optional
    // holds false, passes this test and is stored.
    const auto on = parse_on_off(value);
    if (!on)
        return "invalid value " + quoted(value) + " for --" + std::string(option) + " (on or off)";
    line = *on;
    return {};
}

// The field is handed over by reference, so a bad value leaves the state of DTR as it was.
std::string set_dtr(Options& options, std::string_view value) {
    return set_line_state(options.platform.modem.dtr, value, "dtr");
}

std::string set_rts(Options& options, std::string_view value) {
    return set_line_state(options.platform.modem.rts, value, "rts");
}

std::string set_flow(Options& options, std::string_view value) {
    // A refused word leaves the flow control as it was. `xon` is refused too, as XON/XOFF is left
    // to SET UP B.
    if (value == "none") {
        options.platform.modem.flow = posix::FlowControl::none;
    } else if (value == "rtscts") {
        options.platform.modem.flow = posix::FlowControl::rts_cts;
    } else {
        return "invalid flow control " + quoted(value) + " for --flow (none or rtscts)";
    }
    return {};
}

std::string set_dtr_pulse(Options& options, std::string_view value) {
    // The range starts at 1, as a pulse of 0 milliseconds would be none.
    const auto ms = parse_number<long>(value, 1, longest_dtr_pulse);
    if (!ms) {
        return "invalid time " + quoted(value) + " for --dtr-pulse (1-" +
               std::to_string(longest_dtr_pulse) + ")";
    }
    options.platform.modem.pulse = std::chrono::milliseconds(*ms);
    return {};
}

// Just sets a flag, as --help and --version do; the setter neither prints nor exits. Its row is
// marked command_line_only, so read_setting refuses `list` as a key of the configuration file.
std::string set_list(Options& options, std::string_view) {
    options.list = true;
    return {};
}

std::string set_wait(Options& options, std::string_view) {
    options.platform.wait_for_device = true;
    return {};
}

std::string set_quiet(Options& options, std::string_view) {
    options.platform.quiet = true;
    return {};
}

std::string set_help(Options& options, std::string_view) {
    options.help = true;
    return {};
}

std::string set_version(Options& options, std::string_view) {
    options.version = true;
    return {};
}

// In the order --help lists them, one field a line (the array aligner would spread these rows
// of designated fields across the page).
// clang-format off
constexpr OptionRow rows[] = {
    {.name = "com1",
     .value_name = "LINE",
     .apply = set_com1,
     .help = "the line of COM1 (default: exec:$SHELL, else exec:/bin/sh); a LINE given "
             "without an option is COM1's. A device may be named by its identity as --list "
             "shows it: usb:VENDOR:PRODUCT[:SERIAL], its serial number, its by-id or by-path "
             "name; it is found by it again when it comes back, whatever its number",
     .kind = ValueKind::line},
    {.name = "com2",
     .value_name = "LINE",
     .apply = set_com2,
     .help = "the line of COM2 (default: none)",
     .kind = ValueKind::line},
    {.name = "baud",
     .letter = 'b',
     .value_name = "N",
     .apply = set_baud,
     .help = "run serial devices and rfc2217: ports at N bit/s (115200, 921600, ...) whatever "
             "SET UP B says, and 8N1 unless --format says otherwise",
     .kind = ValueKind::number,
     .choices = "9600 19200 38400 57600 115200 230400 460800 921600"},
    {.name = "format",
     .value_name = "8N1",
     .apply = set_format,
     .help = "run them with these data bits (7, 8), parity (N, E, O, M, S) and stop bits (1, "
             "2) whatever SET UP B says; 8N1 is also the default of --baud and of a host that "
             "speaks UTF-8 (--host linux, --charset utf-8)",
     .kind = ValueKind::word,
     .choices = "8N1 7E1 7O1 8E1 8O1 8N2 7N1"},
    {.name = "printer",
     .value_name = "PATH",
     .apply = set_printer,
     .help = "print by appending to a file or device; '|COMMAND' prints through a command "
             "(for example '|lpr')",
     .kind = ValueKind::file},
    {.name = "printer-text",
     .apply = set_printer_text,
     .help = "print UTF-8 text with LF line ends and no form feeds, for a file or a pipe "
             "(default: the PC printer's bytes)"},
    {.name = "mono",
     .apply = set_mono,
     .help = "a monochrome display (underline, no colours)"},
    {.name = "drive",
     .value_name = "X=DIR",
     .apply = set_drive,
     .help = "drive X: is the directory DIR (C: is always /)",
     .kind = ValueKind::directory,
     .repeats = true},
    {.name = "settings",
     .value_name = "DIR",
     .apply = set_settings,
     .help = "keep PARAMS.DAT and DIALER.DAT in DIR, created when missing (default: "
             "$XDG_CONFIG_HOME/nelmo or ~/.config/nelmo, or the current directory when it "
             "holds a PARAMS.DAT)",
     .kind = ValueKind::directory},
    {.name = "term",
     .value_name = "NAME",
     .apply = set_term,
     .help = "TERM of the programs on exec: lines (default: nelmo, nelmo-color with --keys "
             "xterm, or vt102 where its description is missing)",
     .kind = ValueKind::word,
     .choices = "nelmo nelmo-am nelmo-color vt102 vt100"},
    {.name = "escape-time",
     .value_name = "MS",
     .apply = set_escape_time,
     .help = "a lone Esc is the Esc key after MS milliseconds (default 50); sooner, Esc and a "
             "key are Alt and the key, unless your terminal reports keys unambiguously (kitty, "
             "modifyOtherKeys)",
     .kind = ValueKind::number},
    {.name = "scrollback",
     .value_name = "N",
     .apply = set_scrollback,
     .help = "keep N lines that scrolled off the screen (default: 10000; 0: none)",
     .kind = ValueKind::number},
    {.name = "log",
     .letter = 'g',
     .value_name = "FILE",
     .apply = set_log,
     .help = "append every byte received from the line to FILE, as it arrives, whatever the "
             "terminal is doing",
     .kind = ValueKind::file},
    {.name = "log-sent",
     .value_name = "FILE",
     .apply = set_log_sent,
     .help = "append every byte sent to the line to FILE",
     .kind = ValueKind::file},
    {.name = "log-timing",
     .value_name = "FILE",
     .apply = set_log_timing,
     .help = "write the timing of the log to FILE in the format of script(1), so that "
             "`scriptreplay -t FILE LOG` plays it; the log then opens with one header line, "
             "and both start afresh",
     .kind = ValueKind::file},
    {.name = "log-text",
     .value_name = "FILE",
     .apply = set_log_text,
     .help = "append the session as text to FILE: each line of the screen that a line feed "
             "completed, once it scrolls off or at the end, after the time the line feed left "
             "it; full-screen programs' screens are not in it",
     .kind = ValueKind::file},
    {.name = "timestamp",
     .value_name = "FORMAT",
     .apply = set_timestamp,
     .help = "the times of --log-text: time (08:30:01.123, the default), iso "
             "(2027-01-02T08:30:01.123) or delta (+1.250, seconds since the line before)",
     .kind = ValueKind::word,
     .choices = "iso time delta"},
    {.name = "play",
     .value_name = "FILE",
     .apply = set_play,
     .help = "play a session recorded with --log and --log-timing (FILE the log, its timing "
             "given by --timing) on COM1 in this terminal at its own pace: any key pauses and "
             "plays on, q leaves; at the end a key leaves",
     .kind = ValueKind::file},
    {.name = "timing",
     .value_name = "FILE",
     .apply = set_timing,
     .help = "the timing file of --play, in the format of script(1)",
     .kind = ValueKind::file},
    {.name = "speed",
     .value_name = "X",
     .apply = set_speed,
     .help = "--play X times as fast as the session went (default 1; 0.5 is half as fast)",
     .kind = ValueKind::number},
    {.name = "host",
     .value_name = "KIND",
     .apply = set_host,
     .help = "linux: a host of today, UTF-8 text from the host (and the strings an xterm "
             "takes swallowed), a UTF-8 locale for exec: programs, colours, the keys as xterm "
             "sends them; the default for "
             "the built-in shell line; vt102: a VT102 host on a 7-bit line, exactly as a VT102, "
             "the default for every line you name",
     .kind = ValueKind::word,
     .choices = "linux vt102"},
    {.name = "charset",
     .value_name = "SET",
     .apply = set_charset,
     .help = "utf-8: only the UTF-8 part of --host linux; vt102: not",
     .kind = ValueKind::word,
     .choices = "utf-8 vt102"},
    {.name = "colour",
     .also = "color",
     .apply = set_colour,
     .help = "only the colours of --host linux: SGR 30-49, 90-107 and 38/48 on the colour "
             "display"},
    {.name = "no-colour",
     .also = "no-color",
     .apply = set_no_colour,
     .help = "no colours from the host, whatever --host says"},
    {.name = "keys",
     .value_name = "KEYS",
     .apply = set_keys,
     .help = "xterm: only the keys of --host linux: Home, End, PgUp, PgDn, Ins, Del, the cursor "
             "keys and F1-F12, with Shift, Ctrl and Alt, as xterm sends them, and Alt as Meta "
             "(ESC and the key); the local commands stay on Ctrl-] and Ctrl-F1 .. Ctrl-F10; "
             "vt102: the VT102 keypad",
     .kind = ValueKind::word,
     .choices = "xterm vt102"},
    {.name = "download-dir",
     .value_name = "DIR",
     .apply = set_download_dir,
     .help = "receive files into DIR (default: the current directory)",
     .kind = ValueKind::directory},
    {.name = "protocol",
     .value_name = "NAME",
     .apply = set_protocol,
     .help = "send and receive files by zmodem (lrzsz's sz and rz, the default), ymodem (sb, "
             "rb), xmodem-1k (sx -k, rx) or xmodem (sx, rx)",
     .kind = ValueKind::word,
     .choices = "zmodem ymodem xmodem-1k xmodem"},
    {.name = "send-command",
     .value_name = "CMD",
     .apply = set_send_command,
     .help = "the program that sends files, given their names (default: sz -vv); its words "
             "are split at blanks, without a shell",
     .kind = ValueKind::word},
    {.name = "receive-command",
     .value_name = "CMD",
     .apply = set_receive_command,
     .help = "the program that receives files, in the download directory (default: rz -vv); "
             "rx is given the name the receive command asks for",
     .kind = ValueKind::word},
    {.name = "zmodem-auto",
     .value_name = "on|off",
     .apply = set_zmodem_auto,
     .help = "a host's ZMODEM start (sz or rz run there) begins the transfer (default: on)",
     .kind = ValueKind::word,
     .choices = "on off"},
    {.name = "dtr",
     .value_name = "on|off",
     .apply = set_dtr,
     .help = "DTR of serial devices and rfc2217: ports when they open (default: on); off keeps "
             "a board that resets on DTR running",.kind = ValueKind::word,
     .choices = "on off"},
    {.name = "rts",
     .value_name = "on|off",
     .apply = set_rts,
     .help = "RTS the same way (default: on)",
     .kind = ValueKind::word,
     .choices = "on off"},
    {.name = "flow",
     .letter = 'f',
     .value_name = "KIND",
     .apply = set_flow,
     .help = "rtscts: hardware flow control on RTS and CTS; none: no flow control on the line "
             "(the default; XON/XOFF is SET UP B's)",                                                                                                                                                                                                                                                                                               .kind = ValueKind::word,
     .choices = "none rtscts"},
    {.name = "dtr-pulse",
     .value_name = "MS",
     .apply = set_dtr_pulse,
     .help = "how long Ctrl-] Ctrl-P holds DTR the other way (default 250)",
     .kind = ValueKind::number                                                                                                                                                                                                                                                                                                                                                     },
    {.name = "list",
     .letter = 'l',
     .apply = set_list,
     .help = "list the serial devices and exit: a line each, its fields separated by tabs: the "
             "path, usb:VENDOR:PRODUCT, the serial number, the driver, free or who holds it, the "
             "by-id names, the by-path names, the manufacturer and product (- for none)",                                                                                                       .command_line_only = true                                                                                                                                                                                                                                                                                            },
    {.name = "wait",
     .apply = set_wait,
     .help = "wait for a device LINE that is not there yet (not plugged in) instead of refusing "
             "to start"                                                                                                       },
    {.name = "quiet",
     .letter = 'q',
     .apply = set_quiet,
     .help = "do not wait for a key at the notice screen"                                                                                                                                                                                                                                                                    },
    {.name = "help",
     .letter = 'h',
     .apply = set_help,
     .help = "show this text and exit",
     .command_line_only = true},
    {.name = "version",
     .letter = 'V',
     .apply = set_version,
     .help = "show the version and exit",
     .command_line_only = true},
};
// clang-format on

// Two rows with one name or one letter would make the second unreachable.
constexpr bool rows_are_distinct() {
    // Compares a pair of rows once, as j starts behind i. An empty `also` and the letter '\0' mean
    // that a row has none; without these guards two rows that lack one would count as a clash.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        for (std::size_t j = i + 1; j < std::size(rows); ++j) {
            if (rows[i].name == rows[j].name) return false;
            if (!rows[i].also.empty() && rows[i].also == rows[j].also) return false;
            if (rows[i].letter != '\0' && rows[i].letter == rows[j].letter) return false;
        }
    }
    return true;
}
// Evaluated while compiling, so a new row that takes the letter `b` again stops the build.
static_assert(rows_are_distinct(), "two options share a name or a letter");
// line_option hands out rows[0] without a search, and the key `line` and the completions rely on
// it. A row put above com1 would otherwise turn `line = X` into a setting of that row.
static_assert(rows[0].name == "com1", "a LINE without an option is the first row's");

} // namespace

// Gives the rows in table order. The span refers to a constant that lasts as long as the program,
// so the pointers that settings keep stay good, and two settings are of one option when their
// pointers are equal.
std::span<const OptionRow> option_rows() {
    return rows;
}

// Finds a row by its exact name, or by a prefix that fits one row alone. Unless an exact name ends
// it, the search goes through the whole table, because a second fit may come late. `ba` gives
// baud; `log-t` fits log-timing and log-text and gives null with `ambiguous` set; an unknown name
// gives null without it. The flag has a meaning only beside a null result, the one case in which
// read_long looks at it.
const OptionRow* find_long_option(std::string_view name, bool& ambiguous) {
    const OptionRow* found = nullptr;
    ambiguous = false;
    for (const auto& row : rows) {
        // An exact name wins at once, whatever longer names begin with it: `log` is found although
        // log-sent and log-text fit it as well.
        if (row.name == name || (!row.also.empty() && row.also == name)) return &row;
        // Both spellings are tested together for a row, so `col`, which fits `colour` and `color`,
        // counts as one fit and is not ambiguous.
        const bool fits =
            row.name.starts_with(name) || (!row.also.empty() && row.also.starts_with(name));
        // The empty name is a prefix of any name and would fit the whole table, so it is kept from
        // finding anything.
        if (!name.empty() && fits) {
            // Once set, the flag stays set for the rest of the search, while `found` moves on to
            // the latest fit; so the return has to look at the flag before it gives `found` out.
            if (found != nullptr && found != &row) ambiguous = true;
            found = &row;
        }
    }
    return ambiguous ? nullptr : found;
}

const OptionRow* find_short_option(char letter) {
    for (const auto& row : rows) {
        // Rows without a letter hold '\0', and the first test keeps a search for that character
        // from finding one of them. Case counts: `V` is --version, and `v` finds nothing.
        if (row.letter != '\0' && row.letter == letter) return &row;
    }
    return nullptr;
}

// Returns a reference to the table's own row, not a copy, because key_row and profile_line take
// its address and compare it with the rows of settings.
const OptionRow& line_option() {
    return rows[0];
}

// Includes the form with the empty prefix; line_completions passes over it, as it has no word to
// offer.
std::span<const LineForm> line_forms() {
    return line_form_rows;
}

} // namespace nelmo::app
