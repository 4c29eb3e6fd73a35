// The four KeyStringTables, written as rows of scan code and entry in the order of their
// definition and expanded at compile time into the 133-entry arrays the main loop indexes. Every
// key a table does not list beeps; the builder proves no key is listed twice.
#include "keyboard/key_tables.hpp"

#include "core/table_builder.hpp"
#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "platform/scan_codes.hpp"
#include "serial/serial_port.hpp"

#include <array>
#include <cstddef>
#include <span>

namespace nelmo::keyboard {

namespace {

using Byte = std::uint8_t;

using namespace platform::scan;

constexpr KeyEntry local{KeyAction::local_command, nullptr};
constexpr KeyEntry beep{KeyAction::beep, nullptr};

struct KeyRow {
    Byte key;
    KeyEntry entry;
    constexpr KeyRow(Byte scan, KeyEntry e) : key(scan), entry(e) {}
    constexpr KeyRow(Byte scan, const char* string)
        : key(scan), entry{KeyAction::send_string, string} {}
};

// Local commands in every table.
constexpr KeyRow shared_local_rows[] = {
    {ctrl_2,    local},
    {shift_tab, local},
    {alt_e,     local},
    {alt_r,     local},
    {alt_t,     local},
    {alt_g,     local},
    {alt_x,     local},
    {alt_n,     local},
    {alt_m,     local},
    {ctrl_f1,   local},
    {ctrl_f2,   local},
    {ctrl_f3,   local},
    {ctrl_f4,   local},
    {ctrl_f5,   local},
    {ctrl_f6,   local},
    {ctrl_f7,   local},
    {ctrl_f8,   local},
    {ctrl_f9,   local},
    {ctrl_f10,  local},
};

constexpr KeyRow ansi_numeric_rows[] = {
    {f1,    "\033OP"}, // PF1
    {f2,    "\033OQ"}, // PF2
    {f3,    "\033OR"}, // PF3
    {f4,    "\033OS"}, // PF4
    {up,    "\033[A"},
    {down,  "\033[B"},
    {right, "\033[C"},
    {left,  "\033[D"},
    {alt_o, local   },
    {alt_p, local   },
    {alt_s, local   },
    {alt_d, local   },
    {alt_b, local   },
    {alt_4, local   },
    {alt_1, local   },
    {alt_2, local   },
    {alt_3, local   },
    {alt_5, local   },
    {alt_8, local   },
    {alt_9, local   },
    {alt_0, local   },
};

constexpr KeyRow vt52_numeric_rows[] = {
    {f1,    "\033P"}, // PF1
    {f2,    "\033Q"}, // PF2
    {f3,    "\033R"}, // PF3
    {f4,    "\033S"}, // PF4
    {up,    "\033A"},
    {down,  "\033B"},
    {right, "\033C"},
    {left,  "\033D"},
    {alt_s, local  },
    {alt_d, local  },
    {alt_b, local  },
    {alt_4, local  },
};

constexpr KeyRow ansi_application_rows[] = {
    {f1,             "\033OP"            }, // PF1
    {f2,             "\033OQ"            }, // PF2
    {shift_f1,       "\033OR"            }, // PF3
    {shift_f2,       "\033OS"            }, // PF4
    {f3,             "\033Ow"            }, // 7
    {f4,             "\033Ox"            }, // 8
    {shift_f3,       "\033Oy"            }, // 9
    {shift_f4,       "\033Om"            }, // minus
    {f5,             "\033Ot"            }, // 4
    {f6,             "\033Ou"            }, // 5
    {shift_f5,       "\033Ov"            }, // 6
    {shift_f6,       "\033Ol"            }, // comma
    {f7,             "\033Oq"            }, // 1
    {f8,             "\033Or"            }, // 2
    {shift_f7,       "\033Os"            }, // 3
    {shift_f8,       "\033OM"            }, // Enter
    {f9,             "\033Op"            }, // 0
    {f10,            "\033Op"            }, // 0
    {shift_f9,       "\033On"            }, // period
    {shift_f10,      "\033OM"            }, // Enter
    {home,           "\033OP\033Ou"      }, // PF1, 5
    {end,            "\033OP\033Ot"      }, // PF1, 4
    {page_up,        "\033Ou\033Ox"      }, // 5, 8
    {page_down,      "\033Ot\033Ox"      }, // 4, 8
    {insert,         "\033OP\033Op"      }, // PF1, 0
    {del,            "\033Ol"            }, // comma
    {ctrl_left,      "\033Ou\033Or"      }, // 5, 2
    {ctrl_right,     "\033Ot\033Or"      }, // 4, 2
    {ctrl_end,       "\033Ot\033OP\033Or"}, // 4, PF1, 2
    {ctrl_page_up,   "\033Ou\033Ow"      }, // 5, 7
    {ctrl_page_down, "\033Ot\033Ow"      }, // 4, 7
    {ctrl_home,      "\033Ou\n"          }, // 5, LF
    {up,             local               },
    {down,           local               },
    {right,          local               },
    {left,           local               },
    {alt_o,          local               },
    {alt_p,          local               },
};

constexpr KeyRow vt52_application_rows[] = {
    {f1,             "\033P"            }, // PF1
    {f2,             "\033Q"            }, // PF2
    {shift_f1,       "\033R"            }, // PF3
    {shift_f2,       "\033S"            }, // PF4
    {f3,             "\033?w"           }, // 7
    {f4,             "\033?x"           }, // 8
    {shift_f3,       "\033?y"           }, // 9
    {shift_f4,       "\033?m"           }, // minus
    {f5,             "\033?t"           }, // 4
    {f6,             "\033?u"           }, // 5
    {shift_f5,       "\033?v"           }, // 6
    {shift_f6,       "\033?l"           }, // comma
    {f7,             "\033?q"           }, // 1
    {f8,             "\033?r"           }, // 2
    {shift_f7,       "\033?s"           }, // 3
    {shift_f8,       "\033?M"           }, // Enter
    {f9,             "\033?p"           }, // 0
    {f10,            "\033?p"           }, // 0
    {shift_f9,       "\033?n"           }, // period
    {shift_f10,      "\033?M"           }, // Enter
    {home,           "\033P\033?u"      }, // PF1, 5
    {end,            "\033P\033?t"      }, // PF1, 4
    {page_up,        "\033?u\033P\033B" }, // 5, PF1, then ESC B
    {page_down,      "\033?t\033P\033B" }, // 4, PF1, then ESC B
    {insert,         "\033P\033?p"      }, // PF1, 0
    {del,            "\033?v"           }, // 6
    {ctrl_left,      "\033?u\033?r"     }, // 5, 2
    {ctrl_right,     "\033?t\033?r"     }, // 4, 2
    {ctrl_end,       "\033?t\033P\033?r"}, // 4, PF1, 2
    {ctrl_page_up,   "\033?u\033?w"     }, // 5, 7
    {ctrl_page_down, "\033?t\033?w"     }, // 4, 7
    {ctrl_home,      "\033?u\n"         }, // 5, LF
    {up,             local              },
    {down,           local              },
    {right,          local              },
    {left,           local              },
};

// Every table holds the shared local commands and its own rows; no key in both.
constexpr KeyStringTable expand(std::span<const KeyRow> own) {
    return core::build_table<key_table_size, KeyRow>({shared_local_rows, own}, beep);
}

// The final letter of each cursor key's codes.
constexpr Byte cursor_letter(Byte scan) {
    switch (scan) {
    case up: return 'A';
    case down: return 'B';
    case right: return 'C';
    case left: return 'D';
    default: return 0;
    }
}

} // namespace

constinit const KeyStringTable ansi_numeric_keys = expand(ansi_numeric_rows);
constinit const KeyStringTable vt52_numeric_keys = expand(vt52_numeric_rows);
constinit const KeyStringTable ansi_application_keys = expand(ansi_application_rows);
constinit const KeyStringTable vt52_application_keys = expand(vt52_application_rows);

KeyEntry look_up_key(const KeyStringTable& table, std::uint8_t scan) {
    if (scan >= key_table_size) return KeyEntry{};
    return table[scan];
}

bool is_application_table(const KeyStringTable* table) {
    return table == &ansi_application_keys || table == &vt52_application_keys;
}

// VT52 mode sends ESC letter; ANSI mode ESC O letter with cursor key mode set, else ESC [ letter.
void send_cursor_key(core::Terminal& t, std::uint8_t scan) {
    const Byte letter = cursor_letter(scan);
    if (letter == 0 || t.emulator.kbd_locked == 1) {
        core::beep(t);
        return;
    }
    serial::send_to_host(t, 0x1B);
    if (t.settings.ansi_mode != 0)
        serial::send_to_host(t, t.emulator.cursor_key_mode == 1 ? 'O' : '[');
    serial::send_to_host(t, letter);
}

} // namespace nelmo::keyboard
