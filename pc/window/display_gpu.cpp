#include "pc/window/display_gpu.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

namespace pc::window {

namespace {

// Xlib's calls, taken from the library SDL's X11 driver has loaded already; its display type
// stays opaque here.
using OpenDisplay = void* (*)(const char*);
using QueryExtension = int (*)(void*, const char*, int*, int*, int*);
using CloseDisplay = int (*)(void*);

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value && std::string_view(value) != "0";
}

// A display named with a host ("otherbox:0", "localhost:10" as ssh forwards it) is reached over
// TCP, where direct rendering cannot be had whatever the server offers.
bool ReachedOverTheNetwork() {
    const char* display = std::getenv("DISPLAY");
    if (!display) return false;
    const std::string_view name(display);
    const std::size_t colon = name.rfind(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view host = name.substr(0, colon);
    return !host.empty() && host != "unix" && host.front() != '/';
}

bool OffersDirectRendering() {
    void* xlib = SDL_LoadObject("libX11.so.6");
    if (!xlib) return true;  // no telling
    const auto open = reinterpret_cast<OpenDisplay>(SDL_LoadFunction(xlib, "XOpenDisplay"));
    const auto query = reinterpret_cast<QueryExtension>(SDL_LoadFunction(xlib, "XQueryExtension"));
    const auto close = reinterpret_cast<CloseDisplay>(SDL_LoadFunction(xlib, "XCloseDisplay"));
    bool direct = true;
    if (void* display = open && query && close ? open(nullptr) : nullptr) {
        int opcode, event, error;
        direct = query(display, "DRI3", &opcode, &event, &error) ||
                 query(display, "DRI2", &opcode, &event, &error);
        close(display);
    }
    SDL_UnloadObject(xlib);
    return direct;
}

}  // namespace

bool DisplayHasNoGpu() {
    if (std::string_view(SDL_GetCurrentVideoDriver()) != "x11") return false;
    if (Set("LIBGL_ALWAYS_SOFTWARE")) return true;
    return ReachedOverTheNetwork() || !OffersDirectRendering();
}

}  // namespace pc::window
