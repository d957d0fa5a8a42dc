#pragma once
// The two ends of a line for the line family's tests, made as each system makes them (posix/ or
// windows/): a pipe each way, or one connected stream socket. The host's ends are as a run gets
// them from its board or session; the peer's are read and written without waiting.
#include <string>
#include <string_view>

#include "pc/line/line_channel.h"

namespace test_line {

struct Ends;

class TestLine {
  public:
    // `small`: the line holds only a few kilobytes, so that a slow reader fills it.
    TestLine(bool socket, bool small);
    ~TestLine();
    TestLine(const TestLine&) = delete;
    TestLine& operator=(const TestLine&) = delete;

    pc::line::LineEnd host_in() const;
    pc::line::LineEnd host_out() const;

    // What the peer has been sent so far and not read yet, up to 1024 bytes at a time.
    std::string PeerRead();
    // All of `bytes`, as the peer types them.
    void PeerWrite(std::string_view bytes);
    // The peer hangs up: nothing more comes from it, and nothing it is sent is read.
    void PeerHangUp();

  private:
    Ends* ends_;
};

}  // namespace test_line
