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

// A shell session: a colour prompt, a command typed and echoed, and its output, listings with
// coloured names and a status report, scrolling the whole screen as a terminal user sees it.
inline std::string shell_session(std::size_t size) {
    static constexpr const char* commands[] = {"ls -l", "git status", "make", "grep -rn main src"};
    static constexpr const char* colours[] = {"01;34", "01;32", "0", "01;36", "00;31"};
    std::string s;
    for (int n = 0; s.size() < size; ++n) {
        s += "\033[01;32muser@host\033[00m:\033[01;34m~/src/project\033[00m$ ";
        s += commands[n % 4];
        s += "\r\n";
        for (int line = 0; line < 4 + n % 13; ++line) {
            const int k = n + line;
            switch (n % 4) {
            case 0:
                s += "-rw-r--r-- 1 user user " + std::to_string(100 + k * 37 % 90000) +
                     " Jan  2 07:" + std::to_string(10 + k % 50) + " \033[" + colours[k % 5] + "m" +
                     text_line(k, 6 + k % 14) + "\033[0m\r\n";
                break;
            case 1:
                s += "\t\033[31mmodified:   " + text_line(k, 12 + k % 30) + ".cpp\033[m\r\n";
                break;
            case 2:
                s += "[" + std::to_string(10 + line * 7 % 90) + "%] \033[32mBuilding CXX object " +
                     text_line(k, 20 + k % 30) + ".o\033[0m\r\n";
                break;
            default:
                s += "\033[35m\033[K" + text_line(k, 10) + "\033[m\033[K:\033[32m\033[K" +
                     std::to_string(k % 400) + "\033[m\033[K:" + text_line(k + 3, 30 + k % 30) +
                     "\r\n";
                break;
            }
        }
    }
    return s;
}

// An editor paging and scrolling through a file: the region scrolls a line at a time at its
// bottom or top, each new line drawn with line number and syntax colours, the status line
// redrawn and the cursor put back; every so often a whole page is redrawn.
inline std::string editor_scrolling(std::size_t size) {
    std::string s = "\033[1;23r";
    const auto draw_line = [&s](int row, int n) {
        s += cup(row, 1);
        s += "\033[33m" + std::to_string(1000 + n).substr(1) + " \033[m";
        s += n % 5 == 0 ? "\033[34m// " + text_line(n, 30 + n % 30) + "\033[m"
                        : "    \033[32mint\033[m " + text_line(n, 8) + " = \033[31m" +
                              std::to_string(n % 97) + "\033[m; " + text_line(n + 1, n % 25);
        s += "\033[K";
    };
    for (int n = 0; s.size() < size; ++n) {
        if (n % 40 == 0) {
            for (int row = 1; row <= 23; ++row)
                draw_line(row, n + row);
        } else if (n % 7 == 3) {
            s += cup(1, 1) + "\033M";
            draw_line(1, n);
        } else {
            s += cup(23, 1) + "\n";
            draw_line(23, n + 23);
        }
        s += cup(24, 1) + "\033[7m\"" + text_line(n % 3, 12) + ".c\" " + std::to_string(n + 23) +
             "L\033[m\033[K" + cup(24, 60) + std::to_string(n + 12) + ",5" + cup(12, 6);
    }
    return s;
}

// A full-screen monitor refreshing every few seconds: a summary at the top, a reverse-video
// header and a table of processes, each line rewritten in place and erased to its end.
inline std::string process_monitor(std::size_t size) {
    std::string s;
    for (int n = 0; s.size() < size; ++n) {
        s += "\033[H";
        s += "top - 07:" + std::to_string(10 + n % 50) + ":0" + std::to_string(n % 10) +
             " up 3 days,  2 users,  load average: 0." + std::to_string(10 + n % 80) +
             ", 0.42, 0.37\033[K\r\n";
        s += "Tasks: \033[1m" + std::to_string(200 + n % 17) + "\033[m total,   \033[1m" +
             std::to_string(1 + n % 3) + "\033[m running\033[K\r\n";
        s += "%Cpu(s):\033[1m  " + std::to_string(n % 9) +
             ".3 \033[mus,\033[1m  1.0 \033[msy,"
             "\033[1m 97.1 \033[mid\033[K\r\n";
        s += "MiB Mem :\033[1m  15928.4 \033[mtotal,\033[1m   " + std::to_string(4000 + n % 900) +
             ".1 \033[mfree\033[K\r\n\033[K\r\n";
        s += "\033[7m    PID USER      PR  NI    VIRT    RES  %CPU  %MEM     TIME+ COMMAND      "
             "      \033[m\r\n";
        for (int row = 0; row < 17; ++row) {
            const int k = n * 3 + row;
            if (row < 2) s += "\033[1m";
            s += "  " + std::to_string(1000 + k * 7 % 9000) + " user      20   0  " +
                 std::to_string(100000 + k * 331 % 800000) + "  " +
                 std::to_string(10000 + k * 17 % 90000) + "  " + std::to_string(k % 30) +
                 ".0   0." + std::to_string(k % 10) + "   0:0" + std::to_string(k % 10) + ".42 " +
                 text_line(k, 8 + k % 8);
            if (row < 2) s += "\033[m";
            s += "\033[K\r\n";
        }
        s += "\033[J";
    }
    return s;
}

} // namespace nelmo::bench
