#include "screen/palette.h"
// Placeholder until the fader is built.
namespace screen {
void ResetPalette() {}
}
