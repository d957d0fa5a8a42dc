#include "ui/input_field.h"
// Placeholder until the input field is built.
namespace ui {
void ResetSpinner() {}
}
