// The keys waiting for room in the BIOS buffer, as every host with keys of its own keeps them.
#include "pc/key_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/line/key_delivery.h"

namespace {

// Takes every key out of the BIOS buffer, letting the queue refill it, until none is left.
std::vector<std::uint16_t> ReadAll(pc::KeyQueue& queue, pc::Machine& m) {
    std::vector<std::uint16_t> read;
    for (;;) {
        queue.MoveInto(m);
        if (m.keyboard.Empty()) return read;
        while (const auto word = m.keyboard.Pop()) read.push_back(*word);
    }
}

// A paste far longer than anything the program reads keeps its first keys in order and drops
// the rest, the BIOS buffer's 15 and the queue's share.
TEST(KeyQueue, KeepsAsManyKeysAsItHoldsInOrderAndDropsTheRest) {
    pc::Machine m;
    pc::KeyQueue queue;
    constexpr std::size_t kTyped = pc::KeyQueue::kMaxQueuedKeys + 100;
    for (std::size_t i = 0; i < kTyped; ++i) {
        queue.Push(static_cast<std::uint16_t>(i));
        queue.MoveInto(m);
    }
    const std::vector<std::uint16_t> read = ReadAll(queue, m);
    ASSERT_EQ(read.size(), 15 + pc::KeyQueue::kMaxQueuedKeys);
    for (std::size_t i = 0; i < read.size(); ++i) ASSERT_EQ(read[i], i) << i;
}

// A break acts at once and drops the keys typed ahead of it; keys typed after it come through.
TEST(KeyQueue, ABreakDropsTheKeysWaitingAndWhatComesAfterItGetsThrough) {
    pc::Machine m;
    pc::KeyQueue queue;
    for (std::uint16_t i = 0; i < 20; ++i) queue.Push(i);
    queue.MoveInto(m);
    queue.Break(m);
    EXPECT_TRUE(m.break_pending);
    EXPECT_TRUE(queue.Empty());
    queue.Push(100);
    const std::vector<std::uint16_t> read = ReadAll(queue, m);
    ASSERT_EQ(read.size(), 16u);  // the 15 already in the BIOS buffer, then the new key
    EXPECT_EQ(read.back(), 100);
}

// On a line, keys come decoded: keys typed while the machine is held are dropped, a break acts
// all the same, and a suspend is reported, never typed.
TEST(KeyQueue, KeysFromALine) {
    using pc::line::KeyEvent;
    const KeyEvent a{false, 0x1E61}, b{false, 0x3062}, suspend{false, 0, true}, brk{true, 0};
    pc::Machine m;
    pc::KeyQueue queue;
    std::vector<KeyEvent> decoded{a, suspend, b};
    EXPECT_TRUE(pc::line::DeliverKeys(decoded, queue, m, true));
    EXPECT_TRUE(decoded.empty());
    EXPECT_TRUE(ReadAll(queue, m).empty());
    decoded = {a, suspend, b};
    EXPECT_TRUE(pc::line::DeliverKeys(decoded, queue, m));
    EXPECT_EQ(ReadAll(queue, m), (std::vector<std::uint16_t>{0x1E61, 0x3062}));
    decoded = {a, brk};
    EXPECT_FALSE(pc::line::DeliverKeys(decoded, queue, m, true));
    EXPECT_TRUE(m.break_pending);
    EXPECT_TRUE(ReadAll(queue, m).empty());
}

}  // namespace
