// The terminal's input decoder over arbitrary bytes, as a terminal, a paste or a line noise may
// send them: cut into reads at any points, with the short wait for the rest of a sequence
// passing between some of them. Whatever comes, the keys are words a BIOS gives, a read cut in
// two decodes as the whole read does, a paste gives text alone, and a decoder that says it waits
// for nothing is ready for the next key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bios_keys.h"
#include "pc/line/input_decoder.h"

namespace {

using pc::line::InputDecoder;
using pc::line::KeyEvent;
using namespace pc::keys;

void Check(bool ok) {
    if (!ok) std::abort();
}

// The scan codes of the extended keys the decoder may give: the cursor and editing block, F1
// to F12, Shift+Tab and Alt with a letter.
bool ExtendedScan(std::uint8_t scan) {
    const bool editing = scan == kScanHome || scan == kScanUp || scan == kScanPgUp ||
                         scan == kScanLeft || scan == kScanRight || scan == kScanEnd ||
                         scan == kScanDown || scan == kScanPgDn || scan == kScanIns ||
                         scan == kScanDel;
    const bool function =
        (scan >= kScanF1 && scan <= kScanF10) || scan == kScanF11 || scan == kScanF12;
    const bool alt_letter = (scan >= 0x10 && scan <= 0x19) || (scan >= 0x1E && scan <= 0x26) ||
                            (scan >= 0x2C && scan <= 0x32);
    return editing || function || alt_letter || scan == 0x0F;
}

// A word a BIOS gives: an extended key with a scan code of its own, or a character with the
// scan code a US keyboard has for it.
void CheckKey(const KeyEvent& key) {
    if (key.is_break || key.is_suspend) {
        Check(key.word == 0 && !(key.is_break && key.is_suspend));
        return;
    }
    const std::uint8_t character = key.word & 0xFF, scan = key.word >> 8;
    if (character == 0) {
        Check(ExtendedScan(scan));
        return;
    }
    // Delete is Backspace, and NUL is no key; every other character comes as its key.
    Check(character != 0x7F);
    Check(key.word == (character < 0x80 ? CharacterKey(character) : pc::KeyWord(character, 0)));
}

// Decoded text of a paste: characters and tabs, never a key that acts; its line breaks are
// spaces, so a paste never confirms an answer.
void CheckPasteKey(const KeyEvent& key) {
    CheckKey(key);
    Check(!key.is_break && !key.is_suspend);
    const std::uint8_t character = key.word & 0xFF;
    Check(character >= 0x20 || key.word == kTab);
}

// A decoder waiting for nothing takes the next key as it comes.
void CheckReady(const InputDecoder& decoder) {
    if (decoder.Pending()) return;
    InputDecoder probe = decoder;
    std::vector<KeyEvent> keys;
    probe.Feed("x", keys);
    Check(keys.size() == 1 && keys[0] == KeyEvent{false, CharacterKey('x')});
}

// The input's first bytes say where it is cut: each is a read length, and a high bit marks a
// wait that ran out after that read.
struct Cut {
    std::size_t length;
    bool time_out;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t cut_count = data[0] % 8;
    if (size < 1 + cut_count) return 0;
    std::vector<Cut> cuts;
    for (std::size_t i = 0; i < cut_count; ++i)
        cuts.push_back({static_cast<std::size_t>(data[1 + i] & 0x7F), (data[1 + i] & 0x80) != 0});
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1 + cut_count,
                                 size - 1 - cut_count);

    // The whole input at once, then a byte at a time: the same keys, since a sequence may be
    // cut anywhere between reads.
    InputDecoder whole;
    std::vector<KeyEvent> at_once;
    whole.Feed(bytes, at_once);
    InputDecoder single;
    std::vector<KeyEvent> by_byte;
    for (char c : bytes) {
        single.Feed(std::string_view(&c, 1), by_byte);
        CheckReady(single);
    }
    Check(by_byte == at_once);
    Check(single.Pending() == whole.Pending());
    // Every key comes of a byte of its own, but Esc with the control key after it, and a letter
    // the code page lacks, which takes at least two bytes and is typed as at most three letters.
    Check(2 * at_once.size() <= 3 * bytes.size());
    for (const KeyEvent& key : at_once) CheckKey(key);
    // Once the wait runs out, the next key counts whatever came before.
    std::vector<KeyEvent> rest;
    whole.TimedOut(rest);
    Check(rest.size() <= 1 && !whole.Pending());
    for (const KeyEvent& key : rest) CheckKey(key);
    CheckReady(whole);

    // Cut into reads with waits that ran out between some: still only real keys, at most one
    // more for each wait (a lone Esc), and ready after the last wait.
    InputDecoder cut;
    std::vector<KeyEvent> keys;
    std::size_t at = 0, waits = 0;
    for (std::size_t i = 0; at < bytes.size(); ++i) {
        const Cut c = i < cuts.size() ? cuts[i] : Cut{bytes.size(), true};
        const std::size_t length = std::min(c.length, bytes.size() - at);
        cut.Feed(bytes.substr(at, length), keys);
        at += length;
        CheckReady(cut);
        if (c.time_out && cut.Pending()) {
            cut.TimedOut(keys);
            ++waits;
            Check(!cut.Pending());
            CheckReady(cut);
        }
    }
    Check(2 * keys.size() <= 3 * bytes.size() + 2 * waits);
    for (const KeyEvent& key : keys) CheckKey(key);

    // The same bytes pasted, between the terminal's brackets, with no Esc of their own to close
    // the paste early: text only, whatever control bytes they hold.
    std::string paste = "\x1b[200~";
    for (char c : bytes)
        if (c != '\x1b') paste += c;
    paste += "\x1b[201~";
    InputDecoder pasting;
    std::vector<KeyEvent> pasted;
    pasting.Feed(paste, pasted);
    for (const KeyEvent& key : pasted) CheckPasteKey(key);
    // After the closing bracket the decoder waits only for the rest of a character cut short.
    std::vector<KeyEvent> after;
    pasting.TimedOut(after);
    Check(after.empty());
    CheckReady(pasting);
    return 0;
}
