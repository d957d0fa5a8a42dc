// The tests' own host takes keys as every real host does.
#include "pc/headless/headless_host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A paste far longer than the BIOS buffer reaches the program whole and in order, read a few
// keys at a time with the program busy in between, and the next scripted key comes only after it.
TEST(HeadlessHost, APasteOf500KeysReachesTheProgramWhole) {
    pc::Machine m;
    pc::headless::HeadlessHost host(m);
    std::string pasted;
    for (int i = 0; i < 500; ++i) pasted += static_cast<char>('!' + i % 90);
    host.Paste(pasted);
    host.Press(pc::KeyWord('\r', 0x1C));

    std::string read;
    bool enter = false;
    while (!enter) {
        host.WaitForKey();
        for (int n = 0; n < 4; ++n) {
            const auto word = m.keyboard.Pop();
            if (!word) break;
            if (*word == pc::KeyWord('\r', 0x1C))
                enter = true;
            else
                read += static_cast<char>(*word & 0xFF);
        }
        host.WaitUntil(host.Now() + pc::Millis(20));
    }
    EXPECT_EQ(read, pasted);
    EXPECT_TRUE(host.script_done());
    EXPECT_TRUE(m.keyboard.Empty());
}

}  // namespace
