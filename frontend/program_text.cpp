#include "frontend/program_text.hpp"
#include "platform/control_codes.hpp"

#include <algorithm>

namespace nelmo::frontend {

namespace {

using control::escape;

} // namespace

void ProgramText::clear() {
    for (auto& line : lines_)
        line.clear();
    column_ = 0;
    in_escape_ = false;
}

void ProgramText::new_line() {
    std::rotate(lines_.begin(), lines_.begin() + 1, lines_.end());
    lines_.back().clear();
    column_ = 0;
}

void ProgramText::put(char c) {
    std::string& line = lines_.back();
    if (column_ >= line_width) return;
    if (column_ < line.size()) {
        line[column_] = c;
    } else {
        line.resize(column_, ' ');
        line += c;
    }
    ++column_;
}

// An escape sequence ends at its first letter (CSI and the like) or at once for ESC and one
// byte; the cases lrzsz could write are few, and none of them is shown.
void ProgramText::feed(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        if (in_escape_) {
            if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) in_escape_ = false;
            continue;
        }
        switch (byte) {
        case '\r': column_ = 0; break;
        case '\n': new_line(); break;
        case '\b':
            if (column_ > 0) --column_;
            break;
        case '\t': put(' '); break;
        case escape: in_escape_ = true; break;
        default:
            if (byte >= 0x20 && byte < 0x7F)
                put(static_cast<char>(byte));
            else if (byte >= 0x80)
                put('?');
        }
    }
}

std::string_view ProgramText::line(std::size_t n) const {
    return n < lines_.size() ? std::string_view(lines_[n]) : std::string_view();
}

std::string_view ProgramText::last_words() const {
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
        const auto end = line->find_last_not_of(' ');
        if (end != std::string::npos) return std::string_view(*line).substr(0, end + 1);
    }
    return {};
}

} // namespace nelmo::frontend
