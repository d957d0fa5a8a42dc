#pragma once
// Turns the bytes a terminal sends for keys into BIOS key words. Pure: fed bytes as they were
// read (a sequence may be split across reads) and told when the short wait after an incomplete
// sequence has passed, which is how a lone Esc is told from the start of an escape sequence.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc::line {

struct KeyEvent {
    bool is_break = false;    // Ctrl+C: the PC's Ctrl+Break
    std::uint16_t word = 0;   // the BIOS key word, when neither a break nor a suspend
    bool is_suspend = false;  // Ctrl+Z: the shell's job control, which raw mode leaves to us
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

class InputDecoder {
  public:
    // `cp437_bytes`: a byte that is not part of a UTF-8 character is the code page 437
    // character of that byte, as a BBS caller's client sends them.
    explicit InputDecoder(bool cp437_bytes = false) : cp437_bytes_(cp437_bytes) {}

    // Decodes `bytes` and appends the keys they complete to `out`.
    void Feed(std::string_view bytes, std::vector<KeyEvent>& out);
    // True while the bytes seen end in the middle of a sequence: the caller waits a short time
    // for the rest and then calls TimedOut().
    bool Pending() const { return !held_.empty() || pasting_; }
    // The rest of a sequence did not come: a lone Esc is the Esc key, anything else is dropped.
    void TimedOut(std::vector<KeyEvent>& out);

  private:
    enum class State {
        kGround,
        kEscape,        // after ESC
        kCsi,           // ESC [ ...
        kSs3,           // ESC O
        kLinuxFKey,     // ESC [ [
        kString,        // OSC, DCS, APC, PM or SOS text, up to its terminator
        kStringEscape,  // ESC inside such a text
        kUtf8,          // inside a multi-byte character
    };
    void Byte(std::uint8_t b, std::vector<KeyEvent>& out);
    void Ground(std::uint8_t b, std::vector<KeyEvent>& out);
    void Escape(std::uint8_t b, std::vector<KeyEvent>& out);
    void FinishCsi(std::uint8_t final_byte, std::vector<KeyEvent>& out);
    void Ss3(std::uint8_t b, std::vector<KeyEvent>& out);
    // A continuation byte of a multi-byte character, or the byte that cuts the character short.
    void Utf8(std::uint8_t b, std::vector<KeyEvent>& out);
    void Emit(std::uint16_t word, std::vector<KeyEvent>& out);
    // The bytes held of a character that did not complete, as code page 437 where they count.
    void DropCharacter(std::vector<KeyEvent>& out);
    void Reset();

    State state_ = State::kGround;
    std::string held_;  // bytes of the sequence under way
    char32_t code_point_ = 0;
    int utf8_left_ = 0;
    bool pasting_ = false;   // between the terminal's paste brackets: text only
    bool after_cr_ = false;  // CR LF is one line end
    bool cp437_bytes_ = false;
    // A paste's line breaks not yet typed: a run of them becomes one space once more text
    // follows, so the break a copied line ends with adds nothing.
    bool paste_break_ = false;
};

}  // namespace pc::line
