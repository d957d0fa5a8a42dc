/*
 * Runs a one-line editor as a loop: EditField redraws the whole text and puts the cursor at its
 * end, then WaitKeyWithSpinner animates there until a key arrives. The spinner is given no
 * position or colour, so it relies on that cursor placement and on ConsoleAttr still holding the
 * field's colour.
 */
#include "ui/input_field.h"

#include "screen/console.h"
#include "ui/strings.h"

namespace ui {

std::uint8_t SpinnerIndex = 1;

namespace {

constexpr std::uint8_t kExtended = 0x00;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kEnter = 0x0D;
constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kFirstPrintable = 0x20;
constexpr unsigned kSpinnerStepMs = 100;

}  // namespace

void ResetSpinner() {
    SpinnerIndex = 1;
}

void SetupField(InputField& field, const BoundedString& text, std::uint8_t x, std::uint8_t y,
                std::uint8_t colour, std::uint8_t maxLength, const Bounded<40>& prompt) {
    field.Text = text;
    field.X = x;
    field.Y = y;
    field.Colour = colour;
    field.MaxLength = maxLength;
    field.Prompt = prompt;
}

bool EditField(InputField& field) {
    using namespace screen;
    const BoundedString blanks = RepeatString(field.MaxLength, " ");
    const int text_x = field.X + static_cast<int>(field.Prompt.size());
    const std::uint8_t saved = ConsoleAttr;

    ConsoleGoto(field.X, field.Y);
    ConsoleWrite(field.Prompt);
    ConsoleAttr = field.Colour;
    for (;;) {
        ConsoleGoto(text_x, field.Y);
        ConsoleWrite(field.Text);
        // Blanks out what a longer text or the spinner left behind: with MaxLength 10 and 7
        // characters, 3 spaces follow.
        if (field.Text.size() < field.MaxLength)
            ConsoleWrite(blanks.view().substr(0, field.MaxLength - field.Text.size()));
        ConsoleGoto(text_x + static_cast<int>(field.Text.size()), field.Y);

        const std::uint8_t key = WaitKeyWithSpinner();
        if (key == kExtended) {
            ConsoleReadKey();  // the scan code: no key of this kind edits the text
        } else if (key == kEnter || key == kEsc) {
            ConsoleAttr = saved;
            // Esc does not bring the old text back: field.Text keeps the edits either way.
            return key == kEsc;
        } else if (key == kBackspace) {
            if (!field.Text.empty()) field.Text.pop_back();
        } else if (key >= kFirstPrintable) {
            if (field.Text.size() < field.MaxLength) field.Text.push_back(key);
        }
    }
}

std::uint8_t WaitKeyWithSpinner() {
    using namespace screen;
    while (!ConsoleKeyPressed()) {
        const char frame = static_cast<char>(SpinnerChars[SpinnerIndex - 1]);
        ConsoleWrite(std::string_view(&frame, 1));
        SpinnerIndex = SpinnerIndex == SpinnerChars.size() ? 1 : SpinnerIndex + 1;
        // Writing the frame moved the cursor one cell on; stepping back makes the next frame land
        // on the same cell.
        ConsoleGoto(ConsoleWhereX() - 1, ConsoleWhereY());
        // A key that came in during the drawing is taken without the delay.
        if (!ConsoleKeyPressed()) ConsoleDelay(kSpinnerStepMs);
    }
    return ConsoleReadKey();
}

}  // namespace ui
