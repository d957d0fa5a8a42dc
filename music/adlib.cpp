#include "music/adlib.h"
// Placeholder until detection is built.
namespace music {
bool DetectAdLib() { return false; }
}
