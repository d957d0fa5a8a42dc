#include "pc/window/window_host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "pc/standard_error.h"
#include "pc/window/frame_pacing.h"
#include "pc/window/window_keys.h"

namespace pc {

namespace window {

namespace {

constexpr const char* kTitle = "RAVIVOZU";
constexpr const char* kEndedTitle = "RAVIVOZU: the run has ended, press a key to close";

std::int64_t SteadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::runtime_error SdlFailure(const char* what) {
    return std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

// The retrace at which the blink phases next change.
Time NextPhaseChange(Time now) {
    const std::int64_t k = RetraceIndexAt(now);
    return RetraceStart((k / kBlinkPhaseFrames + 1) * kBlinkPhaseFrames);
}

// How long a wait sleeps at a time while nothing on the screen moves.
constexpr Time kStillSleep = Millis(1000);

int CeilDiv(int a, int b) {
    return (a + b - 1) / b;
}

}  // namespace

WindowHost::WindowHost(Machine& machine) : machine_(machine), pixels_(kPictureBytes) {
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
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
    if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_)
        picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                     kScreenWidth, kScreenHeight);
    if (!picture_) {
        const std::runtime_error failure = SdlFailure("the window cannot be drawn");
        Release();
        throw failure;
    }
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    SDL_SetWindowMinimumSize(window_, kScreenWidth / 4, kScreenHeight / 4);
    start_ = SteadyNanos();
}

WindowHost::~WindowHost() {
    Release();
}

void WindowHost::Release() {
    if (enlarged_) SDL_DestroyTexture(enlarged_);
    if (picture_) SDL_DestroyTexture(picture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    enlarged_ = picture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Time WindowHost::Now() {
    return SteadyNanos() - start_;
}

void WindowHost::WaitUntil(Time t) {
    for (;;) {
        TakeEvents();
        EndIfClosed();
        if (FrameFits(Now(), t, frame_cost_, last_shown_at_)) ShowFrameIfDue();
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
    queue_.clear();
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

// Nothing changes the picture while the host waits; only a change made before the wait that
// has not shown yet needs the next retrace, and otherwise only the blink phases do, if
// anything blinks. Events end a sleep early.
Time WindowHost::NextWake(Time now) const {
    if (!shown_valid_ || VideoStateOf(machine_) != shown_) return NextRetraceAfter(now);
    if (DependsOnBlinkPhase(shown_)) return NextPhaseChange(now);
    return now + kStillSleep;
}

void WindowHost::Close() {
    closed_ = true;
    machine_.break_pending = true;
}

void WindowHost::EndIfClosed() {
    if (closed_) throw RunEnd{kClosedExitCode};
}

void WindowHost::SleepUntil(Time until) {
    const Time left = until - Now();
    if (left <= 0) return;
    if (left < kNanosPerMilli) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(left));
        return;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(left / kNanosPerMilli))) Handle(event);
}

void WindowHost::TakeEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    MoveQueuedKeys();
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
                Present();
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
        Present();
        return;
    }
    if (IsBreakKey(code, mod)) {
        machine_.break_pending = true;
        return;
    }
    if (const std::optional<std::uint16_t> word = KeyPressWord(code, mod)) Deliver(*word);
}

void WindowHost::ToggleFullScreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowHost::Deliver(std::uint16_t word) {
    queue_.push_back(word);
    MoveQueuedKeys();
}

void WindowHost::MoveQueuedKeys() {
    while (!queue_.empty() && machine_.keyboard.Push(queue_.front())) queue_.pop_front();
}

void WindowHost::ShowFrameIfDue() {
    const std::int64_t k = RetraceIndexAt(Now());
    if (k <= last_frame_retrace_) return;
    last_frame_retrace_ = k;
    const VideoState state = VideoStateOf(machine_);
    if (shown_valid_ && state == shown_ &&
        (!DependsOnBlinkPhase(state) || (TextBlinkShowsForeground(k) == shown_text_phase_ &&
                                         CursorBlinkShows(k) == shown_cursor_phase_)))
        return;
    Show(state, k);
}

void WindowHost::Show(const VideoState& state, std::int64_t frame) {
    const Time start = Now();
    Rasterise(state, frame, pixels_);
    SDL_UpdateTexture(picture_, nullptr, pixels_.data(), kScreenWidth * 3);
    shown_ = state;
    shown_valid_ = true;
    shown_text_phase_ = TextBlinkShowsForeground(frame);
    shown_cursor_phase_ = CursorBlinkShows(frame);
    Present();
    last_shown_at_ = Now();
    frame_cost_ = ExpectedFrameCost(frame_cost_, last_shown_at_ - start);
}

// Whole multiples are drawn dot for dot. Any other size is drawn from the picture enlarged by
// whole multiples just past it, shrunk smoothly: dots stay sharp and evenly sized, with at
// most one blended screen pixel at their edges.
void WindowHost::Present() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (!shown_valid_) {  // black until the first frame
        SDL_RenderPresent(renderer_);
        return;
    }
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    const Rect r = PictureRect(out_w, out_h, aspect_);
    const SDL_Rect dest{r.x, r.y, r.w, r.h};
    const bool whole = r.w % kScreenWidth == 0 && r.h % kScreenHeight == 0;
    if (whole || !SDL_RenderTargetSupported(renderer_)) {
        SDL_RenderCopy(renderer_, picture_, nullptr, &dest);
    } else {
        const int w = kScreenWidth * CeilDiv(r.w, kScreenWidth);
        const int h = kScreenHeight * CeilDiv(r.h, kScreenHeight);
        if (!enlarged_ || w != enlarged_w_ || h != enlarged_h_) {
            if (enlarged_) SDL_DestroyTexture(enlarged_);
            enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                          SDL_TEXTUREACCESS_TARGET, w, h);
            if (enlarged_) SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
            enlarged_w_ = w;
            enlarged_h_ = h;
        }
        if (enlarged_ && SDL_SetRenderTarget(renderer_, enlarged_) == 0) {
            SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, enlarged_, nullptr, &dest);
        } else {
            SDL_RenderCopy(renderer_, picture_, nullptr, &dest);
        }
    }
    SDL_RenderPresent(renderer_);
}

}  // namespace window

int RunInWindow(Machine& machine, const std::function<int()>& program) {
    // Started from a terminal, the window would leave the libraries' chatter there (an audio
    // library with no sound card says so at length); it is shown only when the run failed.
    StandardErrorCapture chatter;
    std::optional<window::WindowHost> host;
    try {
        host.emplace(machine);
    } catch (const std::runtime_error& failure) {
        chatter.Release(true);
        std::fprintf(stderr, "ravivozu: %s\n", failure.what());
        return 1;
    }
    machine.host = &*host;
    int code = 0;
    try {
        code = program();
        if (!host->closed()) host->HoldUntilKeyOrClose();
    } catch (...) {
        machine.host = nullptr;
        host.reset();
        chatter.Release(true);
        throw;
    }
    machine.host = nullptr;
    // Closing the window and the video driver may still have something to say.
    host.reset();
    return code;
}

}  // namespace pc
