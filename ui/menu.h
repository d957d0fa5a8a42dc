#pragma once
// A light-bar menu: up to ten items at fixed places, one of them highlighted; the cursor keys
// move the highlight, Enter or Space chooses, Esc cancels. It draws through WriteCells alone, so
// it never moves the cursor nor changes ConsoleAttr.
#include <array>
#include <cstdint>

#include "ui/bounded_string.h"

namespace ui {

constexpr int kMenuItems = 10;

// Item n (1 to kMenuItems) is stored at index n - 1 of each array.
struct MenuRecord {
    std::array<Bounded<50>, kMenuItems> Items{};   // drawn exactly as stored
    std::array<std::uint8_t, kMenuItems> ItemX{};  // column of the first character, from 1
    std::array<std::uint8_t, kMenuItems> ItemY{};  // row, from 1
    std::uint8_t Count = 0;                        // items 1 to Count take part
    std::uint16_t HighlightAttr = 0;               // low byte: the current item's attribute
    std::uint16_t NormalAttr = 0;                  // low byte: every other item's attribute
};

// `choice` names the item highlighted first (0 or one above Count: item 1); on return it holds
// the chosen item, or 0 after Esc. The menu works on its own copy of the record.
void RunMenu(MenuRecord menu, std::uint8_t& choice);

}  // namespace ui
