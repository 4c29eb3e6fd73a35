#include "platform/history.hpp"

#include "platform/cp437.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nelmo::platform {

// A line's record, in this order:
//   text length                the columns up to the last code that is not a blank; has_time
//   codes                      one a column of the text
//   run count, runs            (length, attribute) pairs covering every column; has_originals
//   time                       8 bytes, the nanoseconds of the steady clock, when has_time
//   original count, originals  (column, 4-byte character) pairs, when has_originals
// An original is kept only where it stands for its cell (see cell_character): the cells of a
// kept line never change again, so the drawn cell it was noted for need not be kept.
namespace {

// Flags in the top bit of the text length and of the run count (both at most 80).
constexpr std::uint8_t has_time = 0x80;
constexpr std::uint8_t has_originals = 0x80;
constexpr std::uint8_t count_bits = 0x7F;
constexpr std::uint8_t blank_code = 0x20;
constexpr std::size_t largest_record =
    1 + screen_columns + 1 + 2 * screen_columns + 8 + 1 + 5 * screen_columns;
constexpr std::size_t smallest_ring = 4096;
constexpr std::size_t smallest_index = 64;

// Room for a record, and for the codes' last 16-byte store past the end of a shorter text.
using Record = std::array<std::uint8_t, largest_record>;
static_assert(largest_record >= 1 + (screen_columns + 15) / 16 * 16);

// A record's bytes written one after another. Cells are read eight at a time where SSE2 is
// there: a flood keeps a line for every line feed, and the cells are its longest part.
class RecordWriter {
  public:
    explicit RecordWriter(Record& out) : out_(out.data()), at_(out_) {}
    std::size_t size() const { return static_cast<std::size_t>(at_ - out_); }
    std::uint8_t* at() const { return at_; }
    void byte(std::uint8_t b) { *at_++ = b; }
    void word(std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            *at_++ = static_cast<std::uint8_t>(value >> (8 * i));
    }
    void codes(const Row& row, std::size_t text);
    std::uint8_t runs(const Row& row);

  private:
    std::uint8_t* out_;
    std::uint8_t* at_;
};

#if defined(__SSE2__)
static_assert(sizeof(Cell) == 2 && std::endian::native == std::endian::little);
static_assert(screen_columns % 16 == 0);
constexpr std::size_t cells_per_load = 8;
// The byte lanes of a load's codes (even) and attributes (odd), as _mm_movemask_epi8 gives them.
constexpr int code_lanes = 0x5555;
constexpr int attribute_lanes = 0xAAAA;

__m128i load_cells(const Cell* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The columns up to the last code that is not a blank.
std::size_t text_length(const Row& row) {
    const __m128i blanks = _mm_set1_epi8(static_cast<char>(blank_code));
    for (std::size_t end = row.size(); end > 0; end -= cells_per_load) {
        const __m128i cells = load_cells(row.data() + end - cells_per_load);
        const int blank = _mm_movemask_epi8(_mm_cmpeq_epi8(cells, blanks)) & code_lanes;
        if (blank == code_lanes) continue;
        const auto others = static_cast<unsigned>(~blank & code_lanes);
        return end - cells_per_load + static_cast<std::size_t>(std::bit_width(others) + 1) / 2;
    }
    return 0;
}

// The codes sixteen at a time: the low byte of each cell, packed.
void RecordWriter::codes(const Row& row, std::size_t text) {
    const __m128i low = _mm_set1_epi16(0x00FF);
    for (std::size_t c = 0; c < text; c += 2 * cells_per_load) {
        const __m128i first = _mm_and_si128(load_cells(row.data() + c), low);
        const __m128i second = _mm_and_si128(load_cells(row.data() + c + cells_per_load), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at_ + c), _mm_packus_epi16(first, second));
    }
    at_ += text;
}

// Where the attribute changes from the cell before: one bit a cell, eight cells a load.
template <typename Each> void attribute_changes(const Row& row, Each each) {
    const __m128i first = load_cells(row.data());
    // The first cell is compared with itself, so that it starts no run here.
    const __m128i before_first = _mm_or_si128(
        _mm_slli_si128(first, 2), _mm_and_si128(first, _mm_setr_epi16(-1, 0, 0, 0, 0, 0, 0, 0)));
    int changed = ~_mm_movemask_epi8(_mm_cmpeq_epi8(first, before_first)) & attribute_lanes;
    for (std::size_t c = 0;;) {
        while (changed != 0) {
            const auto lane =
                static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(changed)));
            each(c + lane / 2);
            changed &= changed - 1;
        }
        c += cells_per_load;
        if (c == row.size()) return;
        const __m128i cells = load_cells(row.data() + c);
        changed = ~_mm_movemask_epi8(_mm_cmpeq_epi8(cells, load_cells(row.data() + c - 1))) &
                  attribute_lanes;
    }
}
#else
std::size_t text_length(const Row& row) {
    std::size_t text = row.size();
    while (text > 0 && row[text - 1].code == blank_code)
        --text;
    return text;
}

void RecordWriter::codes(const Row& row, std::size_t text) {
    for (std::size_t c = 0; c < text; ++c)
        *at_++ = row[c].code;
}

template <typename Each> void attribute_changes(const Row& row, Each each) {
    for (std::size_t c = 1; c < row.size(); ++c) {
        if (row[c].attribute != row[c - 1].attribute) each(c);
    }
}
#endif

// The (length, attribute) pairs covering every column; their count.
std::uint8_t RecordWriter::runs(const Row& row) {
    std::uint8_t count = 0;
    std::size_t start = 0;
    const auto run_to = [&](std::size_t end) {
        byte(static_cast<std::uint8_t>(end - start));
        byte(row[start].attribute);
        ++count;
        start = end;
    };
    attribute_changes(row, run_to);
    run_to(row.size());
    return count;
}

std::size_t encode(const Row& row, const OriginalRow* originals, std::optional<TimePoint> completed,
                   Record& out) {
    RecordWriter w{out};
    const std::size_t text = text_length(row);
    w.byte(static_cast<std::uint8_t>(text | (completed ? has_time : 0)));
    w.codes(row, text);
    std::uint8_t* const run_count = w.at();
    w.byte(0);
    const std::uint8_t runs = w.runs(row);
    *run_count = runs;
    if (completed) {
        w.word(static_cast<std::uint64_t>(completed->time_since_epoch().count()), 8);
    }
    if (originals == nullptr) return w.size();
    std::uint8_t* const original_count = w.at();
    w.byte(0);
    std::uint8_t count = 0;
    for (std::size_t c = 0; c < row.size(); ++c) {
        const CellOriginal& o = (*originals)[c];
        if (!stands_for(o, row[c])) continue;
        w.byte(static_cast<std::uint8_t>(c));
        w.word(o.character, 4);
        ++count;
    }
    if (count == 0) return w.size() - 1;
    *original_count = count;
    *run_count = static_cast<std::uint8_t>(runs | has_originals);
    return w.size();
}

} // namespace

// Reads a record where it lies in the ring, across the ring's end.
class History::Reader {
  public:
    Reader(const std::vector<std::uint8_t>& ring, std::size_t at) : ring_(ring), at_(at) {}
    std::uint8_t byte() {
        const std::uint8_t b = ring_[at_];
        if (++at_ == ring_.size()) at_ = 0;
        return b;
    }
    std::uint64_t word(int bytes) {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= std::uint64_t{byte()} << (8 * i);
        return value;
    }
    void skip(std::size_t count) { at_ = (at_ + count) % ring_.size(); }

    // The parts in order; each is read once, after the ones before it.
    struct Head {
        std::size_t text;
        bool timed;
    };
    Head head() {
        const std::uint8_t b = byte();
        return Head{std::size_t{static_cast<std::uint8_t>(b & count_bits)}, (b & has_time) != 0};
    }
    struct Runs {
        std::size_t count;
        bool originals;
    };
    Runs runs() {
        const std::uint8_t b = byte();
        return Runs{std::size_t{static_cast<std::uint8_t>(b & count_bits)},
                    (b & has_originals) != 0};
    }
    std::optional<TimePoint> time(const Head& h) {
        if (!h.timed) return std::nullopt;
        return TimePoint(Duration(static_cast<std::int64_t>(word(8))));
    }

  private:
    const std::vector<std::uint8_t>& ring_;
    std::size_t at_;
};

void History::set_limit(std::size_t limit) {
    bytes_.clear();
    bytes_.shrink_to_fit();
    starts_.clear();
    starts_.shrink_to_fit();
    head_ = 0;
    limit_ = limit;
    oldest_ = 0;
    oldest_slot_ = 0;
    newest_slot_ = 0;
    kept_ = 0;
}

void History::keep(const Row& row, std::optional<TimePoint> completed) {
    store(row, nullptr, completed);
}

void History::keep(const Row& row, const OriginalRow& originals,
                   std::optional<TimePoint> completed) {
    store(row, &originals, completed);
}

void History::store(const Row& row, const OriginalRow* originals,
                    std::optional<TimePoint> completed) {
    if (limit_ == 0) return;
    if (leaving_out_) {
        if (spared_ == 0) {
            ++left_out_;
            return;
        }
        --spared_;
    }
    Record record;
    const std::size_t length = encode(row, originals, completed, record);
    if (size() == limit_) drop_oldest();
    make_room(length);
    const std::size_t first = std::min(length, bytes_.size() - head_);
    std::memcpy(bytes_.data() + head_, record.data(), first);
    std::memcpy(bytes_.data(), record.data() + first, length - first);
    const auto start = static_cast<std::uint32_t>(head_);
    head_ += length;
    if (head_ >= bytes_.size()) head_ -= bytes_.size();
    if (starts_.size() < limit_) {
        if (starts_.size() == starts_.capacity()) {
            starts_.reserve(std::min(limit_, std::max(smallest_index, 2 * starts_.capacity())));
        }
        starts_.push_back(start);
    } else {
        starts_[newest_slot_] = start;
    }
    newest_slot_ = next_slot(newest_slot_);
    ++kept_;
}

std::size_t History::used() const {
    if (kept_ == oldest_) return 0;
    const std::size_t tail = starts_[oldest_slot_];
    return head_ >= tail ? head_ - tail : head_ + bytes_.size() - tail;
}

void History::drop_oldest() {
    ++oldest_;
    oldest_slot_ = next_slot(oldest_slot_);
    if (oldest_ == kept_) head_ = 0;
}

// The ring keeps at least one byte free, so a full ring and an empty one differ. Growing lays
// the records out again from the start of a larger ring.
void History::make_room(std::size_t record_size) {
    const std::size_t used_now = used();
    if (used_now + record_size < bytes_.size()) return;
    const std::size_t needed = used_now + record_size + 1;
    const std::size_t grown = std::max(smallest_ring, (needed + needed / 16 + smallest_ring - 1) /
                                                          smallest_ring * smallest_ring);
    std::vector<std::uint8_t> ring(grown);
    if (used_now > 0) {
        const std::size_t tail = starts_[oldest_slot_];
        const std::size_t first = std::min(used_now, bytes_.size() - tail);
        std::memcpy(ring.data(), bytes_.data() + tail, first);
        std::memcpy(ring.data() + first, bytes_.data(), used_now - first);
        for (std::uint64_t n = oldest_; n < kept_; ++n) {
            auto& start = starts_[static_cast<std::size_t>(n % limit_)];
            start = static_cast<std::uint32_t>((start + bytes_.size() - tail) % bytes_.size());
        }
    }
    bytes_ = std::move(ring);
    head_ = used_now;
}

History::Reader History::record(std::uint64_t number) const {
    return Reader(bytes_, starts_[static_cast<std::size_t>(number % limit_)]);
}

Row History::line(std::uint64_t number) const {
    Reader r = record(number);
    const Reader::Head h = r.head();
    Row row{};
    for (std::size_t c = 0; c < h.text; ++c)
        row[c].code = r.byte();
    const Reader::Runs runs = r.runs();
    std::size_t c = 0;
    for (std::size_t i = 0; i < runs.count; ++i) {
        const std::size_t length = r.byte();
        const std::uint8_t attribute = r.byte();
        for (const std::size_t end = c + length; c < end; ++c)
            row[c].attribute = attribute;
    }
    return row;
}

char32_t History::character(std::uint64_t number, int column) const {
    const auto at = static_cast<std::size_t>(column);
    Reader r = record(number);
    const Reader::Head h = r.head();
    std::uint8_t code = blank_code;
    if (at < h.text) {
        r.skip(at);
        code = r.byte();
        r.skip(h.text - at - 1);
    } else {
        r.skip(h.text);
    }
    const Reader::Runs runs = r.runs();
    if (runs.originals) {
        r.skip(2 * runs.count);
        r.time(h);
        const std::uint8_t count = r.byte();
        for (std::uint8_t i = 0; i < count; ++i) {
            const std::uint8_t c = r.byte();
            const auto character = static_cast<char32_t>(r.word(4));
            if (c == at) return character;
        }
    }
    return cp437_to_unicode(code);
}

std::optional<TimePoint> History::completed_at(std::uint64_t number) const {
    Reader r = record(number);
    const Reader::Head h = r.head();
    r.skip(h.text);
    r.skip(2 * r.runs().count);
    return r.time(h);
}

void History::leave_out_after(std::size_t spared) {
    leaving_out_ = true;
    spared_ = spared;
    left_out_ = 0;
}

std::uint64_t History::keep_again() {
    leaving_out_ = false;
    return std::exchange(left_out_, 0);
}

} // namespace nelmo::platform
