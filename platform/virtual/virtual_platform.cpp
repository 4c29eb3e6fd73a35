#include "platform/virtual/virtual_platform.hpp"

#include <algorithm>
#include <cctype>

namespace nelmo::platform {

namespace {

constexpr double ticks_per_second = 1193182.0 / 65536.0;

} // namespace

TimeOfDay VirtualClock::time_of_day() {
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now_.time_since_epoch());
    const long long seconds = (start_of_day_ + elapsed.count()) % 86400;
    return TimeOfDay{static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                     static_cast<int>(seconds % 60)};
}

std::uint32_t VirtualClock::timer_ticks() {
    const double seconds =
        start_of_day_ + std::chrono::duration<double>(now_.time_since_epoch()).count();
    return static_cast<std::uint32_t>(seconds * ticks_per_second);
}

void VirtualLine::inject(std::string_view bytes) {
    for (const char c : bytes)
        inject_byte(static_cast<std::uint8_t>(c));
}

void VirtualLine::inject_byte(std::uint8_t byte) {
    arrivals_.push_back(Arrival{
        clock_.now(), SerialEvent{SerialEvent::Cause::received_data, byte, 0}
    });
}

void VirtualLine::inject_with_status(std::uint8_t byte, std::uint8_t line_status) {
    arrivals_.push_back(Arrival{
        clock_.now(), SerialEvent{SerialEvent::Cause::line_status, byte, line_status}
    });
}

void VirtualLine::schedule(TimePoint at, std::uint8_t byte) {
    const Arrival arrival{
        at, SerialEvent{SerialEvent::Cause::received_data, byte, 0}
    };
    const auto later = std::upper_bound(arrivals_.begin(), arrivals_.end(), at,
                                        [](TimePoint t, const Arrival& a) { return t < a.at; });
    arrivals_.insert(later, arrival);
}

std::optional<TimePoint> VirtualLine::next_arrival() const {
    if (arrivals_.empty()) return std::nullopt;
    return arrivals_.front().at;
}

void VirtualLine::initialise(std::uint8_t line_parameters) {
    initialisations.push_back(line_parameters);
}

std::optional<SerialEvent> VirtualLine::next_event(bool may_receive) {
    if (transmitter_interrupt_pending_) {
        transmitter_interrupt_pending_ = false;
        return SerialEvent{SerialEvent::Cause::transmitter_empty, 0, 0};
    }
    if (!may_receive || arrivals_.empty() || arrivals_.front().at > clock_.now()) {
        return std::nullopt;
    }
    const SerialEvent event = arrivals_.front().event;
    arrivals_.pop_front();
    return event;
}

void VirtualLine::transmit(std::uint8_t byte) {
    sent.push_back(byte);
    transmitter_interrupt_pending_ = !stuck;
}

void VirtualLine::set_break(bool on) {
    breaks.push_back(BreakChange{clock_.now(), on});
}

std::optional<Key> VirtualKeyboard::poll_key() {
    if (keys.empty()) return std::nullopt;
    const Key key = keys.front();
    keys.pop_front();
    return key;
}

void VirtualKeyboard::type(std::string_view text) {
    for (const char c : text)
        keys.push_back(Key{static_cast<std::uint8_t>(c), 0});
}

std::string VirtualFiles::file_name(const FileControlBlock& fcb) {
    std::string name;
    for (const char c : fcb.name) {
        if (c != ' ') name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    name += '.';
    for (const char c : fcb.extension) {
        if (c != ' ') name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

bool VirtualFiles::raise_critical_error(std::uint8_t error_class_value) {
    ++critical_errors;
    if (critical_ == nullptr) return false;
    return critical_->critical_error(error_class_value) == CriticalAnswer::retry;
}

// Without a handler the operation fails, as the system's own handler's abort would leave it.
bool VirtualFiles::hardware_ok() {
    while (drive_not_ready > 0) {
        --drive_not_ready;
        ++critical_errors;
        if (critical_ == nullptr) return false;
        switch (critical_->critical_error(error_class)) {
        case CriticalAnswer::retry: continue;
        case CriticalAnswer::ignore: return true;
        case CriticalAnswer::abort: return false;
        }
    }
    return true;
}

bool VirtualFiles::find_file(const FileControlBlock& fcb) {
    return hardware_ok() && files.contains(file_name(fcb));
}

bool VirtualFiles::open_file(FileControlBlock& fcb) {
    if (!hardware_ok() || fail_open || !files.contains(file_name(fcb))) return false;
    fcb.handle = next_handle_++;
    open_[fcb.handle] = file_name(fcb);
    fcb.record_size = 128;
    fcb.current_record = 0;
    return true;
}

bool VirtualFiles::create_file(FileControlBlock& fcb) {
    if (!hardware_ok() || fail_create) return false;
    auto& data = files[file_name(fcb)];
    free_bytes += data.size();
    data.clear();
    fcb.handle = next_handle_++;
    open_[fcb.handle] = file_name(fcb);
    fcb.record_size = 128;
    fcb.current_record = 0;
    return true;
}

std::uint8_t VirtualFiles::read_record(FileControlBlock& fcb, std::span<std::uint8_t> record) {
    const auto open = open_.find(fcb.handle);
    if (open == open_.end() || !hardware_ok() || fail_read) return record_end_of_file;
    const auto& data = files[open->second];
    const std::size_t start = std::size_t{fcb.current_record} * fcb.record_size;
    if (start >= data.size()) return record_end_of_file;
    const std::size_t available = std::min(record.size(), data.size() - start);
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(start), available, record.begin());
    std::fill(record.begin() + static_cast<std::ptrdiff_t>(available), record.end(), 0);
    ++fcb.current_record;
    return available == record.size() ? record_read : record_partial;
}

std::uint8_t VirtualFiles::write_record(FileControlBlock& fcb,
                                        std::span<const std::uint8_t> record) {
    const auto open = open_.find(fcb.handle);
    if (open == open_.end() || !hardware_ok()) return record_disk_full;
    auto& data = files[open->second];
    const std::size_t start = std::size_t{fcb.current_record} * fcb.record_size;
    const std::size_t end = start + record.size();
    if (end > data.size() && end - data.size() > free_bytes) return record_disk_full;
    if (end > data.size()) {
        free_bytes -= end - data.size();
        data.resize(end);
    }
    std::copy(record.begin(), record.end(), data.begin() + static_cast<std::ptrdiff_t>(start));
    ++fcb.current_record;
    return record_written;
}

bool VirtualFiles::close_file(FileControlBlock& fcb) {
    const bool was_open = open_.erase(fcb.handle) > 0;
    fcb.handle = -1;
    return was_open && !fail_close && hardware_ok();
}

bool VirtualFiles::delete_file(const FileControlBlock& fcb) {
    if (!hardware_ok()) return false;
    const auto found = files.find(file_name(fcb));
    if (found == files.end()) return false;
    free_bytes += found->second.size();
    files.erase(found);
    return true;
}

VirtualPlatform::VirtualPlatform() {
    on_starved = [] { throw VirtualStarved{}; };
}

// Moves the clock to the next arrival or the deadline. Bytes already due but held back by a
// full ring do not end a wait: only a reader can make room for them. A key already queued is
// no reason to stop the clock: a key reader polls before it waits, so the waits that meet one
// are timed ones (a beep, a pause), which must still run out.
void VirtualPlatform::wait_until(TimePoint deadline) {
    const bool key_queued = !keys.keys.empty();
    if (key_queued) starving_for_ = {};
    const TimePoint now = time.now();
    std::optional<TimePoint> next;
    for (const auto* line : {&com1, &com2}) {
        const auto at = line->next_arrival();
        if (at && *at > now && (!next || *at < *next)) next = at;
    }
    if (next && *next <= deadline) {
        starving_for_ = {};
        time.set(*next);
        return;
    }
    if (deadline > now) {
        if (!key_queued) starving_for_ += deadline - now;
        time.set(deadline);
    }
    if (!next && !key_queued && starving_for_ > starvation_limit) {
        starving_for_ = {};
        on_starved();
    }
}

std::string row_text(const VideoMemory& video, int page, int row) {
    std::string text;
    for (const auto& cell : video.cells(page)[row])
        text += static_cast<char>(cell.code);
    return text;
}

} // namespace nelmo::platform
