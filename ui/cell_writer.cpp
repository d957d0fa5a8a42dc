/*
 * Stores each character and its attribute as two neighbouring bytes of video memory; a text longer
 * than its row runs on into the next.
 */
#include "ui/cell_writer.h"

#include "pc/machine.h"
#include "screen/console.h"

namespace ui {

void WriteCells(std::uint8_t x, std::uint8_t y, const BoundedString& text, std::uint8_t attribute) {
    using pc::BiosData;
    auto page = screen::VideoMemory(screen::BiosDataByte(BiosData::kVideoMode));
    const std::size_t columns = screen::BiosDataWord(BiosData::kColumns);
    // Cells count from 0: at 80 columns, x 3 and y 2 give cell 82, byte offset 164.
    const std::size_t start = (y - 1u) * columns + (x - 1u);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t offset = (start + i) * 2;
        if (offset + 1 >= page.size()) break;  // the caller keeps the text on the page
        page[offset] = text[i];
        page[offset + 1] = attribute;
    }
}

}  // namespace ui
