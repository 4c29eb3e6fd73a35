// The description for a host of today, terminfo/nelmo.ti's nelmo-color, proved against the
// terminal: each key it names is what that key sends once the entry's smkx has run, and setaf
// and setab give the colours they name.
#include "platform/scan_codes.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace nelmo::keyboard {
namespace {

namespace scan = platform::scan;
using platform::Key;
using platform::key_alt;
using platform::key_ctrl;
using platform::key_shift;
using testing::TestTerminal;

using Capabilities = std::map<std::string, std::string>;

// \E, ^X and \\ as the bytes they stand for.
std::string unescape(std::string_view value) {
    // Goes through the value once, taking an escape and the character after it together: \E[A
    // gives the three bytes ESC, [ and A.
    std::string bytes;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            bytes += next == 'E' || next == 'e' ? '\033' : next;
        } else if (c == '^' && i + 1 < value.size()) {
            const char next = value[++i];
            // Keeping the low five bits gives the control code: H is 0x48, so ^H is 0x08. ^? has a
            // case of its own because the mask would make 0x1F of it, not DEL.
            bytes += next == '?' ? '\177' : static_cast<char>(next & 0x1F);
        } else {
            bytes += c;
        }
    }
    return bytes;
}

// The string capabilities an entry of the source writes itself (a cancelled one as absent),
// over `inherited`.
Capabilities entry(const std::string& source, std::string_view name, Capabilities inherited) {
    // `inherited` is a copy that the entry's own fields overwrite or erase, so a capability it
    // does not mention keeps its inherited value. When no entry has the name, the copy comes back
    // unchanged.
    std::istringstream lines(source);
    std::string line;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (!inside) {
            // The | after the name keeps "nelmo" from matching the line that starts
            // "nelmo-color|". The heading line holds names only, so its fields are not read.
            inside = line.starts_with(std::string(name) + "|");
            continue;
        }
        // The body is the run of lines that start with a tab. The first line without one ends it,
        // so the fields of the next entry can't get in.
        if (!line.starts_with("\t")) break;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ',')) {
            const auto start = field.find_first_not_of(" \t");
            // What follows the last comma of a line may be only blanks and names nothing.
            if (start == std::string::npos) continue;
            field = field.substr(start);
            // A field such as kf1@ takes away what was inherited under kf1.
            if (field.ends_with("@")) inherited.erase(field.substr(0, field.size() - 1));
            // Fields without an equals sign, such as flags and numbers, are not string
            // capabilities and are passed over. Only the first sign divides name from value, so a
            // value may hold another.
            const auto equals = field.find('=');
            if (equals != std::string::npos) {
                inherited[field.substr(0, equals)] = unescape(field.substr(equals + 1));
            }
        }
    }
    return inherited;
}

// Reads the source text itself, so no compiled or installed description has a say. The plain
// "nelmo" entry is built from nothing and nelmo-color is laid over it. A file that can't be read
// gives an empty map, which the check for smkx in the first test reports.
Capabilities todays_entry() {
    std::ifstream file(NELMO_SOURCE_DIR "/terminfo/nelmo.ti");
    std::stringstream text;
    text << file.rdbuf();
    return entry(text.str(), "nelmo-color", entry(text.str(), "nelmo", {}));
}

// A terminfo name and the key press it describes: character code, scan code and, where given, the
// modifiers held.
struct KeyCapability {
    const char* name;
    Key key;
};

// Some shifted keys have a scan code of their own and others are the plain code with a modifier:
// kf22 is shift_f10, but kf23 is f11 with key_shift. In the same way Ctrl-Left has its own code
// and Ctrl-Up does not. A string capability for a key that is added to the description needs a row
// here, or NamesNoKeyTheTerminalDoesNotSend fails.
const KeyCapability key_capabilities[] = {
    {"kbs",   {0x08, 0}                      },
    {"kcbt",  {0, scan::shift_tab}           },
    {"kcuu1", {0, scan::up}                  },
    {"kcud1", {0, scan::down}                },
    {"kcuf1", {0, scan::right}               },
    {"kcub1", {0, scan::left}                },
    {"khome", {0, scan::home}                },
    {"kend",  {0, scan::end}                 },
    {"kpp",   {0, scan::page_up}             },
    {"knp",   {0, scan::page_down}           },
    {"kich1", {0, scan::insert}              },
    {"kdch1", {0, scan::del}                 },
    {"kf1",   {0, scan::f1}                  },
    {"kf2",   {0, scan::f2}                  },
    {"kf3",   {0, scan::f3}                  },
    {"kf4",   {0, scan::f4}                  },
    {"kf5",   {0, scan::f5}                  },
    {"kf6",   {0, scan::f6}                  },
    {"kf7",   {0, scan::f7}                  },
    {"kf8",   {0, scan::f8}                  },
    {"kf9",   {0, scan::f9}                  },
    {"kf10",  {0, scan::f10}                 },
    {"kf11",  {0, scan::f11}                 },
    {"kf12",  {0, scan::f12}                 },
    {"kf13",  {0, scan::shift_f1}            },
    {"kf14",  {0, scan::shift_f2}            },
    {"kf15",  {0, scan::shift_f3}            },
    {"kf16",  {0, scan::shift_f4}            },
    {"kf17",  {0, scan::shift_f5}            },
    {"kf18",  {0, scan::shift_f6}            },
    {"kf19",  {0, scan::shift_f7}            },
    {"kf20",  {0, scan::shift_f8}            },
    {"kf21",  {0, scan::shift_f9}            },
    {"kf22",  {0, scan::shift_f10}           },
    {"kf23",  {0, scan::f11, key_shift}      },
    {"kf24",  {0, scan::f12, key_shift}      },
    {"kDC",   {0, scan::del, key_shift}      },
    {"kEND",  {0, scan::end, key_shift}      },
    {"kHOM",  {0, scan::home, key_shift}     },
    {"kIC",   {0, scan::insert, key_shift}   },
    {"kLFT",  {0, scan::left, key_shift}     },
    {"kNXT",  {0, scan::page_down, key_shift}},
    {"kPRV",  {0, scan::page_up, key_shift}  },
    {"kRIT",  {0, scan::right, key_shift}    },
    {"kind",  {0, scan::down, key_shift}     },
    {"kri",   {0, scan::up, key_shift}       },
    {"kDN5",  {0, scan::down, key_ctrl}      },
    {"kLFT5", {0, scan::ctrl_left}           },
    {"kRIT5", {0, scan::ctrl_right}          },
    {"kUP5",  {0, scan::up, key_ctrl}        },
    {"kHOM5", {0, scan::ctrl_home}           },
    {"kEND5", {0, scan::ctrl_end}            },
    {"kNXT5", {0, scan::ctrl_page_down}      },
    {"kPRV5", {0, scan::ctrl_page_up}        },
    {"kDC5",  {0, scan::del, key_ctrl}       },
    {"kDN3",  {0, scan::down, key_alt}       },
    {"kLFT3", {0, scan::left, key_alt}       },
    {"kRIT3", {0, scan::right, key_alt}      },
    {"kUP3",  {0, scan::up, key_alt}         },
};

TEST(TodaysDescription, EveryKeyItNamesIsWhatTheKeySends) {
    const Capabilities caps = todays_entry();
    ASSERT_TRUE(caps.contains("smkx")) << "terminfo/nelmo.ti has no nelmo-color entry";
    for (const auto& k : key_capabilities) {
        ASSERT_TRUE(caps.contains(k.name)) << k.name;
        // A new terminal for each key, so neither the modes nor the bytes sent for the key before
        // can affect this one. smkx goes in as host output before the key is pressed, since an
        // application would have sent it by then and it may change what the key sends.
        TestTerminal term;
        term.t.host = core::todays_host;
        term.receive(caps.at("smkx"));
        term.platform.keys.keys.push_back(k.key);
        term.run();
        // Compares the whole of what was sent, so a stray byte before or after the sequence fails
        // as well.
        EXPECT_EQ(term.sent(), caps.at(k.name)) << k.name;
    }
}

// The other direction: the test above goes from the table to the description, this one from the
// description to the table. It looks at names only, and goes on after a failure so that each
// unlisted name is reported.
TEST(TodaysDescription, NamesNoKeyTheTerminalDoesNotSend) {
    const Capabilities caps = todays_entry();
    for (const auto& [name, value] : caps) {
        // Key capabilities begin with k. km does too but names no key.
        if (!name.starts_with("k") || name == "km") continue;
        bool listed = false;
        for (const auto& k : key_capabilities) {
            if (name == k.name) listed = true;
        }
        EXPECT_TRUE(listed) << name << " names a key the terminal does not send";
    }
}

TEST(TodaysDescription, ItsColoursAreThePcsColours) {
    const Capabilities caps = todays_entry();
    // The loop below writes its colour sequences by hand, so the two strings are first checked to
    // be of that same form.
    ASSERT_EQ(caps.at("setaf"), "\033[3%p1%dm");
    ASSERT_EQ(caps.at("setab"), "\033[4%p1%dm");
    // Indexed by the terminal's colour number. The PC has the bits for red and blue the other way
    // round, so 1 becomes 4, 4 becomes 1, 3 becomes 6 and 6 becomes 3.
    const std::uint8_t pc_colour[] = {0, 4, 2, 6, 1, 5, 3, 7}; // black, red, green, yellow, ...
    for (int colour = 0; colour < 8; ++colour) {
        TestTerminal term;
        term.t.host = core::todays_host;
        const std::string n = std::to_string(colour);
        // Colour 1 goes with background 6: the PC's 4 and 3, so x has the attribute 0x34. Taking 7
        // minus the colour keeps the two different in each round. The y comes after the
        // description's own op and must be back at 0x07.
        term.receive("\033[3" + n + "m\033[4" + std::to_string(7 - colour) + "mx" + caps.at("op") +
                     "y");
        EXPECT_EQ(term.cell(0, 0).attribute, pc_colour[7 - colour] << 4 | pc_colour[colour]) << n;
        EXPECT_EQ(term.cell(0, 1).attribute, 0x07) << "op";
    }
}

} // namespace
} // namespace nelmo::keyboard
