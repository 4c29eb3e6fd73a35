// What both platforms' file services share: the DOS 1 name parse and the name an FCB gives.
#include "platform/platform.hpp"

#include <algorithm>
#include <cctype>

namespace nelmo::platform {

namespace {

constexpr std::string_view leading_separators = ":.;,=+ \t";
constexpr std::string_view terminators = ".\"/\\[]:|<>+=;, \t";

// The cast matters: std::toupper is undefined for negative values, which a plain char above 0x7F
// can be.
char upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool ends_field(char c) {
    return static_cast<unsigned char>(c) < 0x20 || terminators.find(c) != std::string_view::npos;
}

// Reads one field of up to field.size() characters into `field` (blank-filled, '*' filling the
// rest with '?'); characters beyond the field are skipped. An empty field keeps `field`.
template <std::size_t N>
void read_field(std::string_view& text, std::array<char, N>& field, bool& wildcards) {
    // Parsed into a copy, so that an empty field can leave the caller's characters untouched.
    std::array<char, N> parsed;
    parsed.fill(' ');
    std::size_t length = 0;
    std::size_t read = 0;
    for (; read < text.size() && !ends_field(text[read]); ++read) {
        const char c = upper(text[read]);
        if (c == '*') {
            std::fill(parsed.begin() + static_cast<std::ptrdiff_t>(length), parsed.end(), '?');
            length = N;
        } else if (length < N) {
            parsed[length++] = c;
        }
        if (c == '*' || c == '?') wildcards = true;
    }
    text.remove_prefix(read);
    // read counts the characters consumed, not those stored.
    if (read > 0) field = parsed;
}

// Drops every blank, inner ones as well as the padding.
std::string trimmed(std::span<const char> field) {
    std::string text;
    for (const char c : field) {
        if (c != ' ') text += upper(c);
    }
    return text;
}

} // namespace

std::uint8_t Files::parse_file_name(std::string_view text, FileControlBlock& fcb) {
    const auto start = text.find_first_not_of(leading_separators);
    // Text made only of separators becomes empty, which leaves the FCB as it was and returns 0.
    text.remove_prefix(start == std::string_view::npos ? text.size() : start);
    std::uint8_t result = 0;
    if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
        // A is 1 and C is 3, because 0 stands for the default drive.
        const auto drive = static_cast<std::uint8_t>(upper(text[0]) - 'A' + 1);
        // Tests whether there is an answer, not its size: a full drive with 0 bytes free still
        // counts as present.
        if (free_space(drive)) {
            fcb.drive = drive;
        } else {
            // The FCB keeps its old drive, yet the name and extension are still parsed.
            result = parse_bad_drive;
        }
        text.remove_prefix(2);
    }
    bool wildcards = false;
    read_field(text, fcb.name, wildcards);
    if (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
        read_field(text, fcb.extension, wildcards);
    }
    // A bad drive takes precedence over wildcards, so a caller that gets parse_bad_drive learns
    // nothing about them.
    if (result == 0 && wildcards) result = parse_wildcards;
    return result;
}

// The fields "NOTES   " and "TXT" give "NOTES.TXT".
std::string fcb_file_name(const FileControlBlock& fcb) {
    std::string name = trimmed(fcb.name);
    const std::string extension = trimmed(fcb.extension);
    if (!extension.empty()) name += "." + extension;
    return name;
}

} // namespace nelmo::platform
