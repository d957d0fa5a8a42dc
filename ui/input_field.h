#pragma once
namespace ui {
// The spinner starts at its first character (program start).
void ResetSpinner();
}
