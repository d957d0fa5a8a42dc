#pragma once
// What a host has built for its line and not yet written. The line is written as far as it
// takes it and never waited on, so a slow reader holds the rest back instead of the run.
#include <cstddef>
#include <string>
#include <string_view>

#include "pc/clock.h"
#include "pc/line/line_channel.h"

namespace pc::line {

class LineOutput {
  public:
    // `end` must not block: a socket, or a descriptor made non-blocking (the line session's).
    explicit LineOutput(LineEnd end);

    // What goes out after everything before it; builders append to it, nothing else.
    std::string& queue() { return queue_; }
    bool open() const { return open_; }
    // The line still has bytes of the queue to take.
    bool Pending() const { return open_ && (done_ < queue_.size() || channel_.Writing()); }
    // The line is there and has taken everything.
    bool Ready() const { return open_ && done_ >= queue_.size() && !channel_.Writing(); }
    // What to wait on for room, while bytes wait for it.
    const OutputChannel& channel() const { return channel_; }
    // What the line has taken of the queue so far.
    std::string_view Taken() const { return std::string_view(queue_).substr(0, done_); }
    std::size_t bytes_written() const { return bytes_written_; }

    // Writes as much of the queue as the line takes now. A line that refuses for any reason
    // but a full buffer is gone: nothing is written to it again.
    void Write();
    // Writes the queue, waiting for room for up to `timeout` of real time.
    void Drain(Time timeout);
    // Puts `bytes` in place of what the line has not taken of the queue.
    void ReplaceUnsent(std::string bytes);

  private:
    OutputChannel channel_;
    bool open_ = true;
    std::string queue_;
    std::size_t done_ = 0;  // how many bytes of queue_ are written
    std::size_t bytes_written_ = 0;
};

}  // namespace pc::line
