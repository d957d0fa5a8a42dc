#pragma once
// Stores text straight into the page: no cursor, no ConsoleAttr, no scrolling.
#include <cstdint>

#include "ui/bounded_string.h"

namespace ui {

void WriteCells(std::uint8_t x, std::uint8_t y, const BoundedString& text, std::uint8_t attribute);

}  // namespace ui
