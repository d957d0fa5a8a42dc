#include "app/form_file.h"
// Placeholder until the form file is built.
namespace app {
void ResetFormFileState() {}
}
