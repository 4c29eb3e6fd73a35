/*
 * Keys enter behind the last one and leave at head_, the used slots being the count_ ones that
 * start there; take() can also pull a key from the middle or claim a dropped extended key once.
 */
#include "platform/posix/keys/key_queue.hpp"

namespace nelmo::platform::posix {

bool KeyQueue::push(Key key) {
    if (count_ == capacity) {
        ++dropped_;
        if (key.extended()) dropped_scans_.set(key.scan);
        return false;
    }
    keys_[slot(count_)] = key;
    ++count_;
    return true;
}

std::optional<Key> KeyQueue::pop() {
    if (count_ == 0) return std::nullopt;
    const Key key = keys_[head_];
    head_ = slot(1);
    --count_;
    return key;
}

bool KeyQueue::take(Key key) {
    for (std::size_t i = 0; i < count_; ++i) {
        if (keys_[slot(i)] != key) continue;
        // Closing the gap keeps the later keys in their order.
        for (std::size_t j = i + 1; j < count_; ++j)
            keys_[slot(j - 1)] = keys_[slot(j)];
        --count_;
        return true;
    }
    if (!key.extended() || !dropped_scans_.test(key.scan)) return false;
    dropped_scans_.reset(key.scan);
    return true;
}

std::size_t KeyQueue::take_dropped() {
    const std::size_t n = dropped_;
    dropped_ = 0;
    return n;
}

} // namespace nelmo::platform::posix
