// What a caller's client may send a door, over arbitrary bytes: telnet commands among the data,
// code page 437 and UTF-8 text, cut into reads at any points. Whatever comes, the telnet layer
// gives the same data and answers however the bytes are cut, answers each offer at most once
// (refusing all but binary transmission), and the keys are words a BIOS gives, as many as bytes at
// most but for a letter the code page lacks, which takes at least two bytes and is typed as at
// most three letters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/bios_keys.h"
#include "pc/door/telnet.h"
#include "pc/line/input_decoder.h"

namespace {

using pc::door::Telnet;
using pc::line::InputDecoder;
using pc::line::KeyEvent;

void Check(bool ok) {
    if (!ok) std::abort();
}

// A character key as the BIOS gives it, or an extended key; no NUL, no Delete.
void CheckKey(const KeyEvent& key) {
    if (key.is_break || key.is_suspend) {
        Check(key.word == 0);
        return;
    }
    const std::uint8_t character = key.word & 0xFF;
    if (character == 0) {
        Check((key.word >> 8) != 0);
        return;
    }
    Check(character != 0x7F);
    Check(key.word ==
          (character < 0x80 ? pc::keys::CharacterKey(character) : pc::KeyWord(character, 0)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t cut = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    Telnet whole, single, split;
    std::string data_whole, replies_whole, data_single, replies_single, data_split, replies_split;
    whole.Feed(bytes, data_whole, replies_whole);
    for (char c : bytes) single.Feed(std::string_view(&c, 1), data_single, replies_single);
    const std::size_t at = std::min(cut, bytes.size());
    split.Feed(bytes.substr(0, at), data_split, replies_split);
    split.Feed(bytes.substr(at), data_split, replies_split);
    Check(data_single == data_whole && replies_single == replies_whole);
    Check(data_split == data_whole && replies_split == replies_whole);
    // Data is never longer than what came; an FFh in it came doubled.
    Check(data_whole.size() <= bytes.size());
    // Answers: IAC and a verb and an option, each at most once; only binary transmission is
    // agreed to, anything else refused.
    Check(replies_whole.size() % 3 == 0);
    std::set<std::pair<char, char>> answered;
    for (std::size_t i = 0; i < replies_whole.size(); i += 3) {
        Check(replies_whole[i] == '\xFF');
        const bool refusal = replies_whole[i + 1] == '\xFC' || replies_whole[i + 1] == '\xFE';
        const bool binary = (replies_whole[i + 1] == '\xFB' || replies_whole[i + 1] == '\xFD') &&
                            replies_whole[i + 2] == '\0';
        Check(refusal || binary);
        Check(answered.insert({replies_whole[i + 1], replies_whole[i + 2]}).second);
    }

    // The caller's data as keys: the same whole or a byte at a time, real keys only.
    InputDecoder at_once(true), by_byte(true);
    std::vector<KeyEvent> keys_at_once, keys_by_byte;
    at_once.Feed(data_whole, keys_at_once);
    for (char c : data_whole) by_byte.Feed(std::string_view(&c, 1), keys_by_byte);
    Check(keys_at_once == keys_by_byte);
    at_once.TimedOut(keys_at_once);
    Check(!at_once.Pending());
    Check(2 * keys_at_once.size() <= 3 * data_whole.size() + 2);
    for (const KeyEvent& key : keys_at_once) CheckKey(key);
    return 0;
}
