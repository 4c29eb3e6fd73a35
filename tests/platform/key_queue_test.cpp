/*
 * Checks the bounded key queue at its limit, and then the decoder that must keep within that
 * limit. A full queue refuses the newest key and counts it, yet remembers a refused extended key
 * so that take can still find it once. The last test shows how a caller avoids drops, by feeding
 * no more bytes than room allows.
 */
#include "platform/posix/keys/key_decoder.hpp"
#include "platform/posix/keys/key_queue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelmo::platform::posix {
namespace {

// Has a zero character, so it counts as extended and is remembered when dropped.
constexpr Key quit{0, scan::ctrl_f8};

std::vector<Key> drain(KeyQueue& queue) {
    std::vector<Key> keys;
    while (const auto key = queue.pop())
        keys.push_back(*key);
    return keys;
}

// Stops exactly at capacity, so nothing has been dropped yet.
KeyQueue full_of(char c) {
    KeyQueue queue;
    for (std::size_t i = 0; i < KeyQueue::capacity; ++i)
        queue.push(Key{static_cast<std::uint8_t>(c), 0});
    return queue;
}

TEST(KeyQueue, HoldsItsCapacityAndDropsAndCountsTheRest) {
    KeyQueue queue = full_of('x');
    EXPECT_EQ(queue.room(), 0u);
    EXPECT_FALSE(queue.push(Key{'y', 0}));
    EXPECT_FALSE(queue.push(Key{'z', 0}));
    EXPECT_EQ(queue.take_dropped(), 2u);
    // Reading the count also resets it.
    EXPECT_EQ(queue.take_dropped(), 0u);
    const auto keys = drain(queue);
    EXPECT_EQ(keys.size(), KeyQueue::capacity);
    EXPECT_EQ(keys.back(), (Key{'x', 0})) << "the newest keys are the ones dropped";
}

TEST(KeyQueue, TakeRemovesAKeyFromTheMiddleAndKeepsTheOrder) {
    KeyQueue queue;
    for (const char c : std::string("ab"))
        queue.push(Key{static_cast<std::uint8_t>(c), 0});
    queue.push(quit);
    queue.push(Key{'c', 0});
    EXPECT_TRUE(queue.take(quit));
    EXPECT_FALSE(queue.take(quit));
    EXPECT_EQ(drain(queue), (std::vector<Key>{
                                {'a', 0},
                                {'b', 0},
                                {'c', 0}
    }));
}

TEST(KeyQueue, ADroppedExtendedKeyIsStillFoundOnceUntilForgotten) {
    KeyQueue queue = full_of('x');
    queue.push(quit);
    queue.push(Key{'q', 0});
    EXPECT_TRUE(queue.take(quit)) << "typed though dropped";
    EXPECT_FALSE(queue.take(quit));
    EXPECT_FALSE(queue.take(Key{'q', 0})) << "ordinary keys dropped are gone";
    // The queue is still full, since taking the remembered key freed no slot; this one is dropped
    // and remembered too.
    queue.push(quit);
    queue.forget_dropped();
    EXPECT_FALSE(queue.take(quit));
}

// Whatever the bytes, feeding no more than room() of them drops no key: a sequence cut in two
// by the bound still decodes whole, and nothing is lost while the decoder is read slowly.
TEST(KeyDecoder, FeedingNoMoreThanItsRoomDropsNothing) {
    // Each round is 17 bytes and six keys, with several sequences that a bound can cut.
    std::string input;
    for (int i = 0; i < 200; ++i)
        input += "a\033[19;5~\033OP\033x\303\251\035*";
    KeyDecoder decoder;
    std::size_t fed = 0;
    std::size_t keys = 0;
    const TimePoint now{};
    while (fed < input.size()) {
        const std::size_t n = std::min<std::size_t>(decoder.room(), input.size() - fed);
        // With n at zero, fed would never advance and the loop would not end.
        ASSERT_GT(n, 0u) << "room comes back as keys are read";
        decoder.feed(std::string_view(input).substr(fed, n), now);
        fed += n;
        EXPECT_EQ(decoder.take_dropped(), 0u);
        // The limit is tested first; the other way round, a fourth key would be read and not
        // counted.
        for (int read = 0; read < 3 && decoder.next_key(); ++read)
            ++keys;
    }
    while (decoder.next_key())
        ++keys;
    EXPECT_EQ(keys, 200u * 6u);
}

} // namespace
} // namespace nelmo::platform::posix
