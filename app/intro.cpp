#include "app/intro.h"
// Placeholder until the intro is built.
namespace app {
void RunIntro() {}
}
