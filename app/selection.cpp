#include "app/selection.h"
// Placeholder until the selection is built.
namespace app {
void RunApplication() {}
}
