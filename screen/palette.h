#pragma once
namespace screen {
// SavedPalette all zero, as at program start.
void ResetPalette();
}
