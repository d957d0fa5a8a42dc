#include "ui/menu.h"

#include "pc/bios_keys.h"
#include "screen/console.h"
#include "ui/cell_writer.h"

namespace ui {

namespace {

constexpr std::uint8_t kKeyEnter = 0x0D;
constexpr std::uint8_t kKeyEsc = 0x1B;
constexpr std::uint8_t kKeySpace = 0x20;

void Draw(const MenuRecord& menu, std::uint8_t item, std::uint16_t attr) {
    const int i = item - 1;
    WriteCells(menu.ItemX[i], menu.ItemY[i], menu.Items[i], static_cast<std::uint8_t>(attr & 0xFF));
}

// The new current item for an extended key; the same item when the key moves nothing.
std::uint8_t Moved(const MenuRecord& menu, std::uint8_t choice, std::uint8_t scan) {
    using namespace pc::keys;
    // The bar may lie across or down the screen: both pairs of arrows step along it.
    if (scan == kScanRight) scan = kScanDown;
    if (scan == kScanLeft) scan = kScanUp;
    switch (scan) {
        case kScanUp:
            return choice > 1 ? choice - 1 : choice;
        case kScanDown:
            return choice < menu.Count ? choice + 1 : choice;
        case kScanHome:
            return 1;
        case kScanEnd:
            return menu.Count;
        default:
            return choice;
    }
}

}  // namespace

void RunMenu(MenuRecord menu, std::uint8_t& choice) {
    if (choice == 0 || choice > menu.Count) choice = 1;
    // The whole bar in the normal attribute first, so every item shows its own text from the
    // start rather than whatever the picture has at its place.
    for (std::uint8_t item = 1; item <= menu.Count; ++item) Draw(menu, item, menu.NormalAttr);
    Draw(menu, choice, menu.HighlightAttr);
    for (;;) {
        const std::uint8_t key = screen::ConsoleReadKey();
        if (key == 0) {
            const std::uint8_t next = Moved(menu, choice, screen::ConsoleReadKey());
            if (next != choice) {
                Draw(menu, choice, menu.NormalAttr);
                choice = next;
            }
            Draw(menu, choice, menu.HighlightAttr);
            continue;
        }
        if (key == kKeyEsc) {
            choice = 0;
            return;
        }
        if (key == kKeyEnter || key == kKeySpace) return;
    }
}

}  // namespace ui
