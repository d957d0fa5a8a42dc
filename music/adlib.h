#pragma once
namespace music {
// True when an AdLib-compatible FM chip answers at ports 388h/389h.
bool DetectAdLib();
}  // namespace music
