#pragma once
// Whether the display a window opens on certainly has no GPU for it, told without loading the
// GL libraries: they take tens of megabytes and a pool of threads, and stay loaded once loaded.
namespace pc::window {

// True for an X server without direct rendering (DRI3 or DRI2: Xvfb, Xvnc and most remote
// desktops), for one reached over the network (where the GPU is the other machine's), and
// where Mesa is told to draw in software. False where a GPU may be there, or the display is
// not an X server: only a renderer then tells.
bool DisplayHasNoGpu();

}  // namespace pc::window
