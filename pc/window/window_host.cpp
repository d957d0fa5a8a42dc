#include "pc/window/window_host.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "pc/picture/frame_pacing.h"
#include "pc/picture/shown_picture.h"
#include "pc/window/window_keys.h"

namespace pc::window {
namespace {

constexpr const char* kTitle = "RAVIVOZU";
constexpr const char* kEndedTitle = "RAVIVOZU: the run has ended, press a key to close";

constexpr Time kShortestWatchedSleep = RetraceStart(1);

std::runtime_error SdlFailure(const char* what) {
    return std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

}  // namespace

WindowHost::WindowHost(Machine& machine) : machine_(machine), pixels_(kPictureDots) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw SdlFailure("no window can be opened");
    // Where there is no display at all SDL falls back to drawing nowhere, and a run that
    // nobody can see or type into would wait for its first key for ever. Only a driver asked
    // for by name may draw nowhere.
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("no terminal and no display to open a window on");
    }
    SDL_Rect usable{0, 0, ShownWidth(aspect_), ShownHeight(aspect_)};
    SDL_GetDisplayUsableBounds(0, &usable);
    const Rect size = StartSize(usable.w, usable.h, aspect_);
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                               size.h, SDL_WINDOW_RESIZABLE);
    if (window_) output_ = OpenPictureOutput(window_);
    if (!output_) {
        const std::runtime_error failure = SdlFailure("the window cannot be drawn");
        Release();
        throw failure;
    }
    SDL_SetWindowMinimumSize(window_, kScreenWidth / 4, kScreenHeight / 4);
    start_ = SteadyNanos();
}

WindowHost::~WindowHost() {
    Release();
}

void WindowHost::Release() {
    output_.reset();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Time WindowHost::Now() {
    return SteadyNanos() - start_;
}

// A wait asks the display for its events at most once a frame: the program's short waits come
// many to a frame in a fade, and each asking reads the display's connection over and over.
void WindowHost::WaitUntil(Time t) {
    for (;;) {
        if (Now() >= events_due_at_) TakeEvents();
        EndIfClosed();
        if (picture::FrameFits(Now(), t, frame_cost_, last_shown_at_)) ShowFrameIfDue();
        const Time now = Now();
        if (now >= t) return;
        SleepUntil(std::min(t, NextWake(now)));
    }
}

void WindowHost::PollInput() {
    TakeEvents();
    EndIfClosed();
}

void WindowHost::WaitForKey() {
    WaitForKeyOrClose();
    EndIfClosed();
}

void WindowHost::HoldUntilKeyOrClose() {
    SDL_SetWindowTitle(window_, kEndedTitle);
    queue_.Clear();
    machine_.keyboard.Reset();
    machine_.break_pending = false;
    WaitForKeyOrClose();
}

void WindowHost::WaitForKeyOrClose() {
    for (;;) {
        TakeEvents();
        if (closed_ || !machine_.keyboard.Empty() || machine_.break_pending) return;
        ShowFrameIfDue();
        SleepUntil(NextWake(Now()));
    }
}

// Events end a sleep early.
Time WindowHost::NextWake(Time now) const {
    return shown_.NextWake(VideoStateOf(machine_), now);
}

void WindowHost::Close() {
    closed_ = true;
    machine_.break_pending = true;
}

void WindowHost::EndIfClosed() {
    if (closed_) throw RunEnd{kBreakExitCode};
}

void WindowHost::SleepUntil(Time until) {
    const Time left = until - Now();
    if (left <= 0) return;
    // A sleep shorter than a frame does not watch the display: asking SDL to wait for its
    // events reads the display's connection over and over, which costs a fade's many short
    // waits more than the frames they show. What comes meanwhile is taken at the next wait,
    // within a frame.
    if (left < kShortestWatchedSleep) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(left));
        return;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(left / kNanosPerMilli))) Handle(event);
}

void WindowHost::TakeEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    queue_.MoveInto(machine_);
    events_due_at_ = Now() + kShortestWatchedSleep;
}

void WindowHost::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            Close();
            break;
        case SDL_WINDOWEVENT:
            // A close asked of the window itself, in case SDL makes no quit of it.
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) Close();
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) left_alt_held_ = false;
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                Redraw();
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_LALT) left_alt_held_ = true;
            HandleKeyDown(event.key);
            break;
        case SDL_KEYUP:
            if (event.key.keysym.sym == SDLK_LALT) left_alt_held_ = false;
            break;
        case SDL_TEXTINPUT:
            // Left Alt with a letter is no text on the PC; AltGr (right Alt) types it. The
            // state is the one in the order of the events, not SDL's, which already holds
            // every key read from the display so far.
            if (left_alt_held_) break;
            typed_.clear();
            AppendTextWords(event.text.text, typed_);
            for (std::uint16_t word : typed_) Deliver(word);
            break;
        default:
            break;
    }
}

// F11 and F12 never reach the program: the BIOS keyboard service it reads drops them.
void WindowHost::HandleKeyDown(const SDL_KeyboardEvent& key) {
    const SDL_Keycode code = key.keysym.sym;
    const Uint16 mod = key.keysym.mod;
    if (code == SDLK_F11 || ((mod & KMOD_ALT) && code == SDLK_RETURN)) {
        if (!key.repeat) ToggleFullScreen();
        return;
    }
    if (code == SDLK_F12) {
        if (key.repeat) return;
        aspect_ = aspect_ == Aspect::kFourThree ? Aspect::kSquarePixels : Aspect::kFourThree;
        Redraw();
        return;
    }
    if (IsBreakKey(code, mod)) {
        queue_.Break(machine_);
        return;
    }
    if (const std::optional<std::uint16_t> word = KeyPressWord(code, mod)) Deliver(*word);
}

void WindowHost::ToggleFullScreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowHost::Deliver(std::uint16_t word) {
    queue_.Push(word);
    queue_.MoveInto(machine_);
}

void WindowHost::ShowFrameIfDue() {
    std::int64_t k;
    if (shown_.NewRetrace(Now(), k)) Show(VideoStateOf(machine_), k);
}

// Only the cells that look different from the frame shown are drawn again.
void WindowHost::Show(const VideoState& state, std::int64_t frame) {
    const Time start = Now();
    const std::vector<CellRect> changed = shown_.Show(state, frame);
    if (changed.empty()) return;
    for (const CellRect& cells : changed)
        RasteriseCells(state, frame, cells, output_->Shifts(), pixels_);
    output_->Update(pixels_, changed, aspect_);
    last_shown_at_ = Now();
    frame_cost_ = picture::ExpectedFrameCost(frame_cost_, last_shown_at_ - start);
}

void WindowHost::Resize(int w, int h) {
    SDL_SetWindowSize(window_, w, h);
    for (int tries = 0; tries < 200; ++tries) {
        TakeEvents();
        int now_w = 0, now_h = 0;
        SDL_GetWindowSize(window_, &now_w, &now_h);
        if (now_w == w && now_h == h) break;
        SDL_Delay(5);
    }
    Redraw();
}

void WindowHost::Redraw() {
    output_->Redraw(shown_.valid() ? &pixels_ : nullptr, aspect_);
}

}  // namespace pc::window
