#pragma once
// The host in a window of its own: the machine shown exactly as a VGA draws 80x25 text, keys
// from the window's events, real time from a steady clock.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "pc/host.h"
#include "pc/key_queue.h"
#include "pc/machine.h"
#include "pc/picture/shown_picture.h"
#include "pc/vga_raster.h"
#include "pc/window/picture_layout.h"
#include "pc/window/picture_output.h"

namespace pc::window {

class WindowHost : public Host {
  public:
    // The window is open once this returns; throws std::runtime_error when it cannot be.
    explicit WindowHost(Machine& machine);
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    Time Now() override;
    void WaitUntil(Time t) override;
    void PollInput() override;
    void WaitForKey() override;

    // After the run: the last picture stays up until a key or the window's close.
    void HoldUntilKeyOrClose();
    bool closed() const { return closed_; }

    // Draws frame `frame` of the machine as it is now, whether due or not.
    void ShowFrame(std::int64_t frame) { Show(VideoStateOf(machine_), frame); }
    // Gives the window w x h pixels, as a user's resize would, once the display has made the
    // change (within a second).
    void Resize(int w, int h);

  private:
    void Release();
    void WaitForKeyOrClose();
    // When a wait next has something to show.
    Time NextWake(Time now) const;
    void TakeEvents();
    void Handle(const SDL_Event& event);
    void HandleKeyDown(const SDL_KeyboardEvent& key);
    void Deliver(std::uint16_t word);
    // A closed window ends the run from whichever wait sees it.
    void Close();
    void EndIfClosed();
    // The frame of the current retrace, once per retrace, when it differs from the one shown.
    void ShowFrameIfDue();
    void Show(const VideoState& state, std::int64_t frame);
    // The whole window drawn again, as after a resize.
    void Redraw();
    // Sleeps until `until` or the next event, whichever comes first.
    void SleepUntil(Time until);
    void ToggleFullScreen();

    Machine& machine_;
    std::int64_t start_;  // steady clock at power-on, ns
    SDL_Window* window_ = nullptr;
    std::unique_ptr<PictureOutput> output_;
    window::Aspect aspect_ = window::Aspect::kFourThree;

    FramePixels32 pixels_;  // the frame shown, in the output's layout, kept cell by cell
    picture::ShownPicture shown_;
    Time last_shown_at_ = 0;
    Time frame_cost_ = 0;  // what drawing a frame is expected to take

    Time events_due_at_ = 0;  // when a wait next asks the display for its events

    KeyQueue queue_;
    std::vector<std::uint16_t> typed_;
    bool left_alt_held_ = false;
    bool closed_ = false;
};

}  // namespace pc::window
