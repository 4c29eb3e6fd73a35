// The keys decoded from the user's terminal and not yet read: a fixed ring, so the memory is
// the same whatever is typed or pasted. A key that finds the ring full is dropped and
// counted; a dropped extended key is also remembered, so a wait looking for the quit key
// still finds it.
#pragma once

#include "platform/platform.hpp"

#include <array>
#include <bitset>
#include <cstddef>
#include <optional>

namespace nelmo::platform::posix {

class KeyQueue {
  public:
    static constexpr std::size_t capacity = 256;

    // False when the ring was full and the key was dropped.
    bool push(Key key);
    std::optional<Key> pop();
    // Takes `key` out wherever it waits, or forgets it as dropped; false when neither.
    bool take(Key key);
    std::size_t size() const { return count_; }
    std::size_t room() const { return capacity - count_; }
    bool empty() const { return count_ == 0; }
    void clear() { head_ = count_ = 0; }
    // The keys dropped since the last call.
    std::size_t take_dropped();
    void forget_dropped() { dropped_scans_.reset(); }

  private:
    std::size_t slot(std::size_t index) const { return (head_ + index) % capacity; }

    std::array<Key, capacity> keys_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    std::size_t dropped_ = 0;
    std::bitset<256> dropped_scans_;
};

} // namespace nelmo::platform::posix
