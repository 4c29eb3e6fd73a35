// The dispatch tables, written as rows of byte ranges in the order of their definition and
// expanded at compile time into the dense arrays the loop and the reader index; the builder
// proves that the rows of each table cover every byte exactly once.
#include "core/table_builder.hpp"
#include "core/terminal.hpp"
#include "emulation/cursor.hpp"
#include "emulation/dispatch.hpp"
#include "emulation/display.hpp"
#include "emulation/host_strings.hpp"
#include "emulation/modes.hpp"
#include "emulation/parser.hpp"
#include "emulation/printer.hpp"
#include "emulation/reports.hpp"
#include "emulation/tabs.hpp"
#include "emulation/vt52.hpp"
#include "serial/flow_control.hpp"

#include <cstddef>

namespace nelmo::emulation {

void ignored(core::Terminal&, std::uint8_t) {}

namespace {

// SUB ends a capture the host asked for; the capture is the file commands' own.
void host_sub(core::Terminal& t, std::uint8_t code) {
    t.hooks.on_host_sub(t, code);
}

constexpr Resume top = Resume::top;
constexpr Resume keys = Resume::keyboard_step;

struct GroundRow {
    std::uint8_t first;
    std::uint8_t last;
    GroundEntry entry;
    constexpr GroundRow(std::uint8_t first_byte, std::uint8_t last_byte, Handler handler,
                        Resume resume)
        : first(first_byte), last(last_byte), entry{handler, resume} {}
};

using FinalRow = core::KeyRangeRow<Handler>;

constexpr GroundRow ground_rows[] = {
    {0x00, 0x03, ignored,              top }, // NUL SOH STX ETX
    {0x04, 0x04, serial::on_host_eot,  top }, // EOT
    {0x05, 0x05, send_answerback,      top }, // ENQ
    {0x06, 0x06, ignored,              top }, // ACK
    {0x07, 0x08, display_received,     keys}, // BEL BS
    {0x09, 0x09, horizontal_tab,       top }, // HT
    {0x0A, 0x0A, display_received,     keys}, // LF
    {0x0B, 0x0C, display_as_line_feed, keys}, // VT FF
    {0x0D, 0x0D, display_received,     keys}, // CR
    {0x0E, 0x0E, invoke_g1,            top }, // SO
    {0x0F, 0x0F, invoke_g0,            top }, // SI
    {0x10, 0x10, ignored,              top }, // DLE
    {0x11, 0x11, serial::on_host_xon,  top }, // DC1 (XON)
    {0x12, 0x12, ignored,              top }, // DC2
    {0x13, 0x13, serial::on_host_xoff, top }, // DC3 (XOFF)
    {0x14, 0x19, ignored,              top }, // DC4 NAK SYN ETB CAN EM
    {0x1A, 0x1A, host_sub,             top }, // SUB
    {0x1B, 0x1B, parse_escape,         top }, // ESC
    {0x1C, 0x1F, ignored,              top }, // FS GS RS US
    {0x20, 0x7E, display_received,     keys}, // printable
    {0x7F, 0x7F, display_received,     keys}, // DEL
};

constexpr FinalRow ansi_esc_rows[] = {
    {'0', '0',  designate_special_graphics}, // SCS special graphics
    {'1', '6',  ignored                   },
    {'7', '7',  save_cursor               }, // DECSC
    {'8', '8',  restore_cursor            }, // DECRC
    {'9', '<',  ignored                   },
    {'=', '=',  keypad_application_mode   }, // DECKPAM
    {'>', '>',  keypad_numeric_mode       }, // DECKPNM
    {'?', '@',  ignored                   },
    {'A', 'A',  designate_uk              }, // SCS UK
    {'B', 'B',  designate_ascii           }, // SCS ASCII
    {'C', 'C',  ignored                   },
    {'D', 'D',  index                     }, // IND
    {'E', 'E',  next_line                 }, // NEL
    {'F', 'G',  ignored                   },
    {'H', 'H',  set_tab_stop              }, // HTS
    {'I', 'L',  ignored                   },
    {'M', 'M',  reverse_index             }, // RI
    {'N', 'O',  ignored                   },
    {'P', 'P',  host_string               }, // DCS
    {'Q', 'Y',  ignored                   },
    {'Z', 'Z',  identify                  }, // DECID
    {'[', '\\', ignored                   },
    {']', ']',  host_string               }, // OSC
    {'^', '_',  host_string               }, // PM APC
    {'`', 'b',  ignored                   },
    {'c', 'c',  reset_to_initial_state    }, // RIS
    {'d', 0x7F, ignored                   },
};

constexpr FinalRow vt52_esc_rows[] = {
    {'0', ';',  ignored                                    },
    {'<', '<',  enter_ansi_mode                            },
    {'=', '=',  enter_alternate_keypad                     },
    {'>', '>',  exit_alternate_keypad                      },
    {'?', '@',  ignored                                    },
    {'A', 'A',  cursor_up                                  },
    {'B', 'B',  cursor_down                                },
    {'C', 'C',  cursor_forward                             },
    {'D', 'D',  cursor_backward                            },
    {'E', 'E',  ignored                                    },
    {'F', 'F',  enter_graphics_mode                        },
    {'G', 'G',  exit_graphics_mode                         },
    {'H', 'H',  cursor_position                            }, // cursor home
    {'I', 'I',  reverse_index                              }, // reverse line feed
    {'J', 'J',  erase_in_display                           }, // to end of screen
    {'K', 'K',  erase_in_line                              }, // to end of line
    {'L', 'U',  ignored                                    },
    {'V', 'V',  core::ignoring_code<print_cursor_line>     },
    {'W', 'W',  core::ignoring_code<printer_controller_on> },
    {'X', 'X',  core::ignoring_code<printer_controller_off>},
    {'Y', 'Y',  direct_cursor_address                      },
    {'Z', 'Z',  identify                                   },
    {'[', '\\', ignored                                    },
    {']', ']',  core::ignoring_code<print_screen>          },
    {'^', '^',  core::ignoring_code<auto_print_on>         },
    {'_', '_',  core::ignoring_code<auto_print_off>        },
    {'`', 0x7F, ignored                                    },
};

constexpr FinalRow csi_rows[] = {
    {'@', '@',  insert_characters       }, // ICH
    {'A', 'A',  cursor_up               }, // CUU
    {'B', 'B',  cursor_down             }, // CUD
    {'C', 'C',  cursor_forward          }, // CUF
    {'D', 'D',  cursor_backward         }, // CUB
    {'E', 'G',  ignored                 },
    {'H', 'H',  cursor_position         }, // CUP
    {'I', 'I',  ignored                 },
    {'J', 'J',  erase_in_display        }, // ED
    {'K', 'K',  erase_in_line           }, // EL
    {'L', 'L',  insert_lines            }, // IL
    {'M', 'M',  delete_lines            }, // DL
    {'N', 'O',  ignored                 },
    {'P', 'P',  delete_characters       }, // DCH
    {'Q', 'b',  ignored                 },
    {'c', 'c',  identify                }, // DA
    {'d', 'e',  ignored                 },
    {'f', 'f',  cursor_position         }, // HVP
    {'g', 'g',  tab_clear               }, // TBC
    {'h', 'h',  set_mode                }, // SM
    {'i', 'i',  media_copy              }, // MC
    {'j', 'k',  ignored                 },
    {'l', 'l',  reset_mode              }, // RM
    {'m', 'm',  select_graphic_rendition}, // SGR
    {'n', 'n',  device_status_report    }, // DSR
    {'o', 'p',  ignored                 },
    {'q', 'q',  load_leds               }, // DECLL
    {'r', 'r',  set_scrolling_region    }, // DECSTBM
    {'s', 0x7F, ignored                 },
};

} // namespace

constexpr std::array<GroundEntry, 128> ground_table = core::build_full_table<128>(ground_rows);
constexpr std::array<Handler, 80> ansi_esc_final_table =
    core::build_full_table<80>(ansi_esc_rows, 0x30);
constexpr std::array<Handler, 80> vt52_esc_final_table =
    core::build_full_table<80>(vt52_esc_rows, 0x30);
constexpr std::array<Handler, 64> csi_final_table = core::build_full_table<64>(csi_rows, 0x40);

} // namespace nelmo::emulation
