#include "platform/video_memory.hpp"

#include "platform/cp437.hpp"
#include "platform/history.hpp"
#include "platform/platform.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nelmo::platform {

namespace {

int clamp(int value, int low, int high) {
    return std::clamp(value, low, high);
}

// Inline in every scroll and erase: a call cost more than the clamping.
inline Window clamped(const Window& w) {
    return Window{clamp(w.top, 0, screen_rows - 1), clamp(w.left, 0, screen_columns - 1),
                  clamp(w.bottom, 0, screen_rows - 1), clamp(w.right, 0, screen_columns - 1)};
}

// The cells of a row as one 16-bit value each, code in the low byte, as they lie in memory.
std::uint16_t cell_bits(Cell value) {
    static_assert(sizeof(Cell) == 2 && std::endian::native == std::endian::little);
    return static_cast<std::uint16_t>(value.code | value.attribute << 8);
}

// A whole row, the most common fill: ten 16-byte stores of a pattern built in a register,
// inline where whole rows are blanked.
inline void fill_row(Row& row, Cell value) {
    auto* const bytes = reinterpret_cast<unsigned char*>(row.data());
#if defined(__SSE2__)
    const __m128i pattern = _mm_set1_epi16(static_cast<short>(cell_bits(value)));
    static_assert(sizeof(Row) % 16 == 0);
#pragma GCC unroll 10
    for (std::size_t at = 0; at < sizeof(Row); at += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + at), pattern);
#else
    std::ranges::fill(row, value);
#endif
}

// Fills with 16-byte stores of a pattern built in a register, the last one overlapping the one
// before when the count is not a multiple of eight; fewer than eight cells go one by one. Inline
// in the erases of part of a row (EL), which come after nearly every line a program draws.
inline void fill_cells(std::span<Cell> cells, Cell value) {
    constexpr std::size_t per_store = 16 / sizeof(Cell);
    const std::size_t n = cells.size();
    if (n < per_store) {
        for (auto& cell : cells)
            cell = value;
        return;
    }
    auto* const bytes = reinterpret_cast<unsigned char*>(cells.data());
#if defined(__SSE2__)
    const __m128i pattern = _mm_set1_epi16(static_cast<short>(cell_bits(value)));
    const auto store = [&](std::size_t at) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + at * sizeof(Cell)), pattern);
    };
#else
    const std::uint64_t half = 0x0001000100010001ull * cell_bits(value);
    const auto store = [&](std::size_t at) {
        std::memcpy(bytes + at * sizeof(Cell), &half, sizeof half);
        std::memcpy(bytes + at * sizeof(Cell) + sizeof half, &half, sizeof half);
    };
#endif
    if (n == screen_columns) {
        // A whole row, the most common fill: ten stores, unrolled.
        static_assert(screen_columns % per_store == 0);
#pragma GCC unroll 10
        for (std::size_t i = 0; i < screen_columns; i += per_store)
            store(i);
        return;
    }
    for (std::size_t i = 0; i + per_store <= n; i += per_store)
        store(i);
    if (n % per_store != 0) store(n - per_store);
}

} // namespace

// Rows erased whole with the time of a line feed go to the observer first, so that clearing
// the screen loses no completed line.
void VideoMemory::erase_rows(Page& page, const Window& w, int from_row, int to_row,
                             std::uint8_t fill_attribute) {
    if (observer_ != nullptr && &page == &pages_[terminal_page] && w.left == 0 &&
        w.right == last_column) {
        for (int row = from_row; row <= to_row && row <= last_terminal_row; ++row) {
            if (const auto completed = page.completed[page.order[row]]) {
                observer_->line_left(page.row(row), *completed);
            }
        }
    }
    blank_rows(page, w, from_row, to_row, fill_attribute);
}

void VideoMemory::set_cursor_shape(std::uint16_t shape) {
    cursor_shape_ = shape;
    ++generation_;
}

void VideoMemory::select_page(int page) {
    visible_page_ = clamp_page(page);
    ++generation_;
}

void VideoMemory::blank_rows(Page& page, const Window& w, int from_row, int to_row,
                             std::uint8_t fill_attribute) {
    const Cell blank{0x20, fill_attribute};
    if (w.left == 0 && w.right == last_column) {
        for (int row = from_row; row <= to_row; ++row) {
            page.completed[page.order[row]].reset();
            fill_row(page.row(row), blank);
        }
        return;
    }
    for (int row = from_row; row <= to_row; ++row) {
        fill_cells(std::span(page.row(row))
                       .subspan(std::size_t(w.left), std::size_t(w.right - w.left + 1)),
                   blank);
    }
}

// Text leaves the top of the terminal screen when page 0's rows 0-23 scroll up under a cursor
// on its last row: a line feed, IND, NEL or the wrap at the bottom of a whole-screen region.
// Delete line also scrolls these rows, but from the cursor's row, which is then row 0.
bool VideoMemory::pushes_off_the_top(const Window& w, int count) const {
    return visible_page_ == 0 && w.top == 0 && w.bottom == last_terminal_row && w.left == 0 &&
           w.right == last_column && count > 0 && count <= last_terminal_row &&
           pages_[0].cursor.row == last_terminal_row;
}

void VideoMemory::stamp_completed(int row) {
    if (clock_ == nullptr) return;
    auto& page = pages_[terminal_page];
    page.completed[page.order[row]] = clock_->now();
}

std::optional<TimePoint> VideoMemory::completed_at(int row) const {
    const auto& page = pages_[terminal_page];
    return page.completed[page.order[clamp(row, 0, screen_rows - 1)]];
}

// The rows' order rotated by `count` (1 <= count < the window's height): the indices that
// leave one end are held aside while the others move over, three moves where std::rotate's
// general walk cost about 180 instructions for the two rows of an insert or delete line.
void VideoMemory::scroll_rows_up(Page& page, int top, int bottom, int count) {
    std::array<std::uint8_t, screen_rows> leaving; // the first `count` are written, then read
    std::uint8_t* const first = page.order.data() + top;
    const auto moved = std::size_t(bottom + 1 - top - count);
    std::memcpy(leaving.data(), first, std::size_t(count));
    std::memmove(first, first + count, moved);
    std::memcpy(first + moved, leaving.data(), std::size_t(count));
}

void VideoMemory::scroll_rows_down(Page& page, int top, int bottom, int count) {
    std::array<std::uint8_t, screen_rows> leaving; // the first `count` are written, then read
    std::uint8_t* const first = page.order.data() + top;
    const auto moved = std::size_t(bottom + 1 - top - count);
    std::memcpy(leaving.data(), first + moved, std::size_t(count));
    std::memmove(first + count, first, moved);
    std::memcpy(first, leaving.data(), std::size_t(count));
}

void VideoMemory::blank_window(const Window& window, std::uint8_t fill_attribute) {
    const Window w = clamped(window);
    if (w.top > w.bottom || w.left > w.right) return;
    ++generation_;
    erase_rows(pages_[visible_page_], w, w.top, w.bottom, fill_attribute);
}

void VideoMemory::blank_in_row(int row, int left, int right, std::uint8_t fill_attribute) {
    ++generation_;
    auto& page = pages_[visible_page_];
    if (left == 0 && right == last_column) {
        erase_rows(page, Window{row, 0, row, last_column}, row, row, fill_attribute);
        return;
    }
    fill_cells(std::span(page.row(row)).subspan(std::size_t(left), std::size_t(right - left + 1)),
               Cell{0x20, fill_attribute});
}

void VideoMemory::scroll_up(const Window& window, int count, std::uint8_t fill_attribute) {
    const Window w = clamped(window);
    if (w.top > w.bottom || w.left > w.right) return;
    auto& page = pages_[visible_page_];
    const int height = w.bottom - w.top + 1;
    ++generation_;
    // The line feed at the bottom completes the cursor's row; the rows leaving the top go to
    // the history and the observer with the moment their own line feed left them.
    if (pushes_off_the_top(w, count)) {
        stamp_completed(last_terminal_row);
        for (int row = 0; row < count; ++row) {
            const auto completed = page.completed[page.order[row]];
            if (history_ != nullptr) {
                if (const OriginalRow* originals = page.original_row(row)) {
                    history_->keep(page.row(row), *originals, completed);
                } else {
                    history_->keep(page.row(row), completed);
                }
            }
            if (observer_ != nullptr)
                observer_->line_left(page.row(row), completed.value_or(TimePoint{}));
        }
    }
    if (count <= 0 || count >= height) {
        erase_rows(page, w, w.top, w.bottom, fill_attribute);
        return;
    }
    if (w.left == 0 && w.right == screen_columns - 1) {
        if (count == 1) {
            // A line feed's scroll: the top row's cells, blanked, become the bottom row.
            std::uint8_t* const first = page.order.data() + w.top;
            const std::uint8_t leaving = *first;
            std::memmove(first, first + 1, std::size_t(w.bottom - w.top));
            page.order[std::size_t(w.bottom)] = leaving;
            page.completed[leaving].reset();
            fill_row(page.rows[leaving], Cell{0x20, fill_attribute});
            return;
        }
        scroll_rows_up(page, w.top, w.bottom, count);
    } else {
        for (int row = w.top; row <= w.bottom - count; ++row) {
            const auto& from = page.row(row + count);
            std::copy(from.begin() + w.left, from.begin() + w.right + 1,
                      page.row(row).begin() + w.left);
        }
    }
    blank_rows(page, w, w.bottom - count + 1, w.bottom, fill_attribute);
}

void VideoMemory::scroll_down(const Window& window, int count, std::uint8_t fill_attribute) {
    const Window w = clamped(window);
    if (w.top > w.bottom || w.left > w.right) return;
    auto& page = pages_[visible_page_];
    const int height = w.bottom - w.top + 1;
    ++generation_;
    if (count <= 0 || count >= height) {
        erase_rows(page, w, w.top, w.bottom, fill_attribute);
        return;
    }
    if (w.left == 0 && w.right == screen_columns - 1) {
        scroll_rows_down(page, w.top, w.bottom, count);
    } else {
        for (int row = w.bottom; row >= w.top + count; --row) {
            const auto& from = page.row(row - count);
            std::copy(from.begin() + w.left, from.begin() + w.right + 1,
                      page.row(row).begin() + w.left);
        }
    }
    blank_rows(page, w, w.top, w.top + count - 1, fill_attribute);
}

char32_t cell_character(const Cell& cell, const CellOriginal& original) {
    if (stands_for(original, cell)) return original.character;
    return cp437_to_unicode(cell.code);
}

PageCharacters VideoMemory::characters(int page) const {
    const auto& p = pages_[clamp_page(page)];
    PageCharacters in_order{};
    for (int row = 0; row < screen_rows; ++row) {
        const OriginalRow* originals = p.original_row(row);
        for (int column = 0; column < screen_columns; ++column) {
            const Cell& cell = p.row(row)[column];
            in_order[row][column] = originals != nullptr
                                        ? cell_character(cell, (*originals)[column])
                                        : cp437_to_unicode(cell.code);
        }
    }
    return in_order;
}

void VideoMemory::note_original(int page, int row, int column, char32_t character, Cell drawn) {
    auto& p = pages_[clamp_page(page)];
    const int r = clamp(row, 0, screen_rows - 1);
    const int c = clamp(column, 0, screen_columns - 1);
    p.noted_row(r)[c] = CellOriginal{character, drawn};
}

OriginalRow& VideoMemory::Page::noted_row(int r) {
    if (!originals) originals = std::make_unique<std::array<OriginalRow, screen_rows>>();
    return (*originals)[order[r]];
}

PageCells VideoMemory::cells(int page) const {
    const auto& p = pages_[clamp_page(page)];
    PageCells in_order;
    for (int row = 0; row < screen_rows; ++row)
        in_order[row] = p.row(row);
    return in_order;
}

Cell VideoMemory::read_cell(int page) const {
    const auto& p = pages_[clamp_page(page)];
    return p.row(p.cursor.row)[p.cursor.column];
}

void VideoMemory::write_cells(int page, std::uint8_t code, std::uint8_t attribute, int count) {
    auto& p = pages_[clamp_page(page)];
    int row = p.cursor.row;
    int column = p.cursor.column;
    ++generation_;
    // Stops at the end of the page without scrolling: from row 24, column 78, a count of 5 writes
    // two cells.
    for (int i = 0; i < count && row < screen_rows; ++i) {
        p.row(row)[column] = Cell{code, attribute};
        if (++column == screen_columns) {
            column = 0;
            ++row;
        }
    }
}

void VideoMemory::write_chars(int page, std::uint8_t code, int count) {
    auto& p = pages_[clamp_page(page)];
    int row = p.cursor.row;
    int column = p.cursor.column;
    ++generation_;
    for (int i = 0; i < count && row < screen_rows; ++i) {
        p.row(row)[column].code = code;
        if (++column == screen_columns) {
            column = 0;
            ++row;
        }
    }
}

bool VideoMemory::teletype(std::uint8_t code) {
    auto& p = pages_[visible_page_];
    auto& cursor = p.cursor;
    ++generation_;
    const auto line_feed = [&] {
        if (cursor.row < screen_rows - 1) {
            ++cursor.row;
            return;
        }
        // Read before the scroll moves the row away. After a wrap the column is already 0, so the
        // new line takes the attribute of the row's first cell.
        const std::uint8_t fill = p.row(cursor.row)[cursor.column].attribute;
        // The default window covers all 25 rows, so its bottom is not the last terminal row and
        // nothing goes to the history.
        scroll_up(Window{}, 1, fill);
    };
    switch (code) {
    case 0x07: return true;
    case 0x08:
        // Moves back without erasing, and stays put at column 0.
        if (cursor.column > 0) --cursor.column;
        return false;
    case 0x0A: line_feed(); return false;
    case 0x0D: cursor.column = 0; return false;
    default: break;
    }
    p.row(cursor.row)[cursor.column].code = code;
    // Wraps as soon as column 79 is written, so the cursor stays a valid index. A character in the
    // bottom right corner therefore scrolls the page at once.
    if (++cursor.column == screen_columns) {
        cursor.column = 0;
        line_feed();
    }
    return false;
}

} // namespace nelmo::platform
