#include "pc/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "pc/desktop_keys/key_names.h"
#include "pc/picture/frame_pacing.h"
#include "pc/picture/shown_picture.h"

// Sleeps until `ms` from now have passed or the page wakes the program (a key, a click),
// whichever comes first.
// clang-format off
EM_ASYNC_JS(void, ravivozu_sleep, (double ms), {
    await new Promise(function(resolve) {
        const timer = setTimeout(finish, ms);
        function finish() {
            clearTimeout(timer);
            Module.wakeProgram = null;
            resolve();
        }
        Module.wakeProgram = finish;
    });
});
EM_JS(void, ravivozu_wake, (), {
    if (Module.wakeProgram) Module.wakeProgram();
});
// clang-format on
// The page takes the frame waiting (TakeCanvasFrame) as soon as the program is next asleep.
EM_JS(void, ravivozu_request_frame, (), { Module.page.requestFrame(); });

namespace pc::web {

namespace {

WebHost* active = nullptr;

// The most the program's clock is let fall behind the page's: a wait that ends later than that
// after its deadline (a tab in the background) moves the program's time on with the page's.
constexpr Time kMostBehind = Millis(50);

// The frame waiting for the canvas, the one it shows, and its pixels (RGBA, as ImageData takes
// them). Only the cells that differ from the frame shown are drawn again.
struct Canvas {
    std::optional<VideoState> pending;
    std::int64_t pending_frame = 0;
    bool requested = false;  // the page has been asked to take the pending frame
    picture::ShownPicture shown;
    FramePixels rgb = FramePixels(kPictureBytes);
    std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(kScreenWidth * kScreenHeight * 4);
    CanvasFrame frame;       // the pixels and the dots drawn again
    Time cost = 0;           // what drawing a frame is expected to take, the page's part too
    double drawn_at = -1e9;  // when the last one was drawn, page time in ms
};

// Copies the dots of `cells` from the rasteriser's pixels to the canvas's.
void ToRgba(Canvas& c, CellRect cells) {
    const int x0 = cells.column * kCellWidth, width = cells.columns * kCellWidth;
    for (int y = cells.row * kGlyphRows; y < (cells.row + cells.rows) * kGlyphRows; ++y) {
        const std::uint8_t* from = &c.rgb[(static_cast<std::size_t>(y) * kScreenWidth + x0) * 3];
        std::uint8_t* to = &c.rgba[(static_cast<std::size_t>(y) * kScreenWidth + x0) * 4];
        for (int x = 0; x < width; ++x, from += 3, to += 4) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = 0xFF;
        }
    }
}

Canvas& TheCanvas() {
    static Canvas canvas;
    return canvas;
}

void RequestPendingFrame() {
    Canvas& c = TheCanvas();
    if (!c.pending || c.requested) return;
    c.requested = true;
    ravivozu_request_frame();
}

}  // namespace

void PresentFrame(const VideoState& state, std::int64_t frame) {
    Canvas& c = TheCanvas();
    c.pending = state;
    c.pending_frame = frame;
    RequestPendingFrame();
}

WebHost::WebHost(Machine& machine, void (*tick)())
    : machine_(machine), start_ms_(emscripten_get_now()), audio_(machine, tick) {
    active = this;
}

WebHost::~WebHost() {
    if (active == this) active = nullptr;
}

Time WebHost::PageNow() const {
    return static_cast<Time>((emscripten_get_now() - start_ms_) * 1e6);
}

Time WebHost::Now() {
    return PageNow() - behind_;
}

// The browser's timers wake a millisecond or more late. A wait for `t` ends once the page's
// clock has reached `t`, and the program's clock is then `t` exactly: it runs behind the page's
// by what the last wait woke late, and the next wait, counted from `t`, ends that much sooner
// on the page's clock. So lateness never adds up over a run, and a delay that ends just before
// a retrace is before it on the program's clock, as on the other hosts; each wait is only as
// late on the page as its own wake. The sound is made only while there is time left, so a wait
// that is due returns at once.
bool WebHost::Reached(Time t) {
    const Time late = PageNow() - t;
    if (late < 0) return false;
    behind_ = std::min(late, kMostBehind);
    return true;
}

void WebHost::WaitUntil(Time t) {
    for (;;) {
        queue_.MoveInto(machine_);
        ShowFrameIfDue();
        if (Reached(t)) return;
        audio_.Feed();
        if (Reached(t)) return;
        SleepUntil(std::min(t, NextWake(Now()) + behind_));
    }
}

void WebHost::PollInput() {
    queue_.MoveInto(machine_);
}

void WebHost::WaitForKey() {
    for (;;) {
        queue_.MoveInto(machine_);
        if (!machine_.keyboard.Empty() || machine_.break_pending) return;
        ShowFrameIfDue();
        audio_.Feed();
        SleepUntil(NextWake(Now()) + behind_);
    }
}

bool WebHost::Key(std::string_view key, Modifiers mods) {
    if (IsBreakKey(key, mods)) {
        queue_.Break(machine_);
    } else if (const std::optional<std::uint16_t> word = KeyPressWord(key, mods)) {
        queue_.Push(*word);
    } else {
        return false;
    }
    ravivozu_wake();
    return true;
}

int WebHost::Text(std::string_view utf8) {
    std::vector<std::uint16_t> words;
    desktop_keys::AppendTextWords(utf8, words);
    for (std::uint16_t word : words) queue_.Push(word);
    ravivozu_wake();
    return static_cast<int>(words.size());
}

void WebHost::ShowFrameIfDue() {
    std::int64_t k;
    if (!shown_.NewRetrace(Now(), k) || shown_.Show(VideoStateOf(machine_), k).empty()) return;
    PresentFrame(shown_.state(), k);
}

void WebHost::ShowNow() {
    shown_.Show(VideoStateOf(machine_), RetraceIndexAt(Now()));
    PresentFrame(shown_.state(), shown_.frame());
}

// The sound needs feeding before the output runs dry.
Time WebHost::NextWake(Time now) const {
    const Time wake = shown_.NextWake(VideoStateOf(machine_), now);
    const Time ahead = audio_.PlayableAhead();
    return ahead < wake - now ? now + ahead : wake;
}

void WebHost::SleepUntil(Time until) {
    const Time left = until - PageNow();
    if (left <= 0) return;
    sleeping_until_ = until;
    ravivozu_sleep(static_cast<double>(left) / kNanosPerMilli);
    sleeping_until_ = 0;
    // A frame the page left because drawing it then would have made this wait late.
    RequestPendingFrame();
}

bool WebHost::DrawingWouldDelay(Time cost, Time since_drawn) {
    const Time now = PageNow();
    return sleeping_until_ != 0 &&
           !picture::FrameFits(now, sleeping_until_, cost, now - since_drawn);
}

bool PageKey(std::string_view key, Modifiers mods) {
    return active && active->Key(key, mods);
}

int PageText(std::string_view utf8) {
    return active ? active->Text(utf8) : 0;
}

const CanvasFrame* TakeCanvasFrame(double page_ms) {
    Canvas& c = TheCanvas();
    c.requested = false;
    if (!c.pending) return nullptr;
    const double start = emscripten_get_now();
    const auto since = static_cast<Time>((start - c.drawn_at) * 1e6);
    if (active && active->DrawingWouldDelay(c.cost, since)) return nullptr;
    const std::vector<CellRect> changed = c.shown.Show(*c.pending, c.pending_frame);
    c.pending.reset();
    if (changed.empty()) return nullptr;
    int left = kColumns, right = 0, top = kRows, bottom = 0;
    for (const CellRect& cells : changed) {
        RasteriseCells(c.shown.state(), c.shown.frame(), cells, c.rgb);
        ToRgba(c, cells);
        left = std::min(left, cells.column);
        right = std::max(right, cells.column + cells.columns);
        top = std::min(top, cells.row);
        bottom = std::max(bottom, cells.row + cells.rows);
    }
    c.frame = {c.rgba.data(), left * kCellWidth, top * kGlyphRows, (right - left) * kCellWidth,
               (bottom - top) * kGlyphRows};
    const double end = emscripten_get_now();
    c.cost = picture::ExpectedFrameCost(c.cost, static_cast<Time>((end - start + page_ms) * 1e6));
    c.drawn_at = end;
    return &c.frame;
}

}  // namespace pc::web
