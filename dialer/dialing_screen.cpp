// The dialing screen: the ten entries edited in place, dial, hang up, read and store.
// Keys go through two tables built from rows, one for characters and one for extended keys
// by scan code. The image is the source of every byte moved or sent; the screen mirrors it.
// Messages on row 24 blank the row first, so a short message never shows a longer one's tail.
#include "dialer/dialing_screen.hpp"

#include "core/dos_hooks.hpp"
#include "core/durations.hpp"
#include "core/table_builder.hpp"
#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "dialer/dialing_directory.hpp"
#include "platform/control_codes.hpp"
#include "platform/scan_codes.hpp"
#include "screen/local_screen.hpp"
#include "screen/text_screen.hpp"
#include "serial/serial_port.hpp"

#include <string_view>

namespace nelmo::dialer {

namespace {

namespace scan = platform::scan;

// Fills the cells that insert and delete free; dial leaves it out of what it sends, as it does the
// dash.
constexpr std::uint8_t blank = 0x20;
constexpr std::uint8_t dash = 0x2D;
using control::carriage_return;

// Rows 0-10, drawn with the local screens' text rules: CR starts the next row, LF is skipped.
constexpr std::string_view screen_text = "NELMO Dialing Directory\r\n"
                                         "To exit press ESC\r\n"
                                         "Menu:\r\n"
                                         " F1    Dial the Number at the Cursor Line\r\n"
                                         " F3    Read the Dialing Directory from Diskette\r\n"
                                         " F4    Store Dialing Directory onto Diskette\r\n"
                                         " F5    Hang up the Phone\r\n"
                                         "Dialing Directory        v4.x       Use cursor keys.\r\n"
                                         "\r\n"
                                         "   Name             Phone Number(include all access "
                                         "codes and Modem commands)\r\n"
                                         "                    !";

// What a handler tells the loop in run_dialing_directory: wait for another key, or close the
// screen.
enum class Next : std::uint8_t { stay, leave };

// The start-up load sets this to 0 on a monochrome adapter, where the directory shares the
// terminal's page, and to 1 on others.
int page(const core::Terminal& t) {
    return t.dialer.dialing_page;
}
// The handlers take the entry and column being edited from this cursor, so code that moves it to
// draw must put it back.
platform::CursorPosition cursor(const core::Terminal& t) {
    return t.video.get_cursor(page(t));
}
void move_to(core::Terminal& t, int row, int column) {
    t.video.set_cursor(page(t), row, column);
}
void move_to(core::Terminal& t, platform::CursorPosition at) {
    move_to(t, at.row, at.column);
}

// The row is not checked here: it must lie between first_entry_row and last_entry_row, which the
// cursor handlers ensure. With the first entry on row 12, row 14 is entry 2. Writing through the
// reference changes the image in memory, not the file.
std::uint8_t& image_byte(core::Terminal& t, int row, int column) {
    return entry_byte(t.dialer.directory, row - first_entry_row, column);
}

// A byte of the entry on `row`, in the image and on the screen in the text attribute.
void put_byte(core::Terminal& t, int row, int column, std::uint8_t code) {
    image_byte(t, row, column) = code;
    move_to(t, row, column);
    t.video.write_cells(page(t), code, platform::normal_video);
}

// Redraws everything from the image and leaves the cursor wherever the last write put it, so the
// callers place it afterwards.
void draw_screen(core::Terminal& t) {
    t.video.scroll_up(platform::Window{}, 0, platform::normal_video);
    screen::draw_setup_text(t, page(t), 0, 0, screen_text, platform::normal_video);
    for (int row = first_entry_row; row <= last_entry_row; ++row) {
        for (int column = 0; column <= last_edited_column; ++column) {
            move_to(t, row, column);
            // Entry bytes go cell by cell and not through draw_setup_text, whose rules would turn
            // a CR held in an entry into a new row.
            t.video.write_cells(page(t), image_byte(t, row, column), platform::normal_video);
        }
    }
}

// Writes a message on row 24 and puts the cursor back.
void show_message(core::Terminal& t, std::string_view message) {
    const auto at = cursor(t);
    move_to(t, screen_message_row, 0);
    t.video.write_cells(page(t), blank, platform::normal_video, platform::screen_columns);
    screen::draw_setup_text(t, page(t), screen_message_row, 0, message, platform::normal_video);
    move_to(t, at);
}

void send_text(core::Terminal& t, std::string_view text) {
    for (const char c : text)
        serial::send_to_host(t, static_cast<std::uint8_t>(c));
}

// Also the fallback for extended keys without a row. It ignores the code, so handlers that reach a
// limit pass 0; cursor and image stay as they are.
Next refuse(core::Terminal& t, std::uint8_t) {
    core::beep(t);
    return Next::stay;
}

Next leave(core::Terminal&, std::uint8_t) {
    return Next::leave;
}

Next row_up(core::Terminal& t, std::uint8_t) {
    const auto at = cursor(t);
    if (at.row == first_entry_row) return refuse(t, 0);
    move_to(t, at.row - 1, at.column);
    return Next::stay;
}

Next row_down(core::Terminal& t, std::uint8_t) {
    const auto at = cursor(t);
    if (at.row == last_entry_row) return refuse(t, 0);
    move_to(t, at.row + 1, at.column);
    return Next::stay;
}

Next column_left(core::Terminal& t, std::uint8_t) {
    const auto at = cursor(t);
    if (at.column == 0) return refuse(t, 0);
    move_to(t, at.row, at.column - 1);
    return Next::stay;
}

Next column_right(core::Terminal& t, std::uint8_t) {
    const auto at = cursor(t);
    if (at.column == last_edited_column) return refuse(t, 0);
    move_to(t, at.row, at.column + 1);
    return Next::stay;
}

Next first_entry(core::Terminal& t, std::uint8_t) {
    move_to(t, first_entry_row, 0);
    return Next::stay;
}

Next last_entry(core::Terminal& t, std::uint8_t) {
    move_to(t, last_entry_row, 0);
    return Next::stay;
}

// On the last entry the cursor still goes to column 0 before row_down refuses with a beep.
Next next_line(core::Terminal& t, std::uint8_t) {
    move_to(t, cursor(t).row, 0);
    return row_down(t, 0);
}

Next dial_digits(core::Terminal& t, std::uint8_t) {
    move_to(t, cursor(t).row, dial_digits_column);
    return Next::stay;
}

// Last column of the field that holds `column`, so that insert and delete in the name never shift
// the phone number. With a 20-column name and 70 edited columns, column 5 gives 19 and column 20
// gives 69.
int field_end(int column) {
    return column < phone_column ? phone_column - 1 : last_edited_column;
}

Next insert_blank(core::Terminal& t, std::uint8_t) {
    const auto at = cursor(t);
    // Runs from the right so that each byte is copied before it is overwritten. In a field holding
    // ABCD with the cursor on B, D takes C and C takes B, then B is blanked: "A BC", and the D is
    // lost.
    for (int column = field_end(at.column); column > at.column; --column) {
        put_byte(t, at.row, column, image_byte(t, at.row, column - 1));
    }
    put_byte(t, at.row, at.column, blank);
    move_to(t, at);
    return Next::stay;
}

Next delete_character(core::Terminal& t, std::uint8_t) {
    const auto at = cursor(t);
    const int end = field_end(at.column);
    // Runs from the left, the reverse of the insert: ABCD with the cursor on B becomes ACD and a
    // blank. On the field's last column the loop does nothing and that byte is just blanked.
    for (int column = at.column; column < end; ++column) {
        put_byte(t, at.row, column, image_byte(t, at.row, column + 1));
    }
    put_byte(t, at.row, end, blank);
    // The last put_byte left the cursor at the end of the field.
    move_to(t, at);
    return Next::stay;
}

// Any character not in the table goes into the entry, control characters included.
Next type_character(core::Terminal& t, std::uint8_t code) {
    // Replaces the byte under the cursor without shifting the rest, and runs on from the name into
    // the phone number.
    const auto at = cursor(t);
    t.video.write_chars(page(t), code);
    image_byte(t, at.row, at.column) = code;
    // The byte is already stored when the beep sounds; the cursor stays, so the next character
    // replaces it.
    if (at.column == last_edited_column) return refuse(t, 0);
    move_to(t, at.row, at.column + 1);
    return Next::stay;
}

// Sends the phone number without its blanks and dashes, then CR.
Next dial(core::Terminal& t, std::uint8_t) {
    const int row = cursor(t).row;
    // The modem command is part of the entry and is not added here: "ATDT 555-0100" goes out as
    // ATDT5550100. A field of blanks sends the CR alone.
    for (int column = phone_column; column <= last_edited_column; ++column) {
        const std::uint8_t code = image_byte(t, row, column);
        if (code != blank && code != dash) serial::send_to_host(t, code);
    }
    serial::send_to_host(t, carriage_return);
    return Next::leave;
}

Next read_directory(core::Terminal& t, std::uint8_t) {
    const auto at = cursor(t);
    // A successful read replaces edits that were not stored; a cancelled one leaves the image as
    // it was. Either way the screen is drawn again, which also removes a retry prompt.
    read_dialing_directory(t);
    draw_screen(t);
    move_to(t, at);
    return Next::stay;
}

// A store that failed says so in place of the confirmation, with the start-up's words.
Next store_directory(core::Terminal& t, std::uint8_t) {
    // Edits reach the disk only here. After a failure they are still in memory, so the user can
    // press F4 again.
    const auto outcome = store_dialing_directory(t);
    if (outcome == transfer::WriteOutcome::written) {
        show_message(t, stored_message);
        return Next::stay;
    }
    core::beep(t);
    show_message(t, transfer::store_failure_text(outcome, dialing_directory_texts));
    return Next::stay;
}

// The modem's escape sequence, its guard time, and the Hayes hang-up command.
Next hang_up(core::Terminal& t, std::uint8_t) {
    send_text(t, "+++");
    // The modem needs this silence after +++ to go from data to command mode; sent at once, ATH0
    // would pass to the other end as data. The line stays served during the pause.
    core::pause(t, core::hang_up_wait);
    send_text(t, "ATH0\r");
    show_message(t, hung_up_message);
    return Next::stay;
}

using KeyHandler = Next (*)(core::Terminal& t, std::uint8_t code);

using KeyRow = core::KeyRow<KeyHandler>;

// A code listed here can no longer be typed into an entry, because type_character gets just the
// codes without a row.
constexpr KeyRow character_rows[] = {
    {0x1B, leave      }, // ESC
    {0x0A, row_down   }, // LF
    {0x0D, next_line  }, // Return
    {0x09, dial_digits}, // Tab
};

constexpr KeyRow extended_rows[] = {
    {scan::f1,        dial            },
    {scan::f3,        read_directory  },
    {scan::f4,        store_directory },
    {scan::f5,        hang_up         },
    {scan::ctrl_f9,   leave           },
    {scan::up,        row_up          },
    {scan::down,      row_down        },
    {scan::left,      column_left     },
    {scan::right,     column_right    },
    {scan::home,      first_entry     },
    {scan::end,       last_entry      },
    {scan::shift_tab, dial_digits     },
    {scan::insert,    insert_blank    },
    {scan::del,       delete_character},
};

static_assert(core::checked_rows<256>(character_rows));
static_assert(core::checked_rows<256>(extended_rows));

// The extended test comes first: such a key is told by its scan code, and its character code, 0
// for one like Ctrl-F8, would otherwise be typed into the entry.
Next act_on_key(core::Terminal& t, platform::Key key) {
    if (key.extended()) return core::find_entry(extended_rows, key.scan, refuse)(t, key.scan);
    return core::find_entry(character_rows, key.code, type_character)(t, key.code);
}

void leave_screen(core::Terminal& t) {
    // Not always the position noted on entry: reading or storing the directory notes it again
    // after the disk access.
    const auto saved = t.dialer.saved_terminal_cursor;
    screen::show_terminal_page(t);
    t.video.set_cursor(screen::terminal_page, saved.row, saved.column);
    // With a page of its own the directory left the terminal's text alone. On a shared page it has
    // overwritten that text, so the screen is blanked and the cursor goes home instead of to the
    // saved position.
    if (page(t) != screen::terminal_page) return;
    t.video.scroll_up(platform::Window{}, 0, platform::normal_video);
    t.video.set_cursor(screen::terminal_page, 0, 0);
}

} // namespace

void run_dialing_directory(core::Terminal& t) {
    // Noted before anything is drawn, since on a shared page the drawing moves this same cursor.
    t.dialer.saved_terminal_cursor = t.video.get_cursor(screen::terminal_page);
    t.video.select_page(page(t));
    draw_screen(t);
    // Puts the cursor on an entry row before the first key, as image_byte requires; the movement
    // handlers then keep it among the entries.
    move_to(t, first_entry_row, 0);
    while (act_on_key(t, core::read_checked_key(t)) == Next::stay) {
    }
    leave_screen(t);
}

} // namespace nelmo::dialer
