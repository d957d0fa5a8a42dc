#pragma once
// A line's two ends as the system has them: what has come read without waiting, what the line
// takes now written without blocking, and the one wait on both. On POSIX a descriptor of any
// kind; on Windows a descriptor of the C runtime (a pipe, a console, a file) or a WinSock socket,
// each served by a thread of its own so that the run never blocks on it. posix/ or windows/,
// chosen by the build.
#include <cstddef>
#include <memory>
#include <vector>

#include "pc/clock.h"
#include "pc/line/input_decoder.h"

namespace pc::line {

// One end of a line: `fd` is a descriptor, or with `socket` the socket's handle as the board
// handed it (on Windows not a descriptor).
struct LineEnd {
    int fd = -1;
    bool socket = false;
    // Where the end is a Windows console, its keys are read as the console's key events, which
    // name each key, rather than as bytes (POSIX has no such thing: a terminal gives bytes).
    bool key_events = false;
};

// Readies the system for a line on a socket before one is looked at (WinSock on Windows, never
// cleaned up, as that would close the board's socket under its feet; nothing on POSIX).
void PrepareSockets();

class InputChannel {
  public:
    explicit InputChannel(LineEnd end);
    ~InputChannel();
    InputChannel(const InputChannel&) = delete;
    InputChannel& operator=(const InputChannel&) = delete;

    // Up to `size` bytes that have come, without waiting: how many, 0 when none has come yet,
    // < 0 once the input has ended (its end, a closed socket, a line hung up).
    std::ptrdiff_t ReadNow(char* buffer, std::size_t size);
    // Appends the keys that have come as key events (LineEnd::key_events), without waiting.
    void TakeKeys(std::vector<KeyEvent>& keys);

    struct State;

  private:
    friend void WaitOnChannels(const InputChannel*, const class OutputChannel*, bool, Time);
    std::unique_ptr<State> state_;
};

class OutputChannel {
  public:
    explicit OutputChannel(LineEnd end);
    ~OutputChannel();
    OutputChannel(const OutputChannel&) = delete;
    OutputChannel& operator=(const OutputChannel&) = delete;

    // Writes what the line takes of `size` bytes now: how many (0 while it is busy), < 0 once
    // it refuses for good (nobody reads any more).
    std::ptrdiff_t WriteNow(const char* data, std::size_t size);
    // What the line took is still going out through the run's own writer (Windows); never on
    // POSIX, where the system takes the bytes at once.
    bool Writing() const;
    // Waits up to `timeout` (real time) for the line to have room.
    void WaitForRoom(Time timeout) const;

    struct State;

  private:
    friend void WaitOnChannels(const InputChannel*, const OutputChannel*, bool, Time);
    std::unique_ptr<State> state_;
};

// Waits until `input` has brought something (or ended), `output` has room, a signal or console
// event came when `signals` (the handlers of signals.h are in), or `timeout` ns passed (< 0: no
// limit). A null channel is not waited on.
void WaitOnChannels(const InputChannel* input, const OutputChannel* output, bool signals,
                    Time timeout);

}  // namespace pc::line
