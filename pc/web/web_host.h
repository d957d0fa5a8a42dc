#pragma once
// The host in a browser page: the machine drawn as a VGA draws 80x25 text onto the page's
// canvas, keys from the page, time from the page's clock. Compiled to WebAssembly; the waits
// hand the page back to the browser until their deadline or the next key.
#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/host.h"
#include "pc/key_queue.h"
#include "pc/machine.h"
#include "pc/picture/shown_picture.h"
#include "pc/vga_raster.h"
#include "pc/web/page_audio.h"
#include "pc/web/web_keys.h"

namespace pc::web {

class WebHost : public Host {
  public:
    WebHost(Machine& machine, void (*tick)());
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    Time Now() override;
    void WaitUntil(Time t) override;
    void PollInput() override;
    void WaitForKey() override;

    // From the page's events, which arrive while the program waits. Key() says whether the key
    // was taken (the page then keeps the browser from acting on it too), Text() how many keys
    // of code page 437 the text became (a letter may become none, one or several).
    bool Key(std::string_view key, Modifiers mods);
    int Text(std::string_view utf8);
    // The picture as it is now goes to the canvas, whether a retrace is due or not.
    void ShowNow();
    // Whether drawing a frame that takes `cost` now, `since_drawn` after the last one, would
    // make the wait under way end late. Such a frame waits for the end of that wait, but the
    // picture never stands still for long while it changes.
    bool DrawingWouldDelay(Time cost, Time since_drawn);

  private:
    // The frame of the current retrace, once per retrace, when it differs from the one shown.
    void ShowFrameIfDue();
    // When a wait next has something to do.
    Time NextWake(Time now) const;
    // The page's clock, which the program's runs `behind_` of.
    Time PageNow() const;
    // Whether the page's clock has reached `t`; if so, the program's clock is `t` from now on.
    bool Reached(Time t);
    // Sleeps until the page's clock reaches `until`, or until woken.
    void SleepUntil(Time until);

    Machine& machine_;
    double start_ms_;
    Time behind_ = 0;          // how far the program's clock is behind the page's
    Time sleeping_until_ = 0;  // the end of the sleep under way on the page's clock, 0 awake
    PageAudio audio_;
    picture::ShownPicture shown_;  // the last frame handed to the canvas
    KeyQueue queue_;
};

// The frame the canvas shows next: `state` drawn as frame `frame`. The page takes it once the
// program sleeps, so the frames of a program that is busy come together into one.
void PresentFrame(const VideoState& state, std::int64_t frame);

// A key pressed on the page (KeyboardEvent.key) and text typed, composed or pasted there, for
// the run under way; PageKey says whether the run took the key, PageText how many keys the
// text became.
bool PageKey(std::string_view key, Modifiers mods);
int PageText(std::string_view utf8);

// The canvas's frame: the whole picture (720x400 RGBA) and the dots of it drawn again.
struct CanvasFrame {
    const std::uint8_t* rgba = nullptr;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
};
// The frame waiting for the canvas, null when none waits or when drawing it now would make the
// program's wait late (it is then asked for again when that wait is over). `page_ms` is what
// the page took to put the last frame on the canvas.
const CanvasFrame* TakeCanvasFrame(double page_ms);

}  // namespace pc::web
