#include "pc/door/telnet.h"

namespace pc::door {
namespace {

constexpr std::uint8_t kSe = 0xF0, kSb = 0xFA, kWill = 0xFB, kWont = 0xFC, kDo = 0xFD, kDont = 0xFE,
                       kIac = 0xFF;
constexpr std::uint8_t kBinary = 0, kEcho = 1, kSuppressGoAhead = 3;

void Append(std::string& out, std::uint8_t verb, std::uint8_t option) {
    out += static_cast<char>(kIac);
    out += static_cast<char>(verb);
    out += static_cast<char>(option);
}

}  // namespace

std::string_view Telnet::Greeting() {
    return "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03";  // WILL ECHO, WILL SGA, DO SGA
}

void Telnet::AppendData(std::string_view bytes, std::string& out) {
    for (char c : bytes) {
        out += c;
        if (static_cast<std::uint8_t>(c) == kIac) out += c;
    }
}

// The door does ECHO and SGA and wants the client's SGA; the greeting has asked for those
// already, so agreement needs no answer. Binary transmission, which keeps code page 437 bytes
// whole both ways, it takes when offered or asked for. Anything else it refuses.
void Telnet::Negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies) {
    const bool ours = option == kEcho || option == kSuppressGoAhead || option == kBinary;
    const bool theirs = option == kSuppressGoAhead || option == kBinary;
    std::uint8_t reply = 0;
    if (verb == kDo && !ours) reply = kWont;
    if (verb == kWill && !theirs) reply = kDont;
    if (verb == kDont && ours) reply = kWont;
    if (verb == kWont && theirs) reply = kDont;
    if (option == kBinary && verb == kDo) reply = kWill;
    if (option == kBinary && verb == kWill) reply = kDo;
    if (reply == 0) return;
    // One answer per option and verb: enough to settle it, never a loop.
    const std::uint8_t bit = static_cast<std::uint8_t>(1 << (verb - kWill));
    if (answered_[option] & bit) return;
    answered_[option] |= bit;
    Append(replies, reply, option);
}

void Telnet::TimedOut(std::string& data) {
    if (state_ != State::kCommand) return;
    state_ = State::kData;
    if (lone_escape_is_data_) data += static_cast<char>(kIac);
}

void Telnet::Feed(std::string_view bytes, std::string& data, std::string& replies) {
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        switch (state_) {
            case State::kData:
                if (b == kIac)
                    state_ = State::kCommand;
                else
                    data += c;
                break;
            case State::kCommand:
                state_ = State::kData;
                if (b == kIac) {
                    data += c;
                } else if (b >= kWill) {
                    verb_ = b;
                    state_ = State::kOption;
                } else if (b == kSb) {
                    state_ = State::kSub;
                } else if (b < kSe) {
                    // No command: a lone FFh from a client that does not escape it.
                    if (lone_escape_is_data_) data += static_cast<char>(kIac);
                    data += c;
                }
                // Other commands (NOP, AYT, BRK, IP, GA...) ask nothing of a door.
                break;
            case State::kOption:
                Negotiate(verb_, b, replies);
                state_ = State::kData;
                break;
            case State::kSub:
                // A window size or terminal type: the door draws 80x25 whatever it is told.
                if (b == kIac) state_ = State::kSubCommand;
                break;
            case State::kSubCommand:
                state_ = b == kSe ? State::kData : State::kSub;
                break;
        }
    }
}

}  // namespace pc::door
