// --help: each option's row gives its forms and its paragraph, wrapped to 80 columns beside
// them, so a new row is listed without a word written here.
#include "app/usage.hpp"

#include "app/option_table.hpp"
#include "frontend/hex_monitor.hpp"
#include "frontend/history_view.hpp"
#include "platform/posix/keys/key_decoder.hpp"

#include <algorithm>

namespace nelmo::app {

namespace {

// Builds the whole help text as one string, appended from top to bottom. Option rows and prose
// paragraphs go through append_wrapped, which works out its starting column from what the string
// already holds. Key lists from the platform and the frontend go through help_lines, which pads
// but does not wrap. The remaining blocks carry their own line breaks, so whoever edits those must
// keep them within the width by hand.
constexpr std::size_t text_width = 80;
// Leaves 80 - 26 = 54 columns for an option's paragraph.
constexpr std::size_t help_column = 26;

// `text` in lines of at most `text_width` columns, each but the first indented by `indent`
// (the first continues what `out` already holds on its line).
void append_wrapped(std::string& out, std::string_view text, std::size_t indent) {
    // Counts what follows the last newline. When there is none, rfind gives npos, and npos + 1
    // wraps to 0, so the whole string counts as the current line. After a row's padded forms the
    // result is 26.
    std::size_t column = out.size() - (out.rfind('\n') + 1);
    // True until a word stands on the line, so no space goes before the first word, and a word
    // wider than the line is placed whole instead of breaking lines forever.
    bool line_empty = true;
    while (!text.empty()) {
        // The last word has no space after it; find then gives npos, which is cut to the length of
        // the text.
        const auto word_end = std::min(text.find(' '), text.size());
        const std::string_view word = text.substr(0, word_end);
        // Drops the word and the space behind it, without running past the end after the last
        // word.
        text.remove_prefix(std::min(word_end + 1, text.size()));
        // Two spaces in a row yield an empty word, which is dropped, so runs of spaces shrink to
        // one.
        if (word.empty()) continue;
        // The 1 is the joining space. From column 74 a word of 5 ends at exactly 80 and stays; one
        // of 6 moves to the next line. Sizes are in bytes, so a character of several bytes counts
        // as several columns.
        if (!line_empty && column + 1 + word.size() > text_width) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            line_empty = true;
        }
        if (!line_empty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        line_empty = false;
    }
    // The line is ended even when the text is empty, so callers can start the next row at once.
    out += '\n';
}

// Gives "  -x, --name VALUE". Without a letter, four spaces take the place of "-x, ", so long
// names line up either way.
std::string option_forms(const OptionRow& row) {
    std::string forms = "  ";
    forms += row.letter != '\0' ? std::string{'-', row.letter, ',', ' '} : "    ";
    forms += "--" + std::string(row.name);
    if (row.takes_value()) forms += " " + std::string(row.value_name);
    return forms;
}

void append_option(std::string& out, const OptionRow& row) {
    std::string forms = option_forms(row);
    // At least two spaces must part the forms from the paragraph: 24 characters still share its
    // line, while 25 get a line of their own. The cleared string is then padded to 26 spaces, and
    // the paragraph starts in the same column.
    if (forms.size() + 2 > help_column) {
        out += forms + "\n";
        forms.clear();
    }
    forms.resize(help_column, ' ');
    out += forms;
    append_wrapped(out, row.help, help_column);
}

// A list of keys, the keys in a column of their own.
std::string help_lines(std::span<const platform::posix::PrefixHelp> lines) {
    std::string text;
    for (const auto& line : lines) {
        std::string keys = "  " + std::string(line.keys);
        // The width is never less than the keys plus two spaces, so resize cannot cut them: keys
        // of 30 characters push their description to column 32.
        keys.resize(std::max<std::size_t>(keys.size() + 2, help_column), ' ');
        text += keys + line.gives + "\n";
    }
    return text;
}

// The line breaks come from append_wrapped, so each piece of the literal must keep its space at
// the join or two words would run together.
constexpr std::string_view lines_paragraph =
    "LINE is a serial device (/dev/ttyUSB0); exec:COMMAND, a command run on a pseudo-terminal "
    "of 80x24 with TERM=nelmo; tcp:HOST:PORT, a raw TCP connection; rfc2217:HOST:PORT, a "
    "serial port behind a port server (ser2net) that SET UP B programs; telnet:HOST:PORT, a "
    "host by telnet. HOST is a name, an IPv4 address or [IPv6].";

constexpr std::string_view profiles_paragraph =
    "Options: also in ~/.config/nelmo/config, NAME = VALUE by the long names, each start's "
    "first, then [PROFILE] sections that a PROFILE in place of the LINE starts (line = LINE "
    "in them); the command line's win.";

// Ends in a colon because the list from prefix_help is appended right after it.
constexpr std::string_view keys_paragraph =
    "Keys: the terminal's keys reach the PC keys they name (F1-F10, with Shift, Ctrl and Alt; "
    "cursor and editing keys, also with Ctrl; Alt or Esc and a letter or digit for Alt-letter "
    "and Alt-digit; Shift-Tab; Ctrl-Space for Ctrl-2; Backspace). With --keys xterm (so with "
    "the built-in shell line) those keys go to the host as xterm sends them and Alt and a key "
    "is Meta; the PC's Alt keys are Ctrl-] and the letter or digit. For the keys your terminal "
    "or desktop keeps, press Ctrl-] and then:";

} // namespace

std::string usage_text(std::string_view settings_place) {
    std::string text =
        "Usage: nelmo [OPTION]... [LINE | PROFILE]\n"
        "       nelmo --replay FILE [--attributes] [--sent OUT] [--timing T [--at S]]\n"
        "             [--host linux|vt102] [--charset utf-8|vt102] [--colour]\n"
        "       nelmo --hexdump FILE [--timing T]\n"
        "       nelmo --play FILE --timing T [--speed X] [OPTION]...\n"
        "A VT102 terminal (with VT52 mode) for a serial line or a program, in your own\n"
        "terminal.\n"
        "\n";
    // Rows appear in the order option_rows gives them.
    for (const auto& row : option_rows())
        append_option(text, row);
    text += "\n";
    append_wrapped(text, lines_paragraph, 0);
    text += "\n";
    append_wrapped(
        text, "Settings: PARAMS.DAT and DIALER.DAT in " + std::string(settings_place) + ".", 0);
    append_wrapped(text, profiles_paragraph, 0);
    text += "\n";
    append_wrapped(text, keys_paragraph, 0);
    text += help_lines(platform::posix::prefix_help());
    text += "\n"
            "The history view (Ctrl-] PgUp or Ctrl-] Up) shows the lines that scrolled off;\n"
            "the host's output goes on behind it and shows when you leave. In the view:\n";
    // The text before each list ends its line, since help_lines starts directly with the first
    // key.
    text += help_lines(frontend::history_view_help());
    text += "With --scrollback 0, Ctrl-] PgUp and Ctrl-] Up give Ctrl-PgUp and Up.\n"
            "\n"
            "The hex monitor (Ctrl-] Ctrl-X) shows the last bytes over the line both ways,\n"
            "received (RX) and sent (TX), in hex and ASCII, a line for each run with its\n"
            "time; the terminal goes on behind it. In the monitor:\n";
    text += help_lines(frontend::hex_monitor_help());
    text += "A recorded session (--log with --log-timing): --replay FILE --timing T --at S\n"
            "prints the screen S seconds into it; --hexdump prints it as the monitor shows\n"
            "the line; --play FILE --timing T plays it here at its pace (any key pauses, q\n"
            "leaves).\n"
            "\n"
            "Files: Ctrl-] Ctrl-S asks for file names (Tab completes one) and sends them,\n"
            "Ctrl-] Ctrl-R receives; the program (lrzsz's sz and rz by default) has the\n"
            "line meanwhile, its progress shows in a window, and Ctrl-C or Ctrl-X cancels.\n"
            "\n"
            "Ctrl-F1 SET UP, Ctrl-F8 quit (also Ctrl-] F8 or Ctrl-] *), Ctrl-F10 restart.\n"
            "\n"
            "Exit status: 0 when you quit, 1 when the start is refused (the reason is\n"
            "printed), 2 for bad options, 128 + N when signal N ended it.\n";
    return text;
}

} // namespace nelmo::app
