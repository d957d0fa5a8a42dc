#pragma once
// Code page 437, the character set of the text page: each byte has one glyph, including the
// control range, so a page byte can always be shown and never acts on a terminal or a file name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// The glyph of a page byte: 00h as a space, 01h-1Fh and 7Fh as the pictures the font draws
// there, FFh as a no-break space.
char32_t Cp437ToUnicode(std::uint8_t byte);

// Every byte of `bytes` as the UTF-8 of its glyph.
std::string Cp437ToUtf8(std::string_view bytes);

// The byte whose glyph is `c`, for text typed or pasted in Unicode; ASCII 20h-7Eh maps to
// itself, and characters with no byte give nothing.
std::optional<std::uint8_t> UnicodeToCp437(char32_t c);

// What typing `c` puts into an answer, as code page 437 bytes: its own byte where the page has
// its glyph, otherwise its nearest letters (ø as o, Ł as L, “ as ", … as ..., € as EUR); nothing
// for a character with no sensible neighbour, nor for the pictures of the control range. Every
// host turns typed and pasted text into keys through this one mapping.
std::string_view TypedCp437(char32_t c);

// Appends the UTF-8 encoding of `c` to `out`; Utf8Length is how many bytes that is.
void AppendUtf8(std::string& out, char32_t c);
std::size_t Utf8Length(char32_t c);

// Decodes one UTF-8 character at the front of `s`, 0 for a malformed one; `s` moves past it
// (past its first byte when malformed).
char32_t TakeUtf8CodePoint(std::string_view& s);

// UTF-8 text as code page 437 bytes; characters with no byte are dropped.
std::string Utf8ToCp437(std::string_view utf8);

}  // namespace pc
