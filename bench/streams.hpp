// The host streams every benchmark uses, deterministic for a given size: plain text, a
// scrolling listing, the mix of a full-screen application, and the text of a host of today.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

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

// The text of a host of today, as UTF-8 and, character for character, in plain ASCII (each
// character beyond ASCII as the one byte that stands for it): pages of 23 lines from home,
// box drawing around lines of accented words, typography and colour SGR.
struct TodaysText {
    std::string utf8;
    std::string ascii;
};

inline TodaysText todays_text(std::size_t size) {
    static constexpr const char* words[][2] = {
        {"caf\303\251",                    "cafe"      },
        {"na\303\257ve",                   "naive"     },
        {"\303\274ber",                    "uber"      },
        {"se\303\261or",                   "senor"     },
        {"\342\200\223",                   "-"         },
        {"\342\200\234quoted\342\200\235", "\"quoted\""},
        {"\316\261\316\262\316\263",       "abg"       },
        {"\342\200\246",                   "."         },
        {"r\303\251sum\303\251",           "resume"    },
    };
    TodaysText t;
    const auto both = [&t](std::string_view text) {
        t.utf8 += text;
        t.ascii += text;
    };
    const auto write = [&t](const char* utf8, const char* ascii) {
        t.utf8 += utf8;
        t.ascii += ascii;
    };
    for (int n = 0; t.utf8.size() < size; ++n) {
        if (n % 23 == 0) both("\033[H");
        if (n % 4 == 0) {
            write("\342\224\214", "+");
            for (int i = 0; i < 78; ++i)
                write("\342\224\200", "-");
            write("\342\224\220", "+");
        } else {
            write("\342\224\202", "|");
            int column = 1;
            for (int w = n; column < 66; ++w) {
                const auto& word = words[static_cast<std::size_t>(w) % std::size(words)];
                both(w % 3 == 0 ? "\033[1;3" + std::to_string(1 + w % 7) + "m" : "\033[0m");
                write(word[0], word[1]);
                both(" ");
                column += static_cast<int>(std::string_view(word[1]).size()) + 1;
            }
            both("\033[0m");
            for (; column < 79; ++column)
                both(" ");
            write("\342\224\202", "|");
        }
        both("\r\n");
    }
    return t;
}

} // namespace nelmo::bench
