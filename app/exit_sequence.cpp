#include "app/exit_sequence.h"
#include "pc/host.h"
// Placeholder until the exit sequence is built.
namespace app {
void RunExit() { throw pc::RunEnd{0}; }
}
