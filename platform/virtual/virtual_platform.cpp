/*
 * Simulates a clock, serial lines, a keyboard and DOS files in memory, so that a program runs in
 * virtual time. Input is queued with the time it falls due; wait_until moves the clock to the
 * nearest time still ahead, and the readers then take what has become due. File calls turn a path
 * or a control block into one full path, which keys the stored contents, and an open handle maps
 * back to that path. Switches and counters make chosen operations fail. OneByOneFeed hooks the
 * starvation callback, so serial input is handed over when the program has run out of it.
 */
#include "platform/virtual/virtual_platform.hpp"

#include <algorithm>
#include <cctype>

namespace nelmo::platform {

namespace {

// Arrivals are kept in time order; one scheduled for a time already taken goes after those.
template <typename Arrival>
void insert_in_time_order(std::deque<Arrival>& arrivals, const Arrival& arrival) {
    // upper_bound finds the first arrival strictly later than the new one, so bytes scheduled for
    // the same moment keep the order in which they were scheduled.
    const auto later = std::upper_bound(arrivals.begin(), arrivals.end(), arrival.at,
                                        [](TimePoint t, const Arrival& a) { return t < a.at; });
    arrivals.insert(later, arrival);
}

template <typename Arrival>
std::optional<TimePoint> first_arrival(const std::deque<Arrival>& arrivals) {
    // Only the front is looked at, which relies on the queue being in time order.
    if (arrivals.empty()) return std::nullopt;
    return arrivals.front().at;
}

constexpr std::string_view refused_characters = "*?\"<>|+=;,[]";

char upper(char c) {
    // toupper is undefined for negative values, so codes above 0x7F must pass through unsigned
    // char first.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Empty parts are kept, except after a final backslash: "\A\\B\" gives "", "A", "" and "B".
// full_path drops the empty ones.
std::vector<std::string> split_path(std::string_view text) {
    std::vector<std::string> parts;
    while (!text.empty()) {
        const auto end = std::min(text.find('\\'), text.size());
        parts.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return parts;
}

// A name of the 8.3 form with none of the characters DOS refuses.
bool valid_name(std::string_view name) {
    const auto dot = name.find('.');
    const auto base = name.substr(0, dot);
    const auto extension =
        dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    // The extension starts after the first dot, so a second dot lands in it and is refused:
    // "A.B.C" has the extension "B.C". A name without a dot is all base and may have 8 characters.
    return !base.empty() && base.size() <= 8 && extension.size() <= 3 &&
           extension.find('.') == std::string_view::npos &&
           name.find_first_of(refused_characters) == std::string_view::npos;
}

std::string parent_of(const std::string& full) {
    const auto last = full.rfind('\\');
    // The root keeps its backslash, since is_directory knows it by its length of 3: the parent of
    // "C:\FILE" is "C:\", that of "C:\DIR\FILE" is "C:\DIR".
    return last <= 2 ? full.substr(0, 3) : full.substr(0, last);
}

std::string name_of(const std::string& full) {
    return full.substr(full.rfind('\\') + 1);
}

} // namespace

TimeOfDay VirtualClock::time_of_day() {
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now_.time_since_epoch());
    // The time wraps at midnight: a start of 86390 (23:59:50) and 15 elapsed seconds make 86405,
    // which becomes 5, or 00:00:05.
    const long long seconds = (start_of_day_ + elapsed.count()) % 86400;
    return TimeOfDay{static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                     static_cast<int>(seconds % 60)};
}

std::uint32_t VirtualClock::timer_ticks() {
    const auto since = now_.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    // Whole seconds and the remaining fraction go in separately, and the seconds are not wrapped
    // at midnight here.
    return timer_ticks_at(start_of_day_ + seconds.count(), (since - seconds).count());
}

void VirtualLine::inject(std::string_view bytes) {
    inject(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void VirtualLine::inject(std::span<const std::uint8_t> bytes) {
    // An arrival with a run of 0 means a single event, so an empty injection must not queue one.
    if (bytes.empty()) return;
    const TimePoint now = clock_.now();
    // Bytes injected at the same moment share one arrival that only counts them, while the bytes
    // themselves go to run_bytes_. "AB" and then "C" at one time make a single run of 3. A single
    // event at the back, or a later clock, starts a new run.
    if (arrivals_.empty() || arrivals_.back().run == 0 || arrivals_.back().at != now) {
        arrivals_.push_back(Arrival{now, SerialEvent{}, 0});
    }
    arrivals_.back().run += bytes.size();
    run_bytes_.insert(run_bytes_.end(), bytes.begin(), bytes.end());
}

void VirtualLine::inject_byte(std::uint8_t byte) {
    inject(std::span(&byte, 1));
}

void VirtualLine::inject_with_status(std::uint8_t byte, std::uint8_t line_status) {
    arrivals_.push_back(Arrival{
        clock_.now(), SerialEvent{SerialEvent::Cause::line_status, byte, line_status}
    });
}

void VirtualLine::schedule(TimePoint at, std::uint8_t byte) {
    schedule_event(at, SerialEvent{SerialEvent::Cause::received_data, byte, 0});
}

void VirtualLine::schedule_with_status(TimePoint at, std::uint8_t byte, std::uint8_t line_status) {
    schedule_event(at, SerialEvent{SerialEvent::Cause::line_status, byte, line_status});
}

void VirtualLine::schedule_event(TimePoint at, const SerialEvent& event) {
    insert_in_time_order(arrivals_, Arrival{at, event});
}

void VirtualLine::call_at(TimePoint at, std::function<void()> action) {
    calls_.emplace(at, std::move(action));
}

std::optional<TimePoint> VirtualLine::next_arrival() const {
    std::optional<TimePoint> next = first_arrival(arrivals_);
    // A due call counts as an arrival, so a wait also stops at the moment when an action is to
    // run.
    if (!calls_.empty() && (!next || calls_.begin()->first < *next)) next = calls_.begin()->first;
    return next;
}

void VirtualLine::initialise(std::uint8_t line_parameters) {
    initialisations.push_back(line_parameters);
}

std::optional<SerialEvent> VirtualLine::next_event(bool may_receive) {
    // The transmitter interrupt comes before any received data and is reported even when
    // may_receive is false. Clearing the flag here makes it a single report.
    if (transmitter_interrupt_pending_) {
        transmitter_interrupt_pending_ = false;
        return SerialEvent{SerialEvent::Cause::transmitter_empty, 0, 0};
    }
    // Due calls run before the queue is examined, because an action may itself put input on the
    // line.
    run_due_calls();
    if (!may_receive || arrivals_.empty() || arrivals_.front().at > clock_.now()) {
        return std::nullopt;
    }
    auto& front = arrivals_.front();
    // A run of 0 marks a single event, which is handed over whole with its cause and line status.
    if (front.run == 0) {
        const SerialEvent event = front.event;
        arrivals_.pop_front();
        return event;
    }
    std::uint8_t byte = 0;
    // A run gives up one byte through receive_bytes, which keeps the run's count and the read
    // position in run_bytes_ in step.
    receive_bytes(std::span(&byte, 1));
    return SerialEvent{SerialEvent::Cause::received_data, byte, 0};
}

void VirtualLine::run_calls_until_now() {
    while (!calls_.empty() && calls_.begin()->first <= clock_.now()) {
        // The action is moved out and its entry erased before it runs, so it may add calls itself.
        // The loop looks at the first entry afresh each time, so a call added for a moment already
        // due runs in this same pass.
        auto action = std::move(calls_.begin()->second);
        calls_.erase(calls_.begin());
        action();
    }
}

std::size_t VirtualLine::receive_bytes(std::span<std::uint8_t> into) {
    run_due_calls();
    // Bulk reading gives nothing while a transmitter interrupt is pending, so that next_event can
    // report it first.
    if (transmitter_interrupt_pending_ || arrivals_.empty()) return 0;
    auto& front = arrivals_.front();
    // A single event at the front also stops bulk reading. It has to be fetched through
    // next_event, which keeps its place among the bytes around it.
    if (front.run == 0 || front.at > clock_.now()) return 0;
    // One call takes from one run at most: with a run of 5 and room for 3, it returns 3 and leaves
    // a run of 2 at the front.
    const std::size_t count = std::min(front.run, into.size());
    std::copy_n(run_bytes_.begin() + static_cast<std::ptrdiff_t>(run_next_), count, into.begin());
    run_next_ += count;
    front.run -= count;
    // A used-up run must go at once, since a run of 0 left in the queue would be read as a single
    // event.
    if (front.run == 0) arrivals_.pop_front();
    // Reading only advances run_next_; the storage is emptied when the last stored byte has been
    // read.
    if (run_next_ == run_bytes_.size()) {
        run_bytes_.clear();
        run_next_ = 0;
    }
    return count;
}

void VirtualLine::transmit(std::uint8_t byte) {
    sent.push_back(byte);
    // A stuck line records the byte but raises no interrupt, and also drops one still pending. The
    // flag is set before on_transmit, so the callback runs with the line's state already up to
    // date.
    transmitter_interrupt_pending_ = !stuck;
    if (on_transmit) on_transmit(byte);
}

void VirtualLine::set_break(bool on) {
    breaks.push_back(BreakChange{clock_.now(), on});
}

std::optional<Key> VirtualKeyboard::poll_key() {
    // Scheduled keys that are due join the queue behind those already there, before the queue is
    // tested for being empty.
    take_arrivals();
    if (keys.empty()) return std::nullopt;
    const Key key = keys.front();
    keys.pop_front();
    return key;
}

bool VirtualKeyboard::take_key(Key key) {
    take_arrivals();
    // Takes the first matching key wherever it stands in the queue; the keys before and after it
    // keep their order.
    const auto found = std::find(keys.begin(), keys.end(), key);
    if (found == keys.end()) return false;
    keys.erase(found);
    return true;
}

void VirtualKeyboard::schedule(TimePoint at, Key key) {
    insert_in_time_order(arrivals_, Arrival{at, key});
    attention_.raise();
}

std::optional<TimePoint> VirtualKeyboard::next_arrival() const {
    return first_arrival(arrivals_);
}

void VirtualKeyboard::take_arrivals() {
    while (!arrivals_.empty() && arrivals_.front().at <= clock_.now()) {
        keys.push_back(arrivals_.front().key);
        arrivals_.pop_front();
    }
}

void VirtualKeyboard::type(std::string_view text) {
    // Typed keys skip the schedule and can be read at once, whatever the clock says.
    for (const char c : text)
        keys.push_back(Key{static_cast<std::uint8_t>(c), 0});
}

VirtualFiles::VirtualFiles()
    : drives{
          {'A', {}},
          {'C', {}}
} {}

// Makes an absolute upper-case path, or none for an unknown drive. With C current and its
// directory "DOCS", "../a/b.txt" starts from the part DOCS, which ".." removes, and ends as
// "C:\A\B.TXT".
std::optional<std::string> VirtualFiles::full_path(std::string_view path) const {
    std::string text;
    for (const char c : path)
        text += c == '/' ? '\\' : upper(c);
    char letter = current_;
    if (text.size() >= 2 && text[1] == ':') {
        letter = text[0];
        text.erase(0, 2);
    }
    const auto drive = drives.find(letter);
    if (drive == drives.end()) return std::nullopt;
    std::vector<std::string> parts;
    // Without a leading backslash the path starts from the named drive's own current directory, so
    // "A:X" depends on A's directory even while C is current.
    if (text.empty() || text[0] != '\\') parts = split_path(drive->second.current_directory);
    for (auto& part : split_path(text)) {
        if (part == "..") {
            // At the root ".." has nothing to remove and is ignored.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
    }
    std::string full{letter, ':', '\\'};
    // Only the root ends in a backslash, as is_directory and parent_of expect.
    for (std::size_t i = 0; i < parts.size(); ++i)
        full += (i == 0 ? "" : "\\") + parts[i];
    return full;
}

std::string VirtualFiles::full_path(const FileControlBlock& fcb) const {
    // Drive 0 is the current drive and 1 is A, so 3 gives C. An unknown drive still yields a path
    // here; create_file, for one, checks the drive itself.
    const char letter = fcb.drive == 0 ? current_ : static_cast<char>('A' + fcb.drive - 1);
    const auto drive = drives.find(letter);
    std::string full{letter, ':', '\\'};
    if (drive != drives.end() && !drive->second.current_directory.empty()) {
        full += drive->second.current_directory + "\\";
    }
    return full + fcb_file_name(fcb);
}

bool VirtualFiles::raise_critical_error(std::uint8_t error_class_value) {
    ++critical_errors;
    if (critical_ == nullptr) return false;
    // Only a retry answer gives true; ignore and abort both give false, as does having no handler.
    return critical_->critical_error(error_class_value) == CriticalAnswer::retry;
}

// Without a handler the operation fails, as the system's own handler's abort would leave it.
bool VirtualFiles::hardware_ok() {
    // Each pass uses up one pending failure. With two pending, two retries end in success, while
    // an ignore at the first succeeds at once and leaves the second for the next operation.
    // Callers therefore spend failures simply by asking.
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

VirtualFiles::Drive* VirtualFiles::drive_of(const std::string& full) {
    const auto drive = drives.find(full.front());
    return drive == drives.end() ? nullptr : &drive->second;
}

bool VirtualFiles::is_directory(const std::string& full) const {
    return full.size() == 3 || directories.contains(full);
}

int VirtualFiles::open_path(const std::string& full) {
    const int handle = next_handle_++;
    // Every opening gets a new number and its own position, so one file can be open twice with
    // both handles reaching the same contents.
    open_[handle] = OpenFile{full, 0};
    return handle;
}

bool VirtualFiles::write_at(const std::string& full, std::size_t start,
                            std::span<const std::uint8_t> data) {
    Drive* drive = drive_of(full);
    auto& contents = files[full];
    const std::size_t end = start + data.size();
    // Only growth is charged to the drive: 128 bytes written at 64 into a file of 100 end at 192
    // and cost 92. A write that does not fit is refused before any byte is stored.
    const std::size_t growth = end > contents.size() ? end - contents.size() : 0;
    if (drive == nullptr || growth > drive->free_bytes) return false;
    drive->free_bytes -= growth;
    // When the start lies past the old end, resizing fills the gap with zeros, and the gap counts
    // as growth too.
    if (growth > 0) contents.resize(end);
    std::copy(data.begin(), data.end(), contents.begin() + static_cast<std::ptrdiff_t>(start));
    return true;
}

std::size_t VirtualFiles::read_at(const std::string& full, std::size_t start,
                                  std::span<std::uint8_t> data) {
    const auto& contents = files[full];
    const std::size_t available =
        start >= contents.size() ? 0 : std::min(data.size(), contents.size() - start);
    std::copy_n(contents.begin() + static_cast<std::ptrdiff_t>(start), available, data.begin());
    // The rest of the buffer is zeroed, but the result counts only bytes from the file: reading
    // 128 at 128 from a file of 200 returns 72 and adds 56 zeros.
    std::fill(data.begin() + static_cast<std::ptrdiff_t>(available), data.end(), 0);
    return available;
}

bool VirtualFiles::find_file(const FileControlBlock& fcb) {
    return hardware_ok() && files.contains(full_path(fcb));
}

bool VirtualFiles::open_file(FileControlBlock& fcb) {
    const auto full = full_path(fcb);
    if (!hardware_ok() || fail_open || !files.contains(full)) return false;
    fcb.handle = open_path(full);
    fcb.record_size = 128;
    fcb.current_record = 0;
    fcb.file_size = static_cast<std::uint32_t>(files[full].size());
    return true;
}

bool VirtualFiles::create_file(FileControlBlock& fcb) {
    const auto full = full_path(fcb);
    if (!hardware_ok() || fail_create || drive_of(full) == nullptr) return false;
    auto& data = files[full];
    // An existing file is emptied, not refused, and its bytes go back to the drive before they are
    // cleared.
    drive_of(full)->free_bytes += data.size();
    data.clear();
    fcb.handle = open_path(full);
    fcb.record_size = 128;
    fcb.current_record = 0;
    fcb.file_size = 0;
    return true;
}

std::uint8_t VirtualFiles::read_record(FileControlBlock& fcb, std::span<std::uint8_t> record) {
    const auto open = open_.find(fcb.handle);
    if (open == open_.end() || !hardware_ok() || fail_read) return record_end_of_file;
    // The position comes from the record number. With 128-byte records and a file of 300, record 2
    // starts at 256 and yields 44 bytes, a partial record; record 3 starts at 384 and is end of
    // file.
    const std::size_t start = std::size_t{fcb.current_record} * fcb.record_size;
    const std::size_t available = read_at(open->second.path, start, record);
    if (available == 0) return record_end_of_file;
    ++fcb.current_record;
    return available == record.size() ? record_read : record_partial;
}

std::uint8_t VirtualFiles::write_record(FileControlBlock& fcb,
                                        std::span<const std::uint8_t> record) {
    const auto open = open_.find(fcb.handle);
    if (open == open_.end() || !hardware_ok()) return record_disk_full;
    const std::size_t start = std::size_t{fcb.current_record} * fcb.record_size;
    if (!write_at(open->second.path, start, record)) return record_disk_full;
    ++fcb.current_record;
    // Rewriting an earlier record must not shrink the recorded size, hence the maximum.
    fcb.file_size = std::max(fcb.file_size, static_cast<std::uint32_t>(start + record.size()));
    return record_written;
}

bool VirtualFiles::close_file(FileControlBlock& fcb) {
    // A failure here leaves the handle open, so the close can be tried again. fail_close below
    // reports failure after the handle is gone.
    if (!open_.contains(fcb.handle) || close_fails()) return false;
    open_.erase(fcb.handle);
    fcb.handle = -1;
    return !fail_close;
}

bool VirtualFiles::delete_file(const FileControlBlock& fcb) {
    if (!hardware_ok()) return false;
    const auto found = files.find(full_path(fcb));
    if (found == files.end()) return false;
    // The space is given back first, while the entry still holds its size.
    drive_of(found->first)->free_bytes += found->second.size();
    files.erase(found);
    return true;
}

bool VirtualFiles::find_file(std::string_view path) {
    const auto full = full_path(path);
    return hardware_ok() && full && files.contains(*full);
}

std::optional<FileHandle> VirtualFiles::open_file(std::string_view path) {
    const auto full = full_path(path);
    if (!hardware_ok() || fail_open || !full || !files.contains(*full)) return std::nullopt;
    return FileHandle{open_path(*full)};
}

std::optional<FileHandle> VirtualFiles::create_file(std::string_view path) {
    const auto full = full_path(path);
    // Unlike creation through a control block, this refuses an existing file, and it demands an
    // existing parent directory and a valid 8.3 name.
    if (!hardware_ok() || fail_create || !full || files.contains(*full) || is_directory(*full) ||
        !is_directory(parent_of(*full)) || !valid_name(name_of(*full))) {
        return std::nullopt;
    }
    auto& data = files[*full];
    drive_of(*full)->free_bytes += data.size();
    data.clear();
    return FileHandle{open_path(*full)};
}

std::optional<std::size_t> VirtualFiles::read_record(FileHandle& file,
                                                     std::span<std::uint8_t> record) {
    const auto open = open_.find(file.value);
    if (open == open_.end() || !hardware_ok() || fail_read) return std::nullopt;
    const std::size_t got = read_at(open->second.path, open->second.position, record);
    // The position moves by what was read, so at the end of the file further reads return 0 bytes;
    // an empty optional is kept for failure.
    open->second.position += got;
    return got;
}

bool VirtualFiles::write_record(FileHandle& file, std::span<const std::uint8_t> record) {
    const auto open = open_.find(file.value);
    // A loss noted by an earlier write is reported here once, and this record is then not written.
    // The test comes last so that the note survives a failure of the hardware.
    if (open == open_.end() || !hardware_ok() || lost_.erase(file.value) > 0) return false;
    if (!write_at(open->second.path, open->second.position, record)) {
        // With write_behind a record that does not fit is reported as written and the loss is
        // noted. The next write, commit or close that gets as far as the note reports it.
        if (write_behind) lost_.insert(file.value);
        return write_behind;
    }
    open->second.position += record.size();
    return true;
}

bool VirtualFiles::commit_records(FileHandle& file) {
    // Asking clears the note, so a second commit succeeds unless another record was lost in
    // between.
    return lost_.erase(file.value) == 0;
}

bool VirtualFiles::close_file(FileHandle& file) {
    if (!open_.contains(file.value) || close_fails()) return false;
    const bool lost = lost_.erase(file.value) > 0;
    open_.erase(file.value);
    file.value = -1;
    return !fail_close && !lost;
}

bool VirtualFiles::close_fails() {
    if (!hardware_ok()) return true;
    // Counts down the closes that are to fail: with 2 set, two attempts fail and the third goes
    // through, provided the hardware is ready.
    if (failing_closes == 0) return false;
    --failing_closes;
    return true;
}

bool VirtualFiles::delete_file(std::string_view path) {
    const auto full = full_path(path);
    if (!hardware_ok() || !full) return false;
    const auto found = files.find(*full);
    if (found == files.end()) return false;
    drive_of(found->first)->free_bytes += found->second.size();
    files.erase(found);
    return true;
}

void VirtualFiles::select_drive(std::uint8_t drive) {
    // Drives count from 0 for A here, whereas free_space takes 0 as the current drive and 1 as A.
    // An unknown drive leaves the selection as it was.
    const auto letter = static_cast<char>('A' + drive);
    if (drives.contains(letter)) current_ = letter;
}

std::string VirtualFiles::current_directory() {
    const auto drive = drives.find(current_);
    return drive == drives.end() ? std::string{} : drive->second.current_directory;
}

bool VirtualFiles::change_directory(std::string_view path) {
    const auto full = full_path(path);
    if (!hardware_ok() || !full || !is_directory(*full)) return false;
    // Dropping the first three characters stores the root as an empty string. The directory
    // changes on the drive named in the path, and the current drive stays the same.
    drive_of(*full)->current_directory = full->substr(3);
    return true;
}

std::optional<std::uint64_t> VirtualFiles::free_space(std::uint8_t drive) {
    const char letter = drive == 0 ? current_ : static_cast<char>('A' + drive - 1);
    const auto found = drives.find(letter);
    if (found == drives.end()) return std::nullopt;
    return found->second.free_bytes;
}

VirtualPlatform::VirtualPlatform() {
    on_starved = [] { throw VirtualStarved{}; };
    video().stamp_lines_with(&time);
}

// Moves the clock to the next arrival or the deadline. Bytes already due but held back by a
// full ring do not end a wait: only a reader can make room for them. A key already queued is
// no reason to stop the clock: a key reader polls before it waits, so the waits that meet one
// are timed ones (a beep, a pause), which must still run out.
void VirtualPlatform::wait_until(TimePoint deadline) {
    attention().raise();
    const bool key_queued = !keys.keys.empty();
    // A waiting key means the program is not starved of input, so the count starts over.
    if (key_queued) starving_for_ = {};
    const TimePoint now = time.now();
    std::optional<TimePoint> next;
    const auto printer_free =
        printer_port.busy() ? std::optional<TimePoint>(printer_port.busy_until) : std::nullopt;
    for (const auto at :
         {com1.next_arrival(), com2.next_arrival(), keys.next_arrival(), printer_free}) {
        // Only times strictly ahead count; something already due would otherwise hold the clock
        // where it is.
        if (at && *at > now && (!next || *at < *next)) next = at;
    }
    if (next && *next <= deadline) {
        starving_for_ = {};
        time.set(*next);
        return;
    }
    if (deadline > now) {
        // Waits without an arrival add up: with a limit of 10 seconds, three waits of 4 make 12
        // and starve on the third.
        if (!key_queued) starving_for_ += deadline - now;
        time.set(deadline);
    }
    // Anything still to come, even after the deadline, prevents starvation. The count is reset
    // before the callback, which may throw.
    if (!next && !key_queued && starving_for_ > starvation_limit) {
        starving_for_ = {};
        on_starved();
    }
}

OneByOneFeed::OneByOneFeed(VirtualPlatform& platform) : platform_(platform) {
    // With a limit of zero, the first wait that moves the clock with no key queued and nothing
    // ahead already asks for the next item. The callback holds this object's address, so the feed
    // must stay in place while the platform can call it.
    platform_.starvation_limit = Duration::zero();
    platform_.on_starved = [this] {
        // Having nothing to give is tolerated until more than ten virtual minutes have passed
        // since the last item.
        if (!give_next(false) && platform_.time.now() - last_given_ > std::chrono::minutes(10)) {
            throw VirtualStarved{};
        }
    };
}

// A NUL or DEL goes with the byte after it: the line may drop it, and a byte given only to be
// dropped would let a waiting sequence time out where a real host's next byte was on its way.
bool OneByOneFeed::give_next(bool idle) {
    // Nothing more is given while the line still has input, and that counts as success.
    if (platform_.com1.has_pending_input()) return true;
    // A pause at the front holds everything back until a call with idle set.
    if (!idle && !items_.empty() && items_.front().kind == Item::Kind::pause) return false;
    auto at = platform_.time.now();
    while (!items_.empty() && items_.front().kind == Item::Kind::pause) {
        // Each pause delays what follows by one second: two pauses before a byte schedule it two
        // seconds from now. Pauses with nothing behind them are used up and give false.
        at += std::chrono::seconds(1);
        items_.pop_front();
    }
    if (items_.empty()) return false;
    last_given_ = at;
    while (!items_.empty() && items_.front().kind != Item::Kind::pause) {
        const Item item = items_.front();
        items_.pop_front();
        if (item.kind == Item::Kind::with_status) {
            platform_.com1.schedule_with_status(at, item.byte, item.line_status);
        } else {
            platform_.com1.schedule(at, item.byte);
        }
        // The sequence 00 7F 41 42 gives the first three bytes at one time and leaves 42 queued.
        // Equal times keep their order on the line.
        if (item.byte != 0x00 && item.byte != 0x7F) break;
    }
    return true;
}

std::string row_text(const VideoMemory& video, int page, int row) {
    std::string text;
    // The const reference picks the row overload that leaves the generation unchanged. The text
    // holds the raw CP437 codes of all 80 columns, trailing blanks included.
    for (const auto& cell : video.row(page, row))
        text += static_cast<char>(cell.code);
    return text;
}

} // namespace nelmo::platform
