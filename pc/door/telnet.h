#pragma once
// The telnet protocol on a caller's connection: commands and option negotiation taken out of
// what the caller sends, so they never become keys, and the door's own side of the negotiation.
// Pure: bytes in, bytes out.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc::door {

class Telnet {
  public:
    // `lone_escape_is_data`: an FFh that no command follows is the byte FFh, as on a line that
    // is no telnet connection, where a board passes commands on but the caller's FFh bytes
    // come as they are. On a connection it is dropped.
    explicit Telnet(bool lone_escape_is_data = false) : lone_escape_is_data_(lone_escape_is_data) {}

    // What the door asks for at the start: it echoes and needs no go-ahead, so a client sends
    // each key as it is pressed and does not show it itself.
    static std::string_view Greeting();

    // Takes what the caller sent: the caller's data go to `data` (IAC IAC as one FFh byte),
    // answers to the caller's negotiation to `replies`. A command split across reads is
    // completed by the next.
    void Feed(std::string_view bytes, std::string& data, std::string& replies);

    // The bytes fed so far end in FFh: the rest of a command may still come.
    bool Pending() const { return state_ == State::kCommand; }
    // Nothing has followed that FFh for a while: it is no command.
    void TimedOut(std::string& data);

    // Appends `bytes` as data on the connection: each FFh doubled.
    static void AppendData(std::string_view bytes, std::string& out);

  private:
    enum class State { kData, kCommand, kOption, kSub, kSubCommand };
    void Negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies);

    bool lone_escape_is_data_;
    State state_ = State::kData;
    std::uint8_t verb_ = 0;
    // Options already answered, so that a client that repeats itself is not answered in a loop.
    std::array<std::uint8_t, 256> answered_{};
};

}  // namespace pc::door
