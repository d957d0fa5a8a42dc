// The line's input and output over a pipe and over a socket, as each system gives them (the
// same tests on POSIX and on Windows): what the peer sends is read whole and in order and its
// hang-up ends the input; what a busy line does not take waits for it and goes out later, in
// order and whole; a line whose reader is gone is given up without the process being signalled.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "line_ends.h"
#include "pc/line/line_input.h"
#include "pc/line/line_output.h"
#include "pc/line/line_wait.h"

namespace {

using pc::line::LineInput;
using pc::line::LineOutput;
using test_line::TestLine;

constexpr pc::Time kEscape = pc::Millis(50);

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i * 7 % 26);
    return bytes;
}

// Reads on, waiting on the line between reads, until `done` holds or ten seconds pass.
template <typename Done>
void ReadUntil(LineInput& input, const LineOutput& output, std::string& got, Done done) {
    const std::int64_t give_up = pc::SteadyNanos() + pc::Millis(10'000);
    while (!done() && pc::SteadyNanos() < give_up) {
        pc::line::WaitOnLine(input, output, false, pc::Millis(1000));
        input.Read([&got](std::string_view piece) { got += piece; });
    }
}

TEST(LineChannels, WhatThePeerSendsIsReadWholeAndItsHangUpEndsTheInput) {
    for (const bool socket : {false, true}) {
        SCOPED_TRACE(socket ? "socket" : "pipe");
        TestLine line(socket, false);
        LineInput input(line.host_in(), kEscape);
        const LineOutput output(line.host_out());
        const std::string sent = Pattern(100'000);
        std::thread peer([&] { line.PeerWrite(sent); });
        std::string got;
        ReadUntil(input, output, got, [&] { return got.size() >= sent.size(); });
        peer.join();
        EXPECT_TRUE(got == sent) << "read " << got.size() << " bytes, out of order or cut";
        EXPECT_TRUE(input.open());
        line.PeerHangUp();
        ReadUntil(input, output, got, [&] { return !input.open(); });
        EXPECT_FALSE(input.open()) << "the hang-up was not seen";
        EXPECT_EQ(got.size(), sent.size());
    }
}

// A reader slower than the host: a write is cut short, and the rest goes out later, in order
// and whole.
TEST(LineChannels, WhatABusyLineDoesNotTakeGoesOutLater) {
    for (const bool socket : {false, true}) {
        SCOPED_TRACE(socket ? "socket" : "pipe");
        TestLine line(socket, true);
        const LineInput input(line.host_in(), kEscape);
        LineOutput output(line.host_out());
        const std::string sent = Pattern(300'000);
        output.queue() = sent;
        output.Write();
        ASSERT_TRUE(output.Pending()) << "the line took everything at once";
        EXPECT_LT(output.Taken().size(), sent.size() + 1);
        output.queue() += "end";  // built meanwhile: behind what waits
        std::string got;
        const std::int64_t give_up = pc::SteadyNanos() + pc::Millis(20'000);
        while (output.Pending() && pc::SteadyNanos() < give_up) {
            const std::string more = line.PeerRead();
            got += more;
            output.Write();
            if (more.empty()) pc::line::WaitOnLine(input, output, false, pc::Millis(5));
        }
        EXPECT_TRUE(output.Ready());
        for (int quiet = 0; quiet < 20; ++quiet) {
            const std::string more = line.PeerRead();
            if (!more.empty()) quiet = 0;
            got += more;
            if (more.empty()) pc::line::WaitOnLine(input, output, false, pc::Millis(5));
        }
        EXPECT_EQ(got.size(), sent.size() + 3);
        EXPECT_TRUE(got == sent + "end") << "the bytes arrived out of order";
        EXPECT_EQ(output.bytes_written(), sent.size() + 3);
    }
}

// A line whose reader has gone is given up: nothing waits for it any more.
TEST(LineChannels, AReaderGoneEndsTheOutput) {
    for (const bool socket : {false, true}) {
        SCOPED_TRACE(socket ? "socket" : "pipe");
        TestLine line(socket, true);
        const LineInput input(line.host_in(), kEscape);
        LineOutput output(line.host_out());
        output.queue() = "first";
        output.Drain(pc::Millis(10'000));
        EXPECT_TRUE(output.Ready());
        line.PeerHangUp();
        // A socket may take a little more before it learns that the peer is gone.
        const std::int64_t give_up = pc::SteadyNanos() + pc::Millis(10'000);
        while (output.open() && pc::SteadyNanos() < give_up) {
            output.queue() += Pattern(10'000);
            output.Write();
            pc::line::WaitOnLine(input, output, false, pc::Millis(20));
            output.Write();
        }
        EXPECT_FALSE(output.open());
        EXPECT_FALSE(output.Pending());
        const std::size_t written = output.bytes_written();
        output.queue() += "more";
        output.Drain(pc::Millis(60'000));  // returns at once: there is nobody to wait for
        EXPECT_EQ(output.bytes_written(), written);
    }
}

}  // namespace
