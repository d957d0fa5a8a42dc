// vgashot: runs the program on the headless host with a scripted typist and writes PNG
// pictures of chosen moments, drawn by the same rasteriser as the window; or tells at which
// moments of such a run the picture equals a given one (a screenshot of the real window).
//
//   vgashot [--keys SCRIPT] [--at MS=FILE]... [--key N=FILE]... [--end FILE] [--scale N]
//           [--match FILE [--from MS] [--to MS]] [--list] [-- WORD...]
//
//   --keys SCRIPT  what the typist types, each key when the program asks (see key_script.h)
//   --at MS=FILE   the picture shown MS milliseconds of virtual time after power-on
//   --key N=FILE   the picture on the screen when the program took key N of the script (from 1)
//   --end FILE     the picture the run left behind, with the cursor showing
//   --scale N      every dot as N x N pixels
//   --crop X,Y,W,H only the dots of that rectangle of each picture
//   --icon N       each picture as an N x N icon of its half cells, its background
//                  transparent (see icon_fit.h)
//   --match FILE   print the spans of virtual time (ms) whose picture equals FILE; exit code 3
//                  when there is none
//   --list         print when each key was taken
//   WORD...        the program's command line (NOVGA, NOSOUND)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "icon_fit.h"
#include "key_script.h"
#include "pc/machine.h"
#include "pc/vga_raster.h"
#include "png_file.h"
#include "shot_host.h"

namespace {

struct Request {
    std::int64_t number;  // milliseconds or key number
    std::string path;
};

struct Options {
    std::string keys;
    std::vector<Request> at, key;
    std::string end, match;
    std::optional<std::int64_t> from_ms, to_ms;
    int scale = 1;
    std::optional<vgashot::DotRect> crop;
    int icon = 0;
    bool list = false;
    std::vector<std::string> words;
};

[[noreturn]] void Usage(const std::string& problem) {
    std::fprintf(stderr,
                 "vgashot: %s\nusage: vgashot [--keys SCRIPT] [--at MS=FILE]... [--key N=FILE]... "
                 "[--end FILE] [--scale N] [--crop X,Y,W,H] [--icon N] "
                 "[--match FILE [--from MS] [--to MS]] [--list] "
                 "[-- WORD...]\n",
                 problem.c_str());
    std::exit(2);
}

std::int64_t Number(const std::string& text) {
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 0) Usage("not a number: " + text);
    return v;
}

Request NumberAndPath(const std::string& text) {
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq + 1 == text.size()) Usage("expected NUMBER=FILE: " + text);
    return {Number(text.substr(0, eq)), text.substr(eq + 1)};
}

// X,Y,W,H: a rectangle of dots that lies within the screen.
vgashot::DotRect Rectangle(const std::string& text) {
    vgashot::DotRect r;
    int* parts[] = {&r.x, &r.y, &r.w, &r.h};
    std::size_t from = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = i < 3 ? text.find(',', from) : text.size();
        if (comma == std::string::npos) Usage("expected X,Y,W,H: " + text);
        *parts[i] = static_cast<int>(Number(text.substr(from, comma - from)));
        from = comma + 1;
    }
    if (r.w < 1 || r.h < 1 || r.x + r.w > pc::kScreenWidth || r.y + r.h > pc::kScreenHeight)
        Usage("the rectangle is not within the screen: " + text);
    return r;
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--") {
            o.words.assign(argv + i + 1, argv + argc);
            break;
        }
        if (arg == "--keys")
            o.keys = value();
        else if (arg == "--at")
            o.at.push_back(NumberAndPath(value()));
        else if (arg == "--key")
            o.key.push_back(NumberAndPath(value()));
        else if (arg == "--end")
            o.end = value();
        else if (arg == "--match")
            o.match = value();
        else if (arg == "--from")
            o.from_ms = Number(value());
        else if (arg == "--to")
            o.to_ms = Number(value());
        else if (arg == "--scale")
            o.scale = static_cast<int>(Number(value()));
        else if (arg == "--crop")
            o.crop = Rectangle(value());
        else if (arg == "--icon")
            o.icon = static_cast<int>(Number(value()));
        else if (arg == "--list")
            o.list = true;
        else
            Usage("unknown option " + arg);
    }
    if (o.scale < 1 || o.scale > 8) Usage("--scale is 1 to 8");
    if (o.icon < 0 || o.icon > 1024) Usage("--icon is 1 to 1024");
    return o;
}

vgashot::RgbImage Draw(const pc::VideoState& state, std::int64_t frame, int scale) {
    vgashot::RgbImage image{pc::kScreenWidth, pc::kScreenHeight, pc::Rasterise(state, frame), {}};
    return vgashot::Enlarged(image, scale);
}

// A picture as the options ask for it in a file.
vgashot::RgbImage Picture(const pc::VideoState& state, std::int64_t frame, const Options& o) {
    if (!o.crop && !o.icon) return Draw(state, frame, o.scale);
    vgashot::RgbImage image = Draw(state, frame, 1);
    if (o.crop) image = vgashot::Cropped(image, *o.crop);
    return o.icon ? vgashot::Icon(image, o.icon, {0, 0, pc::kCellWidth, pc::kGlyphRows / 2})
                  : vgashot::Enlarged(image, o.scale);
}

bool Write(const std::string& path, const pc::VideoState& state, std::int64_t frame,
           const Options& o) {
    if (vgashot::WritePng(path, Picture(state, frame, o))) return true;
    std::fprintf(stderr, "vgashot: cannot write %s\n", path.c_str());
    return false;
}

double Ms(pc::Time t) {
    return static_cast<double>(t) / pc::kNanosPerMilli;
}

// Every frame whose picture equals `want`, as spans of retraces. A recorded state is drawn in
// the blink phases it was shown in; the screen as the program left it to take a key counts too,
// as a typist looks at it for a while first, in both phases.
int Match(const vgashot::ShotHost& host, const Options& o) {
    const std::optional<vgashot::RgbImage> file = vgashot::ReadPng(o.match);
    if (!file) Usage("cannot read " + o.match);
    // Compared dot for dot: a picture that is no whole enlargement matches nothing.
    const std::optional<vgashot::RgbImage> want = vgashot::Reduced(*file, o.scale);
    if (!want) {
        std::printf("%s is no picture enlarged %d times\n", o.match.c_str(), o.scale);
        return 3;
    }
    struct Span {
        const pc::VideoState* state;
        std::int64_t begin, end;  // retraces
    };
    std::vector<Span> spans;
    const auto& shown = host.shown();
    constexpr std::int64_t kBothPhases = 2 * pc::kBlinkPhaseFrames;
    for (std::size_t i = 0; i < shown.size(); ++i)
        spans.push_back(
            {&shown[i].state, shown[i].retrace,
             i + 1 < shown.size() ? shown[i + 1].retrace : shown[i].retrace + kBothPhases});
    for (const vgashot::KeyMoment& m : host.key_moments())
        spans.push_back({&m.state, m.retrace, m.retrace + kBothPhases});

    const std::int64_t first = o.from_ms ? pc::RetraceIndexAt(pc::Millis(*o.from_ms)) : 0;
    const std::int64_t last = o.to_ms ? pc::RetraceIndexAt(pc::Millis(*o.to_ms)) : INT64_MAX - 1;
    int matches = 0;
    for (const Span& span : spans) {
        const std::int64_t begin = std::max(span.begin, first);
        const std::int64_t end = std::min(span.end, last + 1);
        const std::int64_t flip = (begin / pc::kBlinkPhaseFrames + 1) * pc::kBlinkPhaseFrames;
        for (const std::int64_t k : {begin, flip}) {
            if (k >= end) break;
            const vgashot::RgbImage got = Draw(*span.state, k, 1);
            if (got.width != want->width || got.height != want->height || got.rgb != want->rgb)
                continue;
            std::printf("match %.1f %.1f\n", Ms(pc::RetraceStart(k)),
                        Ms(pc::RetraceStart(k == begin ? std::min(end, flip) : end)));
            ++matches;
        }
    }
    if (matches == 0) std::printf("no match among %zu pictures\n", spans.size());
    return matches ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    std::string error;
    const auto script = vgashot::ParseKeyScript(o.keys, error);
    if (!script) Usage(error);

    pc::Machine machine;
    pc::SetCurrent(&machine);
    vgashot::ShotHost host(machine);
    for (const vgashot::ScriptKey& k : *script) {
        if (k.is_break)
            host.Break();
        else
            host.Press(k.word);
    }
    // The run writes its form file where it runs: in a folder of its own, removed afterwards.
    const std::filesystem::path here = std::filesystem::current_path();
    char folder[] = "/tmp/vgashot-XXXXXX";
    if (!mkdtemp(folder)) Usage("cannot make a folder to run in");
    std::filesystem::current_path(folder);
    int exit_code = -1;
    try {
        exit_code = app::RunProgram(o.words);
    } catch (const pc::headless::ScriptExhausted& e) {
        std::fprintf(stderr, "vgashot: the program still waited for keys at %.1f ms\n", Ms(e.at));
    }
    host.RecordEnd();
    pc::SetCurrent(nullptr);
    std::filesystem::current_path(here);
    std::filesystem::remove_all(folder);

    if (o.list) {
        const auto& moments = host.key_moments();
        for (std::size_t i = 0; i < moments.size(); ++i)
            std::printf("key %zu taken at %.1f ms\n", i + 1, Ms(moments[i].at));
        std::printf("run ended at %.1f ms, exit code %d\n", Ms(host.Now()), exit_code);
    }
    bool ok = true;
    for (const Request& r : o.at) {
        const std::int64_t k = pc::RetraceIndexAt(pc::Millis(r.number));
        const pc::VideoState* state = host.StateAt(k);
        if (!state) {
            std::fprintf(stderr, "vgashot: nothing shown yet at %lld ms\n",
                         static_cast<long long>(r.number));
            ok = false;
            continue;
        }
        ok = Write(r.path, *state, k, o) && ok;
    }
    for (const Request& r : o.key) {
        const auto& moments = host.key_moments();
        if (r.number < 1 || r.number > static_cast<std::int64_t>(moments.size())) {
            std::fprintf(stderr, "vgashot: key %lld was never taken\n",
                         static_cast<long long>(r.number));
            ok = false;
            continue;
        }
        const vgashot::KeyMoment& m = moments[r.number - 1];
        ok = Write(r.path, m.state, m.retrace, o) && ok;
    }
    if (!o.end.empty() && !host.shown().empty()) {
        // The first frame of it with the cursor and blinking text showing.
        const std::int64_t k = host.shown().back().retrace;
        const std::int64_t period = 2 * pc::kBlinkPhaseFrames;
        const std::int64_t shown = pc::CursorBlinkShows(k) ? k : (k / period + 1) * period;
        ok = Write(o.end, host.shown().back().state, shown, o) && ok;
    }
    if (!o.match.empty()) return Match(host, o);
    return ok ? 0 : 1;
}
