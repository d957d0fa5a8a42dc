#pragma once
namespace app {
// Back to the start of a run: no form, FormKept false, FinalFormName empty.
void ResetFormFileState();
}
