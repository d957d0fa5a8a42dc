#pragma once
// Filling, trimming and re-casing of code-page-437 texts. Only a-z and A-Z are letters: bytes
// from 80h up, the accented letters included, are never re-cased.
#include <cstdint>

#include "ui/bounded_string.h"

namespace ui {

// text repeated count times, cut at 255 characters; empty for a count of 0 or less.
BoundedString RepeatString(std::int16_t count, BoundedString text);
// Only the space (20h) is a blank: tabs and FFh stop the trims.
BoundedString TrimLeading(BoundedString text);
BoundedString TrimTrailing(BoundedString text);
// The first letter of each run of letters in upper case, the rest of the run in lower case.
BoundedString TitleCase(BoundedString text);
BoundedString UpperCase(BoundedString text);

}  // namespace ui
