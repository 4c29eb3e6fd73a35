// The host streams every benchmark uses, deterministic for a given size: plain text, a
// scrolling listing and the mix of a full-screen application.
#pragma once

#include <cstddef>
#include <string>

namespace nelmo::bench {

inline std::string text_line(int n, std::size_t length) {
    std::string line;
    while (line.size() < length) {
        line += static_cast<char>('a' + (n + line.size()) % 26);
        if (line.size() % 7 == 6) line += ' ';
    }
    line.resize(length);
    return line;
}

// Pages of 23 text lines, each page started from home: nothing scrolls.
inline std::string plain_text(std::size_t size) {
    std::string s;
    for (int n = 0; s.size() < size; ++n) {
        if (n % 23 == 0) s += "\033[H";
        s += text_line(n, 78) + "\r\n";
    }
    return s;
}

// Lines of varying length, each one scrolling the whole screen, as a listing does.
inline std::string scrolling_listing(std::size_t size) {
    std::string s;
    for (int n = 0; s.size() < size; ++n)
        s += text_line(n, 20 + n % 60) + "\r\n";
    return s;
}

inline std::string cup(int row, int column) {
    return "\033[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// An editor's traffic: cursor addressing, renditions, erases, character and line editing,
// and scrolling inside a region.
inline std::string application_mix(std::size_t size) {
    std::string s;
    for (int n = 0; s.size() < size; ++n) {
        const int row = 1 + (n * 7) % 22;
        const int column = 1 + (n * 13) % 60;
        s += cup(row, column);
        s += n % 3 == 0 ? "\033[1;7m" : "\033[0m";
        s += text_line(n, 8 + n % 24);
        s += "\033[0m\033[K";
        switch (n % 8) {
        case 0: s += "\033[3;20r" + cup(20, 1) + "\n\n\n" + "\033[r"; break;
        case 1: s += "\033[2@xy"; break;
        case 2: s += "\033[3P"; break;
        case 3: s += cup(5, 1) + "\033[2L"; break;
        case 4: s += cup(5, 1) + "\033[2M"; break;
        case 5: s += "\0337" + cup(24, 1) + "status\0338"; break;
        case 6: s += "\033(0lqqqqk\033(B"; break;
        default: s += n % 64 == 7 ? "\033[2J" : "\033[1J"; break;
        }
    }
    return s;
}

} // namespace nelmo::bench
